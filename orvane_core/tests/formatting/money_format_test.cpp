/*
 * Checks how money, held as whole rials in 64 bits, is turned into display text and read back from
 * what a user types. A formatter carries a currency unit: output divides by that unit's multiplier
 * and rounds, while input multiplies by it and refuses what would overflow. Rounding, refusal and
 * the extreme 64-bit values get the most attention, because an error there changes an amount
 * silently. Chart amounts start as doubles instead and end in Persian digits.
 */
#include "formatting/money_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane {
namespace {

// Both ends are tested because the range is lopsided: kMin has no positive counterpart in qint64,
// so code that simply negates it would overflow.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

const MoneyFormatter toman(CurrencyUnit::toman);
const MoneyFormatter rial(CurrencyUnit::rial);

TEST(CurrencyUnit, WireValuesLabelsAndMultipliers)
{
    EXPECT_EQ(fromWire<CurrencyUnit>(QStringLiteral("rial")), CurrencyUnit::rial);
    EXPECT_EQ(fromWire<CurrencyUnit>(QStringLiteral("toman")), CurrencyUnit::toman);
    // Exact match only: anything else, a missing value included, is toman.
    for (const auto& other : {std::optional<QString>(QStringLiteral("Rial")),
                              std::optional<QString>(QStringLiteral(" rial")),
                              std::optional<QString>(QString()), std::optional<QString>()})
        EXPECT_EQ(fromWire<CurrencyUnit>(other), CurrencyUnit::toman)
            << qPrintable(other.value_or(QStringLiteral("<none>")));
    // Each unit must survive being written and read back, or a stored choice of rial would return
    // as the toman fallback.
    for (const CurrencyUnit unit : {CurrencyUnit::toman, CurrencyUnit::rial})
        EXPECT_EQ(fromWire<CurrencyUnit>(toWire(unit)), unit);
    EXPECT_EQ(currencyUnitLabel(CurrencyUnit::toman), QStringLiteral("تومان"));
    EXPECT_EQ(currencyUnitLabel(CurrencyUnit::rial), QStringLiteral("ریال"));
    // One toman is ten rials. Amounts are held in rials, so this is the divisor for display and
    // the factor for input.
    EXPECT_EQ(rialMultiplier(CurrencyUnit::toman), 10);
    EXPECT_EQ(rialMultiplier(CurrencyUnit::rial), 1);
}

TEST(FormatAmount, GroupsByThreeOverTheWholeRange)
{
    // The sign is not counted as a digit when grouping: -100000 is "-100,000", with no comma right
    // after the minus.
    const struct
    {
        qint64 n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {-1500, "-1,500"},
        {1234567, "1,234,567"},
        {-100000, "-100,000"},
        {kMax, "9,223,372,036,854,775,807"},
        {kMin, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatAmount(c.n), QString::fromLatin1(c.text)) << c.n;
}

TEST(MoneyFormatter, FromRialRoundsHalvesAwayFromZero)
{
    // 15 rials are 1.5 tomans and give 2; -25 are -2.5 and give -3. At the ends of the range,
    // adding or subtracting 5 before dividing would overflow, yet the exact rounded quotient is
    // expected.
    const struct
    {
        qint64 rials;
        qint64 tomans;
    } cases[] = {
        {15, 2},
        {14, 1},
        {-15, -2},
        {-14, -1},
        {5, 1},
        {4, 0},
        {-5, -1},
        {-4, 0},
        {0, 0},
        {-25, -3},
        {kMax, 922337203685477581},  // ...807 ends in 7: rounds up
        {kMin, -922337203685477581}, // ...808 ends in 8: rounds away from zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(toman.fromRial(c.rials), c.tomans) << c.rials;
    // The rial unit has a multiplier of 1, so values pass through unrounded, the extremes
    // included.
    for (const qint64 rials : {qint64(0), qint64(-15), qint64(14), kMax, kMin})
        EXPECT_EQ(rial.fromRial(rials), rials);
}

TEST(MoneyFormatter, FormatsInTheDisplayUnit)
{
    // 12345675 rials are 1234567.5 tomans, and the half rounds up to 1,234,568.
    EXPECT_EQ(toman.format(12345675), QStringLiteral("1,234,568"));
    EXPECT_EQ(toman.format(0), QStringLiteral("0"));
    EXPECT_EQ(toman.format(-1234560), QStringLiteral("-123,456"));
    EXPECT_EQ(toman.format(-15), QStringLiteral("-2"));
    EXPECT_EQ(toman.formatWithUnit(12345675), QStringLiteral("1,234,568 تومان"));
    EXPECT_EQ(rial.formatWithUnit(12345675), QStringLiteral("12,345,675 ریال"));
    EXPECT_EQ(rial.format(kMin), QStringLiteral("-9,223,372,036,854,775,808"));
    EXPECT_EQ(toman.format(kMin), QStringLiteral("-922,337,203,685,477,581"));
    // The text for an input field is grouped but carries no unit label, since the parser refuses
    // letters.
    EXPECT_EQ(toman.inputText(12345675), QStringLiteral("1,234,568"));
    EXPECT_EQ(rial.inputText(-5000), QStringLiteral("-5,000"));
}

// One typed text and its result. The result is in rials whatever the unit, and empty when the text
// must be refused.
struct ParseCase
{
    const char* name;
    CurrencyUnit unit;
    QString text;
    std::optional<qint64> rials;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseInputTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseInputTest, ReadsTypedAmounts)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(MoneyFormatter(c.unit).parseInput(c.text), c.rials) << c.name;
}

// Blanks, commas and the Arabic thousands separator are skipped, but a decimal point is refused
// rather than rounded. For toman the limit falls on the product: 922337203685477580 times 10 is
// 9223372036854775800 and fits, while 922337203685477581 gives ...810, past the ...807 maximum. In
// rials, kMin itself parses although its digits without the sign exceed kMax.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseInputTest,
    ::testing::Values(
        ParseCase{"grouped latin", CurrencyUnit::toman, QStringLiteral("1,250"), 12500},
        ParseCase{"persian digits", CurrencyUnit::toman, QStringLiteral("۱۲۵۰"), 12500},
        ParseCase{"persian with arabic separator", CurrencyUnit::toman, QStringLiteral("۱٬۲۳۴"),
                  12340},
        ParseCase{"arabic-indic digits", CurrencyUnit::rial, QStringLiteral("٤٥٦"), 456},
        ParseCase{"blanks between digits", CurrencyUnit::toman, QStringLiteral("1 234"), 12340},
        ParseCase{"tab and no-break space", CurrencyUnit::rial, QStringLiteral("\t1\u00A0234 "),
                  1234},
        ParseCase{"negative", CurrencyUnit::toman, QStringLiteral("-5"), -50},
        ParseCase{"explicit plus", CurrencyUnit::rial, QStringLiteral("+42"), 42},
        ParseCase{"leading zeros", CurrencyUnit::rial, QStringLiteral("0007"), 7},
        ParseCase{"fraction", CurrencyUnit::toman, QStringLiteral("1.5"), std::nullopt},
        ParseCase{"arabic decimal point", CurrencyUnit::toman, QStringLiteral("۱٫۵"), std::nullopt},
        ParseCase{"empty", CurrencyUnit::toman, QString(), std::nullopt},
        ParseCase{"only blanks and commas", CurrencyUnit::toman, QStringLiteral(" , "),
                  std::nullopt},
        ParseCase{"sign alone", CurrencyUnit::rial, QStringLiteral("-"), std::nullopt},
        ParseCase{"sign in the middle", CurrencyUnit::rial, QStringLiteral("12-3"), std::nullopt},
        ParseCase{"two signs", CurrencyUnit::rial, QStringLiteral("+-3"), std::nullopt},
        ParseCase{"letters", CurrencyUnit::rial, QStringLiteral("12a"), std::nullopt},
        ParseCase{"largest rial amount", CurrencyUnit::rial,
                  QStringLiteral("9,223,372,036,854,775,807"), std::numeric_limits<qint64>::max()},
        ParseCase{"smallest rial amount", CurrencyUnit::rial,
                  QStringLiteral("-9223372036854775808"), std::numeric_limits<qint64>::min()},
        ParseCase{"one past the largest", CurrencyUnit::rial, QStringLiteral("9223372036854775808"),
                  std::nullopt},
        ParseCase{"one past the smallest", CurrencyUnit::rial,
                  QStringLiteral("-9223372036854775809"), std::nullopt},
        ParseCase{"far beyond 64 bits", CurrencyUnit::rial,
                  QStringLiteral("99999999999999999999999"), std::nullopt},
        ParseCase{"largest toman amount", CurrencyUnit::toman, QStringLiteral("922337203685477580"),
                  9223372036854775800},
        ParseCase{"toman whose rials overflow", CurrencyUnit::toman,
                  QStringLiteral("922337203685477581"), std::nullopt},
        ParseCase{"negative toman whose rials overflow", CurrencyUnit::toman,
                  QStringLiteral("-922337203685477581"), std::nullopt}),
    [](const auto& info) {
        // Turns the readable case name into one GoogleTest accepts, so "sign alone" becomes
        // "sign_alone".
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(MoneyFormatter, InputTextParsesBackToTheSameDisplayAmount)
{
    // The rials themselves need not survive, only the amount shown: 12345675 is written as
    // "1,234,568", which parses to 12345680, and both round to 1234568 tomans. Likewise -15
    // becomes "-2" and then -20.
    for (const qint64 rials : {qint64(0), qint64(12345675), qint64(-1234560), qint64(-15)}) {
        const auto parsed = toman.parseInput(toman.inputText(rials));
        // Must hold before *parsed is read below, since dereferencing an empty optional is
        // undefined.
        ASSERT_TRUE(parsed) << rials;
        EXPECT_EQ(toman.fromRial(*parsed), toman.fromRial(rials)) << rials;
    }
}

TEST(MoneyFormatter, EqualityIsByUnit)
{
    // A default-constructed formatter works in toman, the same fallback that an unknown wire value
    // gets.
    EXPECT_EQ(MoneyFormatter(), kTomanFormatter);
    EXPECT_EQ(MoneyFormatter(CurrencyUnit::rial), rial);
    EXPECT_NE(rial, toman);
}

TEST(FormatChartAmount, RoundsRealRialsAndWritesPersianDigits)
{
    // Halves round away from zero here too, so -2.5 gives -3. NaN is shown as zero, and values
    // beyond 64 bits stop at the nearest end of the range; casting such doubles straight to qint64
    // would be undefined. The minus stays an ASCII hyphen ahead of the Persian digits.
    const struct
    {
        // A reference is enough because both formatters live at namespace scope and outlast the
        // table.
        const MoneyFormatter& formatter;
        double rials;
        const char* text;
    } cases[] = {
        {toman, 12345675.4, "۱٬۲۳۴٬۵۶۸ تومان"},
        {rial, 2.5, "۳ ریال"},
        {rial, -2.5, "-۳ ریال"},
        {rial, -2.4, "-۲ ریال"},
        {rial, 0.0, "۰ ریال"},
        {rial, std::nan(""), "۰ ریال"},
        {rial, 1e30, "۹٬۲۲۳٬۳۷۲٬۰۳۶٬۸۵۴٬۷۷۵٬۸۰۷ ریال"},
        {rial, -1e30, "-۹٬۲۲۳٬۳۷۲٬۰۳۶٬۸۵۴٬۷۷۵٬۸۰۸ ریال"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatChartAmount(c.formatter, c.rials), QString::fromUtf8(c.text)) << c.rials;
}

} // namespace
} // namespace orvane
