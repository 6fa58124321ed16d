#include "platform/http/json_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

namespace orvane {
namespace {

struct JsonParseCase
{
    const char* name;
    std::string text;
};

class JsonParseAgrees : public ::testing::TestWithParam<JsonParseCase>
{
};

// Whatever the text, the fast reader gives what the library's own parser gives, key order and
// number kinds included, and refuses what it refuses.
TEST_P(JsonParseAgrees, WithTheLibraryParser)
{
    const std::string& text = GetParam().text;
    const Json expected = Json::parse(text, nullptr, false);
    const Json actual = parseJsonOrDiscarded(text);
    ASSERT_EQ(actual.is_discarded(), expected.is_discarded());
    if (expected.is_discarded())
        return;
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(actual.dump(), expected.dump()); // the order of keys too
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonParseAgrees,
    ::testing::Values(
        JsonParseCase{"scalar", "42"}, JsonParseCase{"text", R"("سلام\u200cها")"},
        JsonParseCase{"emptyObject", "{}"}, JsonParseCase{"emptyArray", " [ ] "},
        JsonParseCase{"keyOrderKept", R"({"z":1,"a":2,"m":{"y":[1,2,{"b":null,"a":true}]}})"},
        JsonParseCase{"repeatedKeyKeepsFirstPlaceLastValue", R"({"a":1,"b":2,"a":3})"},
        JsonParseCase{"repeatedKeyInNestedObject", R"([{"k":1},{"k":2,"k":{"x":1}}])"},
        JsonParseCase{"keyRepeatedThrice", R"({"a":1,"b":2,"a":{"x":1},"c":4,"a":[5]})"},
        JsonParseCase{"repeatsInterleaved", R"({"b":1,"a":2,"b":3,"a":4,"":5,"":6})"},
        JsonParseCase{"keysDifferingInLength", R"({"ab":1,"a":2,"abc":3,"a":4,"ab":5})"},
        JsonParseCase{
            "numberKinds",
            R"([9223372036854775807,-9223372036854775808,18446744073709551615,1.5e3,-0])"},
        JsonParseCase{"deepNesting", std::string(200, '[') + std::string(200, ']')},
        JsonParseCase{"page", R"({"data":[{"id":1,"barcodes":["a","b"]},{"id":2,"barcodes":[]}],)"
                              R"("meta":{"current_page":1,"last_page":2}})"},
        JsonParseCase{"empty", ""}, JsonParseCase{"trailingGarbage", R"({"a":1} x)"},
        JsonParseCase{"unclosedObject", R"({"a":[1,2)"}, JsonParseCase{"bareWord", "nope"},
        JsonParseCase{"twoValues", "1 2"}, JsonParseCase{"badEscape", R"("\x")"}),
    [](const ::testing::TestParamInfo<JsonParseCase>& info) { return info.param.name; });

// {"k0":0,"k1":1,…} with `count` keys; with `rounds` above one, every key is first written with
// -1 and the keys are written again, the later rounds in reverse order, the last with the values.
std::string manyKeys(int count, int rounds = 1)
{
    std::string text = "{";
    for (int round = 1; round <= rounds; ++round) {
        for (int i = 0; i < count; ++i) {
            const int key = round == 1 ? i : count - 1 - i;
            if (text.size() > 1)
                text += ',';
            text +=
                "\"k" + std::to_string(key) + "\":" + std::to_string(round == rounds ? key : -1);
        }
    }
    return text + "}";
}

// The same `count` keys and values as manyKeys, a hundred to an object: [{"k0":0,…},{"k100":100,…}].
std::string keysInSmallObjects(int count)
{
    std::string text = "[";
    for (int key = 0; key < count; ++key) {
        if (key > 0)
            text += key % 100 == 0 ? "},{" : ",";
        else
            text += "{";
        text += "\"k" + std::to_string(key) + "\":" + std::to_string(key);
    }
    return text + "}]";
}

// Processor time of the least of up to five parses, so that neither another program taking the
// processor nor one slow run counts; after a second of parsing, no further runs are needed.
double fastestParseSeconds(const std::string& text)
{
    double fastest = 1e9;
    double total = 0;
    for (int run = 0; run < 5 && total < 1; ++run) {
        const std::clock_t start = std::clock();
        const Json value = parseJsonOrDiscarded(text);
        const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_FALSE(value.is_discarded());
        fastest = std::min(fastest, took);
        total += took;
    }
    return std::max(fastest, 1e-6);
}

// An object's keys are checked for repeats all at once, not each against the object so far, so
// time grows with the keys and not with their square. Compared as ratios of processor times, so
// that a slow machine passes: one object of all the keys against the same keys a hundred to an
// object (a small factor; the one-by-one check took some eighty times as long at 20,000 keys, and
// fails here in seconds), and four times the keys against a quarter (about four times, up to eight
// on a machine busy with other work, whose caches the larger object outgrows; it took sixteen or
// more). Shop pages and answers can hold objects of tens of thousands of keys.
TEST(JsonParseObjects, ManyKeysTakeTimeInProportion)
{
    for (const int keys : {20'000, 80'000}) {
        const double ratio =
            fastestParseSeconds(manyKeys(keys)) / fastestParseSeconds(keysInSmallObjects(keys));
        ASSERT_LT(ratio, 5.0) << keys << " keys in one object against objects of a hundred";
    }
    const double ratio =
        fastestParseSeconds(manyKeys(80'000)) / fastestParseSeconds(manyKeys(20'000));
    EXPECT_LT(ratio, 11.0) << "80,000 keys against 20,000";

    const Json value = parseJsonOrDiscarded(manyKeys(80'000));
    ASSERT_EQ(value.size(), 80'000u);
    EXPECT_EQ(value.begin().key(), "k0");
    EXPECT_EQ(value.back(), 79'999);
    const Json split = parseJsonOrDiscarded(keysInSmallObjects(80'000));
    ASSERT_EQ(split.size(), 800u);
    EXPECT_EQ(split.back().back(), 79'999);
}

// Keys written again further on: one member per key, in the order of first writing, with the
// value written last, however many keys the object has.
TEST(JsonParseObjects, RepeatedKeysOfALargeObjectKeepFirstPlaceLastValue)
{
    for (const int keys : {1, 2, 17, 3'000}) {
        Json expected = Json::object();
        for (int key = 0; key < keys; ++key)
            expected["k" + std::to_string(key)] = key;
        for (const int rounds : {2, 3})
            EXPECT_EQ(parseJsonOrDiscarded(manyKeys(keys, rounds)).dump(), expected.dump())
                << keys << " keys, " << rounds << " rounds";
    }
}

// `depth` levels, alternating objects and arrays, around one number.
std::string nested(int depth)
{
    std::string open;
    std::string close;
    for (int level = 0; level < depth; ++level) {
        open += level % 2 == 0 ? R"({"a":)" : "[";
        close += level % 2 == 0 ? "}" : "]";
    }
    return open + "1" + std::string(close.rbegin(), close.rend());
}

// Copying, comparing and writing a value recurse per level, so a text deeper than the limit is
// refused by the parse itself; a hundred thousand levels must not take the stack with it.
TEST(JsonParseNesting, DeeperThanTheLimitIsDiscarded)
{
    struct Case
    {
        int depth;
        bool parses;
    };
    const Case cases[]{{1, true},
                       {kJsonNestingLimit - 1, true},
                       {kJsonNestingLimit, true},
                       {kJsonNestingLimit + 1, false},
                       {100'000, false}};
    for (const Case& c : cases) {
        const std::string text = nested(c.depth);
        const Json value = parseJsonOrDiscarded(text);
        EXPECT_EQ(!value.is_discarded(), c.parses) << c.depth;
        if (c.parses)
            EXPECT_EQ(value.dump(), text) << c.depth;
    }
    // A deep text that is also unfinished, and deep arrays alone, end the same way.
    EXPECT_TRUE(parseJsonOrDiscarded(std::string(100'000, '[')).is_discarded());
    EXPECT_TRUE(parseJsonOrDiscarded(std::string(kJsonNestingLimit + 1, '[') +
                                     std::string(kJsonNestingLimit + 1, ']'))
                    .is_discarded());
    EXPECT_EQ(parseJsonOrDiscarded(std::string(kJsonNestingLimit, '[') +
                                   std::string(kJsonNestingLimit, ']'))
                  .dump(),
              std::string(kJsonNestingLimit, '[') + std::string(kJsonNestingLimit, ']'));
}

// A failed comparison of two values shows each as its compact text, keys in their order; a text
// that is not UTF-8 is shown replaced instead of the report itself failing.
TEST(JsonPrinting, ShowsTheCompactText)
{
    struct Case
    {
        Json value;
        std::string shown;
    };
    const Case cases[]{
        {Json::parse(R"({"z":1,"a":[true,null,"سلام"]})"), R"({"z":1,"a":[true,null,"سلام"]})"},
        {Json(2.5), "2.5"},
        {Json(std::string("a\xff")), "\"a\xef\xbf\xbd\""},
        {Json::object(), "{}"}};
    for (const Case& c : cases)
        EXPECT_EQ(::testing::PrintToString(c.value), c.shown) << c.shown;
}

} // namespace
} // namespace orvane
