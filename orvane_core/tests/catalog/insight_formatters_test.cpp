// The insight figures' formats and the share and medal rules the cards draw with.

#include "catalog/insight_formatters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

// A missing figure (NaN) is shown as zero instead of as a broken text, and a small negative one
// loses its sign once it rounds to zero.
TEST(InsightFormattersTest, PercentsRoundHalvesAwayFromZeroInPersianDigits)
{
    struct Case
    {
        double x;
        QString shown;
    };
    // 2.5 and 12.5 tell this rounding from half-to-even, which would give 2 and 12.
    for (const Case& c :
         {Case{2.5, QStringLiteral("۳٪")}, Case{-0.4, QStringLiteral("۰٪")},
          Case{12.5, QStringLiteral("۱۳٪")}, Case{-25.0, QStringLiteral("-۲۵٪")},
          Case{99.49, QStringLiteral("۹۹٪")}, Case{std::nan(""), QStringLiteral("۰٪")}})
        EXPECT_EQ(faPercent(c.x), c.shown) << c.x;
}

TEST(InsightFormattersTest, MoneyAndQuantitiesInPersianDigits)
{
    const MoneyFormatter rials(CurrencyUnit::rial);
    EXPECT_EQ(faAmount(rials, 1234567), QStringLiteral("۱٬۲۳۴٬۵۶۷"));
    EXPECT_EQ(faMoney(rials, -250000),
              QStringLiteral("-۲۵۰٬۰۰۰ ") + currencyUnitLabel(CurrencyUnit::rial));
    // The toman formatter shows a tenth of the amount it is given: 12345675 becomes 1234567.5,
    // whose half rounds up to 1234568.
    EXPECT_EQ(faAmount(kTomanFormatter, 12345675), QStringLiteral("۱٬۲۳۴٬۵۶۸"));
    EXPECT_EQ(faQuantity(2.5, QStringLiteral("کیلو")), QStringLiteral("۲.۵ کیلو"));
}

TEST(InsightFormattersTest, BarsAreMeasuredAgainstAPositiveReferenceOnly)
{
    struct Case
    {
        double value, reference, fraction;
    };
    // A zero or negative reference gives 0 instead of a division. Nothing is clamped: 300 of 200
    // stays 1.5 and -20 of 100 stays -0.2.
    for (const Case& c : {Case{50, 200, 0.25}, Case{300, 200, 1.5}, Case{10, 0, 0}, Case{10, -5, 0},
                          Case{-20, 100, -0.2}})
        EXPECT_DOUBLE_EQ(insightFraction(c.value, c.reference), c.fraction)
            << c.value << " of " << c.reference;
}

TEST(InsightFormattersTest, OnlyTheFirstThreeRanksHaveMedals)
{
    for (bool dark : {false, true}) {
        // The index counts from zero, so 0 to 2 have a colour and 3 is the first without.
        for (int index = 0; index < 3; ++index)
            EXPECT_TRUE(rankColorArgb(dark, index).has_value()) << index;
        EXPECT_FALSE(rankColorArgb(dark, 3).has_value());
        EXPECT_NE(rankColorArgb(dark, 0), rankColorArgb(!dark, 0)) << "each theme has its own";
    }
    EXPECT_EQ(lossColorArgb(true), 0xFFF87171u);
    EXPECT_EQ(lossColorArgb(false), 0xFFB91C1Cu);
}

} // namespace
} // namespace orvane
