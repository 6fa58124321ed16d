#include "platform/http/json_parse.h"

#include <gtest/gtest.h>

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
