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
        JsonParseCase{"numberKinds",
                      R"([9223372036854775807,-9223372036854775808,18446744073709551615,1.5e3,-0])"},
        JsonParseCase{"deepNesting", std::string(200, '[') + std::string(200, ']')},
        JsonParseCase{"page", R"({"data":[{"id":1,"barcodes":["a","b"]},{"id":2,"barcodes":[]}],)"
                              R"("meta":{"current_page":1,"last_page":2}})"},
        JsonParseCase{"empty", ""}, JsonParseCase{"trailingGarbage", R"({"a":1} x)"},
        JsonParseCase{"unclosedObject", R"({"a":[1,2)"}, JsonParseCase{"bareWord", "nope"},
        JsonParseCase{"twoValues", "1 2"}, JsonParseCase{"badEscape", R"("\x")"}),
    [](const ::testing::TestParamInfo<JsonParseCase>& info) { return info.param.name; });

} // namespace
} // namespace orvane
