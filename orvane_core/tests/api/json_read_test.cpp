// The shared reader of server answers: each integer rule, the lenient reads and the one failure.
#include "api/json_read.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace orvane {
namespace {

using json_read::Integer;

// The two ends of qint64. The tables use them both as values that must still read exactly and as
// the results that out-of-range numbers are clamped to.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// What each rule reads from one value; nothing where it fails.
struct IntegerCase
{
    const char* json;
    // Expected twice over: by the exact rule and by integerIfInteger, which gets the same answer
    // but gives nothing where the rule throws.
    std::optional<qint64> exact;
    std::optional<qint64> whole;
    std::optional<qint64> truncated;
    std::optional<qint64> saturated;
    std::optional<qint64> lenient; // lenientInteger
};

// Turns a throw into nothing, so that a refusal and a value fit in one table cell. On the way it
// checks that the failure is a shape fault and that its message names the record and the key.
// Another kind of exception is not caught here and fails the test.
std::optional<qint64> readAs(const Json& value, Integer rule)
{
    try {
        return json_read::integer(value, "record", "key", rule);
    } catch (const MalformedAnswer& malformed) {
        EXPECT_EQ(malformed.fault(), MalformedAnswer::Fault::shape);
        EXPECT_NE(std::string(malformed.what()).find("record: key"), std::string::npos)
            << malformed.what();
        return std::nullopt;
    }
}

TEST(JsonRead, IntegersByRule)
{
    const std::nullopt_t no = std::nullopt;
    // A decimal point makes the parser store a float, so 12.0 fails exact although it is whole.
    // Truncation goes toward zero: -12.9 gives -12, not -13. The two ends differ as floats:
    // -9223372036854775808.0 is exactly kMin and passes whole, while 9223372036854775808.0 is one
    // past kMax and fails. As a double kMax itself rounds up to that same value, so a plain "not
    // above kMax" test made in doubles would let it through.
    const IntegerCase cases[] = {
        {"12", 12, 12, 12, 12, 12},
        {"-12", -12, -12, -12, -12, -12},
        {"12.0", no, 12, 12, 12, 12},
        {"12.9", no, no, 12, 12, 12},
        {"-12.9", no, no, -12, -12, -12},
        {R"("12")", no, no, no, no, 12},
        {R"(" 12 ")", no, no, no, no, 12},
        {R"("12.9")", no, no, no, no, 12},
        {R"("twelve")", no, no, no, no, no},
        {"1e30", no, no, no, kMax, kMax},
        {"-1e30", no, no, no, kMin, kMin},
        {"9223372036854775807", kMax, kMax, kMax, kMax, kMax},
        {"-9223372036854775808", kMin, kMin, kMin, kMin, kMin},
        {"9223372036854775808", no, no, no, kMax, kMax},
        {"18446744073709551615", no, no, no, kMax, kMax},
        {"9223372036854775808.0", no, no, no, kMax, kMax},
        {"-9223372036854775808.0", no, kMin, kMin, kMin, kMin},
        {"true", no, no, no, no, no},
        {"null", no, no, no, no, no},
        {"[1]", no, no, no, no, no},
        {R"({"a":1})", no, no, no, no, no},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.json);
        const Json value = Json::parse(c.json);
        EXPECT_EQ(readAs(value, Integer::exact), c.exact);
        EXPECT_EQ(readAs(value, Integer::whole), c.whole);
        EXPECT_EQ(readAs(value, Integer::truncated), c.truncated);
        EXPECT_EQ(readAs(value, Integer::saturated), c.saturated);
        // Texts count here, as in the rows with quotes: " 12 " gives 12 and "12.9" gives 12, while
        // the four rules refuse a quoted number. Out-of-range numbers clamp as they do under
        // saturated.
        EXPECT_EQ(json_read::lenientInteger(&value), c.lenient);
        EXPECT_EQ(json_read::integerIfInteger(&value), c.exact);
    }
    // A null pointer stands for a key that is not there, which is what present returns for one.
    EXPECT_EQ(json_read::lenientInteger(nullptr), std::nullopt);
}

TEST(JsonRead, MissingAndNullAreOneThing)
{
    const Json object = Json::parse(R"({"null": null, "n": 5, "t": "x", "b": false})");
    // One key holds a JSON null, the other does not exist. Both go through the same checks, so a
    // reader that told them apart would fail on one of the two passes.
    for (const char* key : {"null", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(json_read::present(object, key), nullptr);
        EXPECT_EQ(json_read::optionalInteger(object, "r", key), std::nullopt);
        EXPECT_EQ(json_read::optionalText(object, "r", key), std::nullopt);
        EXPECT_EQ(json_read::optionalBool(object, "r", key), std::nullopt);
        EXPECT_EQ(json_read::optionalDateTime(object, "r", key), std::nullopt);
        // textList has no required or optional form in its name: a missing list reads as an empty
        // one, not as nothing and not as a failure.
        EXPECT_TRUE(json_read::textList(object, "r", key).isEmpty());
        EXPECT_THROW(json_read::requiredInteger(object, "r", key), MalformedAnswer);
        EXPECT_THROW(json_read::requiredText(object, "r", key), MalformedAnswer);
        EXPECT_THROW(json_read::requiredBool(object, "r", key), MalformedAnswer);
        EXPECT_THROW(json_read::required(object, "r", key), MalformedAnswer);
    }
    // Not an object: every key is missing, and requireObject says so.
    EXPECT_EQ(json_read::present(Json::array({1}), "n"), nullptr);
    // Even an empty array is refused, so having no keys is not enough to pass as an object.
    EXPECT_THROW(json_read::requireObject(Json::array(), "r"), MalformedAnswer);
    EXPECT_NO_THROW(json_read::requireObject(object, "r"));
}

// A record of the lists below: one whole number under "n".
struct Item
{
    qint64 n = 0;
    // The strict read makes a bad field throw: {"n": "2"} is refused and does not leave n at its
    // default of 0. The list and nested-record tests rely on that throw to see how a bad record is
    // passed on.
    static Item fromJson(const Json& json)
    {
        return Item{json_read::requiredInteger(json, "item", "n")};
    }
};

// Item has no equality operator, so lists are compared through their numbers. The result is never
// empty as an optional; the type is there to match the table columns, where nothing means a
// refused read.
std::optional<std::vector<qint64>> numbersOf(const std::vector<Item>& items)
{
    std::vector<qint64> numbers;
    for (const Item& item : items)
        numbers.push_back(item.n);
    return numbers;
}

TEST(JsonRead, ListsOfRecords)
{
    struct Case
    {
        const char* json;
        std::optional<std::vector<qint64>> required; // nothing where the read fails
        // Nothing and an empty vector are different results here: nothing means the read threw, an
        // empty vector means it succeeded with no records.
        std::optional<std::vector<qint64>> optional;
    };
    // The two columns part only where the list is missing or null: required refuses, optional
    // gives no records. An object in place of the list is refused by both. One bad element refuses
    // the whole list, so [{"n": 1}, 2] does not come back as a list holding just 1.
    const std::vector<Case> cases{
        {R"({"list": [{"n": 1}, {"n": 2}]})", std::vector<qint64>{1, 2}, std::vector<qint64>{1, 2}},
        {R"({"list": []})", std::vector<qint64>{}, std::vector<qint64>{}},
        {R"({})", std::nullopt, std::vector<qint64>{}},
        {R"({"list": null})", std::nullopt, std::vector<qint64>{}},
        {R"({"list": {"n": 1}})", std::nullopt, std::nullopt},
        {R"({"list": [{"n": 1}, {"n": "2"}]})", std::nullopt, std::nullopt},
        {R"({"list": [{"n": 1}, 2]})", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Json json = Json::parse(c.json);
        // Takes a function or a lambda, so the three ways of reading share one try block. The
        // return type is written out because the two return statements have different types and
        // could not be deduced together.
        const auto read = [&](auto reader) -> std::optional<std::vector<qint64>> {
            try {
                return numbersOf(reader(json, "record", "list"));
            } catch (const MalformedAnswer&) {
                return std::nullopt;
            }
        };
        EXPECT_EQ(read(json_read::requiredListOf<Item>), c.required);
        EXPECT_EQ(read(json_read::optionalListOf<Item>), c.optional);
        // The list value itself, as an answer's data is read.
        EXPECT_EQ(read([](const Json& j, const char* record, const char* key) {
                      // The default is a null Json, so an absent list and a null one both reach
                      // listOf as null and must be refused, which is why the required column
                      // applies. value itself needs an object, and every case in the table is one.
                      return json_read::listOf<Item>(j.value(key, Json()), record, key);
                  }),
                  c.required);
    }
}

// A group of settings the answer may leave out: read as an empty one, never as another type.
TEST(JsonRead, AnObjectLeftOutIsEmpty)
{
    const struct
    {
        const char* json;
        const char* read; // nullptr: refused
    } cases[] = {
        {R"({"group":{"a":1}})", R"({"a":1})"},
        {R"({"group":{}})", "{}"},
        {R"({})", "{}"},
        {R"({"group":null})", "{}"},
        {R"({"group":[]})", nullptr},
        {R"({"group":"a"})", nullptr},
        {R"({"group":0})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json json = Json::parse(c.json);
        // This must come before the comparison below: a null pointer cannot be compared as text
        // with the dumped string.
        if (!c.read) {
            EXPECT_THROW(json_read::objectOrEmpty(json, "record", "group"), MalformedAnswer);
            continue;
        }
        // dump without arguments writes no spaces, so the expected texts in the table have to be
        // compact as well.
        EXPECT_EQ(json_read::objectOrEmpty(json, "record", "group").dump(), c.read);
    }
}

// A nested record the answer may leave out, or send as something else, which reads as none.
TEST(JsonRead, ARecordIsReadOnlyFromAnObject)
{
    const struct
    {
        const char* json;
        std::optional<qint64> read; // nothing: no record
        // Kept apart from read because "no record" and "refused" are different results. An item of
        // another type, such as 4 or a list, gives no record, but an object that fails inside,
        // such as {"n":"4"}, must throw and not pass for a missing one.
        bool refused = false;       // the object is there but does not read
    } cases[] = {
        {R"({"item":{"n":4}})", 4},
        {R"({})", std::nullopt},
        {R"({"item":null})", std::nullopt},
        {R"({"item":[{"n":4}]})", std::nullopt},
        {R"({"item":"n"})", std::nullopt},
        {R"({"item":4})", std::nullopt},
        {R"({"item":{"n":"4"}})", std::nullopt, true},
        {R"([{"item":{"n":4}}])", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json json = Json::parse(c.json);
        if (c.refused) {
            EXPECT_THROW(json_read::recordIfObject<Item>(json, "item"), MalformedAnswer);
            continue;
        }
        const std::optional<Item> item = json_read::recordIfObject<Item>(json, "item");
        // Compared through n, since Item has no equality operator. A missing record stays nothing
        // and so cannot be mistaken for a record whose n is 0.
        EXPECT_EQ(item ? std::optional(item->n) : std::nullopt, c.read);
    }
}

TEST(JsonRead, LenientTextWritesNumbersAsTheyRead)
{
    // A text comes back without its quotes. A float with no fraction loses its point, so 3.0 gives
    // "3", the same text an integer 3 gives. Booleans and lists are written as their JSON.
    const std::vector<std::pair<const char*, const char*>> cases{
        {R"("INV-7")", "INV-7"},
        {"42", "42"},
        {"-42", "-42"},
        {"18446744073709551615", "18446744073709551615"}, // beyond signed 64 bits, exact
        {"3.0", "3"},
        {"2.5", "2.5"},
        {"1e16", "1e+16"}, // too large to be an id written as a float
        {"true", "true"},
        {"[1]", "[1]"},
    };
    for (const auto& [json, text] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(json_read::lenientText(Json::parse(json)), QString::fromLatin1(text));
    }
}

TEST(JsonRead, TolerantReadsTakeOnlyTheirType)
{
    struct Case
    {
        const char* json;
        // The row for 0 expects a number and no boolean, and the row for true the reverse: neither
        // type converts to the other.
        std::optional<double> number;
        std::optional<bool> boolean;
        bool isObject;
        bool isList;
    };
    const std::vector<Case> cases{
        {"12", 12.0, std::nullopt, false, false},
        {"-2.5", -2.5, std::nullopt, false, false},
        {R"("12")", std::nullopt, std::nullopt, false, false},
        {"true", std::nullopt, true, false, false},
        {"0", 0.0, std::nullopt, false, false},
        {"null", std::nullopt, std::nullopt, false, false},
        {"{}", std::nullopt, std::nullopt, true, false},
        {"[]", std::nullopt, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Json value = Json::parse(c.json);
        EXPECT_EQ(json_read::numberIfNumber(&value), c.number);
        EXPECT_EQ(json_read::booleanIfBoolean(&value), c.boolean);
        // Compares addresses, not contents: the strict reader has to hand back a reference to the
        // value it was given, and a copy would fail. A refusal counts as false after its message
        // has been checked for the record and key.
        const auto shapeRead = [&](auto reader) {
            try {
                return &reader(value, "record", "key") == &value;
            } catch (const MalformedAnswer& malformed) {
                EXPECT_NE(std::string(malformed.what()).find("record: key"), std::string::npos);
                return false;
            }
        };
        EXPECT_EQ(shapeRead(json_read::object), c.isObject);
        EXPECT_EQ(shapeRead(json_read::list), c.isList);
        // The tolerant form points at the same value where the strict one returns it, and gives a
        // null pointer where the strict one throws.
        EXPECT_EQ(json_read::objectIfObject(&value), c.isObject ? &value : nullptr);
        EXPECT_EQ(json_read::listIfList(&value), c.isList ? &value : nullptr);
    }
    // The tolerant reads accept the null pointer that present returns for a missing key, so the
    // two can be chained without a check in between.
    EXPECT_EQ(json_read::numberIfNumber(nullptr), std::nullopt);
    EXPECT_EQ(json_read::booleanIfBoolean(nullptr), std::nullopt);
    EXPECT_EQ(json_read::objectIfObject(nullptr), nullptr);
    EXPECT_EQ(json_read::listIfList(nullptr), nullptr);
}

TEST(JsonRead, StrictReadsRefuseOtherTypes)
{
    const Json object =
        Json::parse(R"({"n": 5, "t": "x", "b": true, "l": ["a", "b"], "mixed": ["a", 1]})");
    EXPECT_EQ(json_read::requiredText(object, "r", "t"), "x");
    EXPECT_EQ(json_read::requiredBool(object, "r", "b"), true);
    EXPECT_EQ(json_read::textList(object, "r", "l"), (QStringList{"a", "b"}));
    // The list is returned by reference into the object, not copied, so it is valid only as long
    // as the object lives.
    EXPECT_EQ(&json_read::requiredList(object, "r", "l"), &object["l"]);
    EXPECT_THROW(json_read::requiredText(object, "r", "n"), MalformedAnswer);
    EXPECT_THROW(json_read::requiredBool(object, "r", "n"), MalformedAnswer);
    EXPECT_THROW(json_read::requiredBool(object, "r", "t"), MalformedAnswer);
    EXPECT_THROW(json_read::requiredObject(object, "r", "l"), MalformedAnswer);
    EXPECT_THROW(json_read::requiredList(object, "r", "t"), MalformedAnswer);
    // One number among the texts refuses the whole list; the good entries are not returned alone.
    EXPECT_THROW(json_read::textList(object, "r", "mixed"), MalformedAnswer);
    // A single text is not taken as a list of one.
    EXPECT_THROW(json_read::textList(object, "r", "t"), MalformedAnswer);
    EXPECT_THROW(json_read::number(object["t"], "r", "t"), MalformedAnswer);
    // An integer is accepted where a number is wanted and comes back as a double.
    EXPECT_EQ(json_read::number(object["n"], "r", "n"), 5.0);
    // The tolerant forms give nothing instead.
    EXPECT_EQ(json_read::textIfText(&object["n"]), std::nullopt);
    EXPECT_EQ(json_read::textIfText(&object["t"]), "x");
}

struct PagesCase
{
    // Shown in the failure trace in place of the JSON, as two rows have the same answer and differ
    // only by rule.
    const char* name;
    const char* answer;
    Integer rule;
    std::optional<bool> more; // nothing: the answer is malformed
};

// The paged envelope the treasury, catalog and cheque lists share.
TEST(JsonRead, MorePagesFollowTheMeta)
{
    // More pages follow while current_page is below last_page: 1 of 3 gives true, 3 of 3 gives
    // false, and 1 of 0, an empty list, gives false too. The rule applies to the page numbers, so
    // 2.0 is refused under exact but under whole reads as 2, which is below 3. A missing last_page
    // or meta throws, so a broken answer is not mistaken for the last page.
    const PagesCase cases[] = {
        {"before the last", R"({"meta":{"current_page":1,"last_page":3}})", Integer::exact, true},
        {"the last", R"({"meta":{"current_page":3,"last_page":3}})", Integer::exact, false},
        {"an empty list", R"({"meta":{"current_page":1,"last_page":0}})", Integer::exact, false},
        {"a float page, exact", R"({"meta":{"current_page":2.0,"last_page":3}})", Integer::exact,
         std::nullopt},
        {"a float page, whole", R"({"meta":{"current_page":2.0,"last_page":3}})", Integer::whole,
         true},
        {"no last page", R"({"meta":{"current_page":1}})", Integer::exact, std::nullopt},
        {"no meta", R"({"data":[]})", Integer::exact, std::nullopt},
        {"meta not an object", R"({"meta":[1,3]})", Integer::exact, std::nullopt},
    };
    for (const PagesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = Json::parse(c.answer);
        // Asks whether an answer is expected, not whether it is true: a row holding false still
        // takes this branch, and its value is compared through *c.more.
        if (c.more)
            EXPECT_EQ(json_read::hasMorePages(answer, "page", c.rule), *c.more);
        else
            EXPECT_THROW(json_read::hasMorePages(answer, "page", c.rule), MalformedAnswer);
    }
}

TEST(JsonRead, LenientNumbers)
{
    // The whole text must be a number once the outer spaces are dropped: " 7 " gives 7 and "+1e3"
    // gives 1000, but "12abc" is not cut down to 12, and "1,000" fails on its comma. "inf" is
    // refused although it names a floating-point value.
    const struct
    {
        const char* json;
        std::optional<double> number;
    } cases[] = {
        {"12", 12.0},
        {"12.5", 12.5},
        {"1e30", 1e30},
        {R"("12.5")", 12.5},
        {R"(" 7 ")", 7.0},
        {R"("+1e3")", 1000.0},
        {R"("-0.5")", -0.5},
        {R"("1,000")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("abc")", std::nullopt},
        {R"("inf")", std::nullopt},
        {R"("12abc")", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto& c : cases) {
        const Json value = Json::parse(c.json);
        EXPECT_EQ(json_read::lenientNumber(&value), c.number) << c.json;
    }
    EXPECT_EQ(json_read::lenientNumber(nullptr), std::nullopt);

    // Integer texts: a sign and digits only, within 64 bits.
    EXPECT_EQ(json_read::integerFromText("-12"), -12);
    EXPECT_EQ(json_read::integerFromText("+5"), 5);
    EXPECT_EQ(json_read::integerFromText("9223372036854775807"), kMax);
    // Unlike lenientNumber, spaces are not trimmed, so " 8" and "8 " fail. A sign without digits
    // or with a second sign fails too, and one past kMax gives nothing where lenientInteger would
    // clamp a JSON number of that size.
    for (const char* bad : {"", "-", "+", " 8", "8 ", "+-5", "1.0", "9223372036854775808", "x"})
        EXPECT_EQ(json_read::integerFromText(bad), std::nullopt) << bad;
}

TEST(JsonRead, DatesTellAnUnreadableTextFromAnotherType)
{
    const Json object = Json::parse(R"({"d": "2024-03-20", "bad": "soon", "n": 20240320})");
    // A date with no time reads as midnight in local time, not UTC.
    EXPECT_EQ(json_read::requiredDateTime(object, "r", "d"),
              QDateTime(QDate(2024, 3, 20), QTime(0, 0), Qt::LocalTime));
    // Returns the fault of the failed read, or nothing if the read succeeds, so an unexpected
    // success shows up as a mismatch below. The last return spells out its type because the
    // lambda's returns must agree.
    const auto faultOf = [&object](const char* key) {
        try {
            json_read::requiredDateTime(object, "r", key);
        } catch (const MalformedAnswer& malformed) {
            return std::optional(malformed.fault());
        }
        return std::optional<MalformedAnswer::Fault>();
    };
    EXPECT_EQ(faultOf("bad"), MalformedAnswer::Fault::unreadableText);
    // 20240320 has the digits of a date but is a number, so it counts as the wrong type and is not
    // tried as a text. A missing key gives the same fault; unreadableText is for a text that is
    // there but is no date, such as "soon".
    EXPECT_EQ(faultOf("n"), MalformedAnswer::Fault::shape);
    EXPECT_EQ(faultOf("absent"), MalformedAnswer::Fault::shape);
}

} // namespace
} // namespace orvane
