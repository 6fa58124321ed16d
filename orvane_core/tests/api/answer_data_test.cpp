// The `data` envelope reader: what each rule takes, and how the failing form names the answer.
#include "api/answer_data.h"
#include "api/json_read.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using json_read::AnswerDataRules;
using Shape = AnswerDataRules::Shape;

// A row with no `taken` must name its `failure`, because the refusal branch compares it with a
// std::string, which cannot be done against a null pointer. Rows that are taken leave it null, as
// that branch is not reached for them.
struct EnvelopeCase
{
    const char* answer;
    AnswerDataRules rules;
    // The data taken, as JSON text; nothing where the reader refuses the answer.
    std::optional<std::string> taken;
    const char* failure; // the failing form's complaint
};

TEST(AnswerData, TakesTheEnvelopeItsRulesAllow)
{
    const AnswerDataRules plain;
    // Lets a null through as a value. It does not excuse an absent key: `{"meta":{}}` is still
    // refused as missing under this rule.
    const AnswerDataRules keepNull{.nullIsMissing = false};
    const AnswerDataRules object{.shape = Shape::object};
    const AnswerDataRules list{.shape = Shape::list};
    // The null rule is settled before the shape. Under `list` a null is reported as missing; with
    // `nullIsMissing` off the same null gets as far as the shape check and is reported as not a
    // list.
    const EnvelopeCase cases[] = {
        {R"({"data":{"id":1}})", plain, R"({"id":1})", nullptr},
        {R"({"data":[1,2]})", plain, "[1,2]", nullptr},
        {R"({"data":7})", plain, "7", nullptr},
        {R"({"data":{"id":1}})", object, R"({"id":1})", nullptr},
        {R"({"data":[1]})", object, std::nullopt, "answer: data is not an object"},
        {R"({"data":[1]})", list, "[1]", nullptr},
        {R"({"data":{}})", list, std::nullopt, "answer: data is not a list"},
        {R"({"data":null})", plain, std::nullopt, "answer: data is missing"},
        {R"({"data":null})", keepNull, "null", nullptr},
        {R"({"data":null})", list, std::nullopt, "answer: data is missing"},
        {R"({"data":null})", AnswerDataRules{.shape = Shape::list, .nullIsMissing = false},
         std::nullopt, "answer: data is not a list"},
        {R"({"meta":{}})", keepNull, std::nullopt, "answer: data is missing"},
        {R"([{"data":1}])", plain, std::nullopt, "answer: not an object"},
        {"null", keepNull, std::nullopt, "answer: not an object"},
        {R"("data")", plain, std::nullopt, "answer: not an object"},
    };
    for (const EnvelopeCase& c : cases) {
        SCOPED_TRACE(c.answer);
        const Json answer = Json::parse(c.answer);
        const Json* found = json_read::answerData(answer, c.rules);
        // Stops the test on a mismatch, which is what makes reading `*c.taken` below valid
        // whenever something was found.
        ASSERT_EQ(found != nullptr, c.taken.has_value());
        if (found) {
            EXPECT_EQ(found->dump(), *c.taken);
            EXPECT_EQ(&json_read::answerData(answer, "answer", c.rules), found)
                << "both forms hand back the answer's own value";
            continue;
        }
        // The throwing form has to refuse the same answers as the pointer form. ADD_FAILURE is
        // reached if nothing was thrown, and an exception of another type is not caught here and
        // fails the test.
        try {
            json_read::answerData(answer, "answer", c.rules);
            ADD_FAILURE() << "taken";
        } catch (const MalformedAnswer& malformed) {
            EXPECT_EQ(malformed.fault(), MalformedAnswer::Fault::shape);
            EXPECT_EQ(std::string(malformed.what()), c.failure);
        }
    }
}

struct Numbered
{
    qint64 id = 0;
    // Reads the id through `requiredInteger`, so a record such as `{"id":"1"}` or a bare 7 is
    // refused, and the list around it with it.
    static Numbered fromJson(const Json& json)
    {
        return Numbered{json_read::requiredInteger(json, "numbered", "id")};
    }
};

struct NumberedPage
{
    std::vector<Numbered> data;
    // Expected to be true while `current_page` is below `last_page`: 1 of 2 gives true, 2 of 2
    // gives false, and so does 1 of 0 for an empty listing.
    bool hasMore = false;
};

std::vector<qint64> idsOf(const std::vector<Numbered>& records)
{
    std::vector<qint64> ids;
    for (const Numbered& record : records)
        ids.push_back(record.id);
    return ids;
}

TEST(AnswerData, APageIsItsRecordsAndWhetherMoreFollow)
{
    using json_read::Integer;
    using Ids = std::vector<qint64>;
    const struct
    {
        const char* answer;
        // Reaches `answerPage` alone. A `current_page` of 1.0 passes as `whole` and is refused as
        // `exact`, while `answerList` takes both rows because it does not depend on `meta`.
        Integer rule;
        std::optional<Ids> listed; // answerList; nothing where it refuses the answer
        std::optional<bool> more;  // answerPage's hasMore; nothing where it refuses the answer
    } cases[] = {
        {R"({"data":[{"id":1},{"id":2}],"meta":{"current_page":1,"last_page":2}})", Integer::exact,
         Ids{1, 2}, true},
        {R"({"data":[{"id":3}],"meta":{"current_page":2,"last_page":2}})", Integer::exact, Ids{3},
         false},
        {R"({"data":[],"meta":{"current_page":1,"last_page":0}})", Integer::exact, Ids{}, false},
        {R"({"data":[{"id":1}],"meta":{"current_page":1.0,"last_page":2}})", Integer::whole, Ids{1},
         true},
        {R"({"data":[{"id":1}],"meta":{"current_page":1.0,"last_page":2}})", Integer::exact, Ids{1},
         std::nullopt},
        {R"({"data":[{"id":1}]})", Integer::exact, Ids{1}, std::nullopt},
        {R"({"data":{"id":1},"meta":{"current_page":1,"last_page":1}})", Integer::exact,
         std::nullopt, std::nullopt},
        {R"({"data":[{"id":"1"}],"meta":{"current_page":1,"last_page":1}})", Integer::exact,
         std::nullopt, std::nullopt},
        {R"({"data":[7],"meta":{"current_page":1,"last_page":1}})", Integer::exact, std::nullopt,
         std::nullopt},
        {R"({"data":null,"meta":{"current_page":1,"last_page":1}})", Integer::exact, std::nullopt,
         std::nullopt},
        {R"([{"id":1}])", Integer::exact, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const Json answer = Json::parse(c.answer);
        try {
            // A vector never equals an empty optional, so an answer accepted against its row's
            // expectation fails here, and the catch covers the opposite mistake.
            EXPECT_EQ(idsOf(json_read::answerList<Numbered>(answer, "answer")), c.listed);
        } catch (const MalformedAnswer&) {
            EXPECT_FALSE(c.listed.has_value()) << "refused";
        }
        // The page gets its own try block, since an answer can be good as a list and bad as a
        // page: `{"data":[{"id":1}]}` yields its ids but has no `meta`.
        try {
            const NumberedPage page = json_read::answerPage<NumberedPage>(answer, "answer", c.rule);
            EXPECT_EQ(page.hasMore, c.more);
            EXPECT_EQ(idsOf(page.data), c.listed);
        } catch (const MalformedAnswer&) {
            EXPECT_FALSE(c.more.has_value()) << "refused";
        }
    }
}

} // namespace
} // namespace orvane
