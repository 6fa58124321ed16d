// The proposed end of a fiscal year and the days its picker offers, in Jalali dates.

#include "accounting/fiscal_year_range.h"
#include "formatting/jalali_format.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct EndCase
{
    JalaliDate start;
    JalaliDate end;
};

class DefaultEndTest : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(DefaultEndTest, IsAJalaliYearLaterLessOneDay)
{
    const EndCase& c = GetParam();
    const QDate start = fromJalali(c.start.year, c.start.month, c.start.day);
    ASSERT_TRUE(start.isValid());
    EXPECT_EQ(toJalali(defaultEndFor(start)), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, DefaultEndTest,
    ::testing::Values(
        // Mid-year.
        EndCase{{1403, 7, 15}, {1404, 7, 14}},
        // The first of the year gives the last of the same year, in a leap year its 30 Esfand.
        EndCase{{1403, 1, 1}, {1403, 12, 30}}, EndCase{{1404, 1, 1}, {1404, 12, 29}},
        // 30 Esfand of a leap year: the next Esfand has 29 days.
        EndCase{{1403, 12, 30}, {1404, 12, 28}},
        // The 31st of a first-half month exists every year.
        EndCase{{1404, 6, 31}, {1405, 6, 30}}));

TEST(FiscalYearPickerRangeTest, RunsFromFarvardinTwoYearsBackToEsfand29TwoYearsOn)
{
    // 25 Azar 1405.
    const FiscalYearPickerRange range = fiscalYearPickerRange(fromJalali(1405, 9, 25));
    EXPECT_EQ(toJalali(range.first), (JalaliDate{1403, 1, 1}));
    EXPECT_EQ(toJalali(range.last), (JalaliDate{1407, 12, 29}));
    // Even when the last year is a leap year, its 30 Esfand lies outside.
    const FiscalYearPickerRange leap = fiscalYearPickerRange(fromJalali(1401, 5, 1));
    ASSERT_TRUE(isJalaliLeapYear(1403));
    EXPECT_EQ(toJalali(leap.last), (JalaliDate{1403, 12, 29}));
}

} // namespace
} // namespace orvane
