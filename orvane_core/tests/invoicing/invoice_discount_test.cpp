/*
 * Checks the integer arithmetic behind discounts: rounding a double to 64 bits, turning a percent
 * into basis points, taking a percent of an amount, and splitting an amount over weights. The
 * tables fix two rounding rules that differ for negative halves, and what happens at the ends of
 * the 64-bit range. The split is tested twice: by exact shares for chosen cases, then by the rule
 * that shares add up to the amount for weights and amounts of many sizes.
 */
#include "invoicing/invoice_discount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace orvane {
namespace {

// 2^63 - 1. As a double it rounds up to 2^63, one past the range, which is why the upper end needs
// care.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(RoundHalfAwayFromZero, HalvesGoAwayFromZeroAndTheRangeEndsHold)
{
    // 4.5 gives 5, where rounding to even would give 4. Values outside the range stop at its
    // nearest end, and NaN becomes 0.
    const struct
    {
        double value;
        std::int64_t expected;
    } cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {4.5, 5},
        {2.4999999999999996, 2},
        {-0.4, 0},
        {124.875, 125},
        {9223372036854775808.0, kMax}, // 2^63 is one past the range
        {-9223372036854775808.0, kMin},
        {1e300, kMax},
        {-1e300, kMin},
        {std::numeric_limits<double>::infinity(), kMax},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfAwayFromZero(c.value), c.expected) << c.value;
}

TEST(PercentToBasisPoints, RoundsTheHundredfoldPercent)
{
    // 0.005 percent is half a basis point and rounds to 1, and its negative to -1. Negative
    // percents and their sign are kept here; `percentOfAmount` is where they are clamped.
    const struct
    {
        double percent;
        std::int64_t expected;
    } cases[] = {
        {12.5, 1250}, {9, 900}, {0.005, 1}, {-0.005, -1}, {33.333, 3333}, {100, 10000}, {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentToBasisPoints(c.percent), c.expected) << c.percent;
}

TEST(PercentOfAmount, RoundsHalfUpAfterClampingThePercent)
{
    // Worked in basis points: 437499 at 5 percent is 437499 × 500 / 10000 = 21874.95, so 21875. A
    // half goes up, not away from zero, so -1.5 gives -1 where `roundHalfAwayFromZero` would give
    // -2.
    const struct
    {
        std::int64_t amount;
        double percent;
        std::int64_t expected;
    } cases[] = {
        {999, 12.5, 125}, // 124.875
        {437499, 5, 21875},
        {1, 50, 1},        // 0.5 rounds up
        {3, 50, 2},        // 1.5 rounds up
        {20000, 0.005, 2}, // one basis point
        {100, 150, 100},   // above 100 counts as 100
        {100, -5, 0},      // below 0 counts as 0
        {1000, std::nan(""), 0},
        {0, 50, 0},
        {-3, 50, -1}, // -1.5: the formula rounds half up, toward zero here
        {-1, 50, 0},
        {kMax, 100, kMax}, // the product needs more than 64 bits
        {kMax, 50, 4611686018427387904},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentOfAmount(c.amount, c.percent), c.expected)
            << c.amount << " at " << c.percent << "%";
}

struct AllocationCase
{
    const char* name;
    std::int64_t amount;
    std::vector<std::int64_t> weights;
    std::vector<std::int64_t> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `AllocationCase`.
void PrintTo(const AllocationCase& c, std::ostream* out)
{
    *out << c.name;
}

class AllocateProportionally : public ::testing::TestWithParam<AllocationCase>
{
};

// The expected shares are differences of rounded running totals. 100 over three equal weights has
// running totals 33.3, 66.7 and 100, rounded to 33, 67 and 100, so the shares are 33, 34 and 33.
// The rounding error is carried along and not left for the last share.
TEST_P(AllocateProportionally, GivesTheRunningRoundedShares)
{
    const AllocationCase& c = GetParam();
    EXPECT_EQ(allocateProportionally(c.amount, c.weights), c.expected);
}

// An amount or a weight total of zero or less gives a zero for each weight, and no weights give an
// empty list. The case names become part of the test names, so they must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllocateProportionally,
    ::testing::Values(
        AllocationCase{"hundredOverThreeEqual", 100, {1, 1, 1}, {33, 34, 33}},
        AllocationCase{"sevenOverTwoTwoTwoOne", 7, {2, 2, 2, 1}, {2, 2, 2, 1}},
        AllocationCase{"zeroWeightGetsNothing", 10, {0, 5, 5}, {0, 5, 5}},
        AllocationCase{"halfRoundsUpOnTheFirst", 1, {1, 1}, {1, 0}},
        AllocationCase{"oneOverThree", 1, {1, 1, 1}, {0, 1, 0}},
        AllocationCase{"fewerRialsThanWeights", 5, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 1, 1}},
        AllocationCase{"invoiceExample", 21875, {290000, 87499, 60000}, {14500, 4375, 3000}},
        AllocationCase{"zeroAmount", 0, {3, 4}, {0, 0}},
        AllocationCase{"negativeAmount", -5, {3, 4}, {0, 0}},
        AllocationCase{"weightsAddToZero", 10, {0, 0}, {0, 0}},
        AllocationCase{"weightsAddBelowZero", 10, {-3, 1}, {0, 0}},
        AllocationCase{"noWeights", 10, {}, {}},
        // A negative running sum divides with truncation toward zero, not flooring.
        AllocationCase{"negativeRunningSumTruncates", 1, {-1, 2}, {0, 1}},
        AllocationCase{"negativeWeightTakesBack", 10, {10, -5}, {20, -10}},
        AllocationCase{
            "maxOverTwoMax", kMax, {kMax, kMax}, {4611686018427387904, 4611686018427387903}},
        AllocationCase{"maxOverThreeMax",
                       kMax,
                       {kMax, kMax, kMax},
                       {3074457345618258602, 3074457345618258603, 3074457345618258602}},
        AllocationCase{"maxOverOneAndTheRest", kMax, {1, kMax - 1}, {1, kMax - 1}},
        AllocationCase{"largeOverThirdsOfMax",
                       12345678901234567,
                       {kMax / 3, kMax / 3, kMax / 3},
                       {4115226300411522, 4115226300411523, 4115226300411522}},
        // The products here pass 2^127 while the running sum is negative.
        AllocationCase{
            "wideNegativeRunningSum",
            kMax,
            {kMin, kMax, kMax, kMax},
            {-4611686018427387903, 4611686018427387903, 4611686018427387903, 4611686018427387904}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AllocateProportionallySums, SharesAlwaysAddUpToTheAmount)
{
    // Awkward weights of every size: primes, ones, near-maximal values.
    const std::vector<std::vector<std::int64_t>> weightSets = {
        {7, 11, 13, 17, 19, 23},
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {kMax / 7, kMax / 7, kMax / 7, kMax / 7, kMax / 7, kMax / 7, kMax / 7},
        {kMax, 1, kMax, 3},
        {999999999999, 1, 0, 2, 0},
    };
    // The amounts are all positive, since zero and negative ones give zeros and would break the
    // sum rule for the negative ones.
    const std::int64_t amounts[] = {1, 2, 99, 1000003, kMax / 3, kMax - 1, kMax};
    for (const auto& weights : weightSets) {
        for (const std::int64_t amount : amounts) {
            const std::vector<std::int64_t> shares = allocateProportionally(amount, weights);
            // The loop below uses one index for both lists, so a wrong length must stop the test
            // first.
            ASSERT_EQ(shares.size(), weights.size());
            // Summed in 128 bits, so that wrong shares cannot wrap around to the right amount.
            __extension__ __int128 sum = 0;
            for (std::size_t i = 0; i < shares.size(); ++i) {
                sum += shares[i];
                EXPECT_GE(shares[i], 0);
                // A zero weight leaves the running total where it was, so its share is exactly 0,
                // even between two other weights.
                if (weights[i] == 0) {
                    EXPECT_EQ(shares[i], 0);
                }
            }
            EXPECT_TRUE(sum == amount) << amount << " over " << weights.size() << " weights";
        }
    }
}

} // namespace
} // namespace orvane
