#pragma once

// Percent arithmetic and proportional allocation of whole-rial amounts. Pure functions: the
// invoice totals and the side-cost preview are built on them.

#include <cstdint>
#include <vector>

namespace orvane {

// The nearest whole number, halves away from zero (2.5 gives 3, -2.5 gives -3). Beyond the 64-bit
// range the result is the range's end; NaN gives 0.
std::int64_t roundHalfAwayFromZero(double value);

// The percent times 100, rounded half away from zero: 12.5 gives 1250.
std::int64_t percentToBasisPoints(double percent);

// The percent (clamped to 0..100) of the amount: (amount × bp × 2 + 10000) / 20000, truncated
// toward zero, so that for amounts of zero or more it is the exact share rounded half up.
std::int64_t percentOfAmount(std::int64_t amount, double percent);

// Splits the amount over the weights in proportion: the shares add up to exactly the amount,
// a weight of 0 gets 0, and each remainder lands where the running rounding puts it. An amount
// of 0 or less, or weights adding up to 0 or less, give all zeros.
std::vector<std::int64_t> allocateProportionally(std::int64_t amount,
                                                 const std::vector<std::int64_t>& weights);

// The same arithmetic on 128-bit integers, for sums of many 64-bit amounts.
namespace wide_money {

__extension__ typedef __int128 Int;

// The value clamped to the 64-bit range.
std::int64_t saturate(Int value);
Int percentOf(Int amount, double percent);
std::vector<Int> allocate(Int amount, const std::vector<Int>& weights);

} // namespace wide_money

} // namespace orvane
