/*
 * Checks the text functions behind locations: encoding and decoding of query values, and splitting
 * a location into its path and its query. Most tests run a table of inputs with their expected
 * results, and the parameterized one uses each pair in both directions.
 */
#include "platform/router/location.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct CodingCase
{
    QString text;
    QString encoded;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CodingCase. It makes a failing parameter readable.
void PrintTo(const CodingCase& c, std::ostream* os)
{
    *os << c.text.toStdString() << " <-> " << c.encoded.toStdString();
}

class FormCodingTest : public ::testing::TestWithParam<CodingCase>
{
};

TEST_P(FormCodingTest, EncodesAndDecodesBack)
{
    const CodingCase& c = GetParam();
    EXPECT_EQ(formEncode(c.text), c.encoded);
    EXPECT_EQ(formDecode(c.encoded), c.text);
}

// Letters, digits and - . _ ~ stay as they are, a space becomes "+", and other characters become
// the uppercase hex of their UTF-8 bytes. A literal "+" has to become %2B, or decoding would turn
// it into a space.
INSTANTIATE_TEST_SUITE_P(
    Router, FormCodingTest,
    ::testing::Values(CodingCase{"/home", "%2Fhome"},
                      CodingCase{"/invoices?tab=returns", "%2Finvoices%3Ftab%3Dreturns"},
                      CodingCase{"AZaz09-._~", "AZaz09-._~"}, CodingCase{"two words", "two+words"},
                      CodingCase{"a+b&c=d", "a%2Bb%26c%3Dd"},
                      CodingCase{"*'()!", "%2A%27%28%29%21"},
                      CodingCase{QString::fromUtf8("سلام"), "%D8%B3%D9%84%D8%A7%D9%85"},
                      CodingCase{QString::fromUtf8("نیم\u200cفاصله"),
                                 "%D9%86%DB%8C%D9%85%E2%80%8C%D9%81%D8%A7%D8%B5%D9%84%D9%87"},
                      CodingCase{"", ""}));

struct DecodeCase
{
    QString text;
    QString form;    // formDecode
    QString percent; // percentDecode
};

// The two decoders differ only on "+", which is a space in a form and itself elsewhere. Incomplete
// or invalid escapes such as "100%" and "%zz%4" come through unchanged instead of failing.
TEST(FormCodingTest, DecodesWhatOthersWrite)
{
    const std::vector<DecodeCase> cases = {
        {"a+b", "a b", "a+b"},
        {"a%20b", "a b", "a b"},
        {"%2fhome", "/home", "/home"},
        {"100%", "100%", "100%"},
        {"%zz%4", "%zz%4", "%zz%4"},
        {"/already/plain", "/already/plain", "/already/plain"},
        {QString::fromUtf8("ب%D8%B3"), QString::fromUtf8("بس"), QString::fromUtf8("بس")},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(formDecode(c.text), c.form);
        EXPECT_EQ(percentDecode(c.text), c.percent);
    }
}

// Whichever of "?" and "#" comes first ends the path, and an empty path counts as "/".
TEST(LocationTest, PathIsTheTextBeforeQueryOrFragment)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"/invoices?tab=returns", "/invoices"},
        {"/invoices/12", "/invoices/12"},
        {"/a#part?b=1", "/a"},
        {"?from=%2Fhome", "/"},
        {"", "/"},
    };
    for (const auto& [location, path] : cases)
        EXPECT_EQ(locationPath(location), path) << location.toStdString();
}

// The last of several equal names wins, a name without "=" has an empty value, and anything after
// "#" is not part of the query, even a "?".
TEST(LocationTest, QueryIsFormDecoded)
{
    using Query = QHash<QString, QString>;
    const std::vector<std::pair<QString, Query>> cases = {
        {"/login?from=%2Finvoices%3Ftab%3Dreturns", Query{{"from", "/invoices?tab=returns"}}},
        {"/x?q=two+words&n=1", Query{{"q", "two words"}, {"n", "1"}}},
        {"/x?a=1&a=2", Query{{"a", "2"}}},
        {"/x?flag&empty=", Query{{"flag", ""}, {"empty", ""}}},
        {"/x?a=1#b=2", Query{{"a", "1"}}},
        {"/x#frag?a=1", Query{}},
        {"/x", Query{}},
    };
    for (const auto& [location, query] : cases)
        EXPECT_EQ(locationQuery(location), query) << location.toStdString();
    // Present but empty differs from absent: the first gives an empty string, the second no value
    // at all.
    EXPECT_EQ(queryParameter("/login?from=", "from"), QString());
    EXPECT_EQ(queryParameter("/login?other=1", "from"), std::nullopt);
}

} // namespace
} // namespace orvane
