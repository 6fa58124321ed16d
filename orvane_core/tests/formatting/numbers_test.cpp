/*
 * Checks number formatting through tables of input and expected text: digit conversion between
 * scripts, quantities and percentages, parsing of typed quantities, and amounts spelled out in
 * Persian words. The tables are local to their tests, and a loop feeds the rows to the function
 * under test. These loops use non-fatal checks that print the input, so a failing row names itself
 * and the rest still run.
 */
#include "formatting/amount_in_words.h"
#include "formatting/latin_digits.h"
#include "formatting/quantity_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane {
namespace {

// Separators are converted along with the digits: U+066B becomes a point and U+066C a comma.
// Letters and blanks come back unchanged.
TEST(Digits, AllThreeScriptsBecomeLatin)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"۰۱۲۳۴۵۶۷۸۹", "0123456789"},
        {"٠١٢٣٤٥٦٧٨٩", "0123456789"},
        {"0123456789", "0123456789"},
        {"۱٬۲۳۴٫۵", "1,234.5"},
        {"٣٫١٤", "3.14"},
        {"مبلغ ۱۲ تومان", "مبلغ 12 تومان"},
        // Code points outside the BMP are kept whole, not split or mangled.
        {"۱😀۲", "1😀2"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toLatinDigits(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Digits, LatinBecomesPersian)
{
    EXPECT_EQ(toPersianDigits(QStringLiteral("1,234,568 تومان")),
              QStringLiteral("۱٬۲۳۴٬۵۶۸ تومان"));
    EXPECT_EQ(toPersianDigits(QStringLiteral("0123456789")), QStringLiteral("۰۱۲۳۴۵۶۷۸۹"));
    // Only digits and the comma change: the decimal point and Arabic-Indic digits stay.
    EXPECT_EQ(toPersianDigits(QStringLiteral("2.5 ٣")), QStringLiteral("۲.۵ ٣"));
    // The round trip gives back Latin digits, commas and a minus, because the Persian comma
    // written by one function is read as a plain comma by the other.
    for (const char* text : {"0123456789", "1,234,567", "-12"})
        EXPECT_EQ(toLatinDigits(toPersianDigits(QString::fromLatin1(text))),
                  QString::fromLatin1(text));
}

// The fifth decimal decides the rounding, and halves go away from zero: 2.00005 becomes "2.0001".
// Trailing zeros and a bare point are dropped, and 0.1 + 0.2, slightly more than 0.3 in binary,
// still reads "0.3".
TEST(Quantities, FormatWithAtMostFourDecimals)
{
    const struct
    {
        double x;
        const char* text;
    } cases[] = {
        {3.0, "3"},
        {2.5, "2.5"},
        {0.12345, "0.1235"},
        {2.00005, "2.0001"},
        {0.00001, "0"},
        {-0.00001, "0"}, // no "-0"
        {-2.5, "-2.5"},
        {-0.00005, "-0.0001"},
        {1234567.0, "1234567"},
        {99999999999.9999, "99999999999.9999"},
        {0.1 + 0.2, "0.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatQuantity(c.x), QString::fromLatin1(c.text)) << c.x;
}

TEST(Quantities, PercentagesKeepTwoDecimals)
{
    const struct
    {
        double x;
        const char* text;
    } cases[] = {
        {12.345, "12.35"}, {12.0, "12"},   {0.5, "0.5"}, {9.999, "10"},
        {-0.125, "-0.13"}, {100.0, "100"}, {0.004, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPercent(c.x), QString::fromLatin1(c.text)) << c.x;
}

TEST(Quantities, NonFiniteValuesDoNotLeakIntoText)
{
    EXPECT_EQ(formatQuantity(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0"));
    EXPECT_EQ(formatPercent(std::numeric_limits<double>::infinity()), QStringLiteral("0"));
}

// Scaling for the rounding overflowed from about 1e304 up and the text read "inf".
TEST(Quantities, HugeValuesKeepTheirDigits)
{
    // The expected text is the shortest digits that identify the double, padded with zeros, not
    // its exact binary value. The largest double, 1.7976931348623157e308, has 17 such digits and
    // needs 292 zeros to fill 309 places.
    const QString e305 = QStringLiteral("1") + QString(305, u'0');
    const struct
    {
        double x;
        QString text;
    } cases[] = {
        {1e305, e305},
        {-1e305, u'-' + e305},
        {1e20, QStringLiteral("100000000000000000000")},
        {std::numeric_limits<double>::max(),
         QStringLiteral("17976931348623157") + QString(292, u'0')},
    };
    for (const auto& c : cases) {
        // Doubles this large have no fractional part, so rounding to four or to two decimals must
        // give the same text.
        EXPECT_EQ(formatQuantity(c.x), c.text) << c.x;
        EXPECT_EQ(formatPercent(c.x), c.text) << c.x;
    }
}

TEST(Quantities, ParseTypedQuantities)
{
    const struct
    {
        const char* text;
        // An empty optional means the text is refused, which keeps a refusal apart from a typed
        // zero.
        std::optional<double> value;
    } cases[] = {
        {"۲٫۵", 2.5},
        {"2,5", 2.5},
        {"2.5", 2.5},
        {" 3 ", 3.0},
        {"٠٫٢٥", 0.25},
        {"-1.5", -1.5},
        {".5", 0.5},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1,234.5", std::nullopt}, // a grouping comma reads as a second point
        {"۱٬۲۰۰", 1200.0},         // the Arabic thousands separator only groups
        {"۱٬۲۰۰٫۵", 1200.5},
        {"-۳", -3.0},
        {"−3", -3.0}, // the typographic minus is a sign too
        {"2..5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseQuantity(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Digits are read in groups of three from the highest down, and zero groups are left out:
// 1,250,000 splits into 1, 250 and 000, and nothing is said for the last. From the fifth group on,
// scales are combined, so 10^12 reads as one thousand milliard.
TEST(AmountInWords, ReadsGroupsWithTheirScales)
{
    const struct
    {
        // The smallest qint64 is in the table because its magnitude, 9223372036854775808, does not
        // fit in a qint64, so plain negation would overflow. Its groups are 9, 223, 372, 036, 854,
        // 775 and 808.
        qint64 n;
        const char* words;
    } cases[] = {
        {0, "صفر"},
        {1, "یک"},
        {10, "ده"},
        {19, "نوزده"},
        {20, "بیست"},
        {21, "بیست و یک"},
        {-21, "منفی بیست و یک"},
        {100, "صد"},
        {110, "صد و ده"},
        {999, "نهصد و نود و نه"},
        {1000, "یک هزار"},
        {1001, "یک هزار و یک"},
        {1250000, "یک میلیون و دویست و پنجاه هزار"},
        {2000500, "دو میلیون و پانصد"},
        {1000000000, "یک میلیارد"},
        {1000000000000, "یک هزار میلیارد"},
        {1000000000000000, "یک میلیون میلیارد"},
        {999999999999999999,
         "نهصد و نود و نه میلیون میلیارد و نهصد و نود و نه هزار میلیارد و نهصد و نود و نه "
         "میلیارد و نهصد و نود و نه میلیون و نهصد و نود و نه هزار و نهصد و نود و نه"},
        // Beyond the six groups: the seventh is read with "میلیارد میلیارد".
        {1000000000000000000, "یک میلیارد میلیارد"},
        {std::numeric_limits<qint64>::min(),
         "منفی نه میلیارد میلیارد و دویست و بیست و سه میلیون میلیارد و سیصد و هفتاد و دو هزار "
         "میلیارد و سی و شش میلیارد و هشتصد و پنجاه و چهار میلیون و هفتصد و هفتاد و پنج هزار و "
         "هشتصد و هشت"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amountInWords(c.n), QString::fromUtf8(c.words)) << c.n;
}

} // namespace
} // namespace orvane
