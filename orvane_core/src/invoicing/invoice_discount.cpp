/*
 * Works out whole-number money figures: rounding doubles, taking a percentage of an amount and
 * splitting an amount over weights. percentOfAmount and allocateProportionally widen their input
 * to 128 bits, hand the work to the wide_money functions and clamp the result back to 64 bits. An
 * allocation rounds the running total of the weights and takes differences, so rounding errors do
 * not pile up. Its products are tried in native 128-bit arithmetic first, with a 256-bit long
 * division as the fallback.
 */
#include "invoicing/invoice_discount.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane {

namespace {

using WideMoneyInt = wide_money::Int;
__extension__ typedef unsigned __int128 WideUnsigned;

constexpr WideMoneyInt kWideMoneyMax = static_cast<WideMoneyInt>(~WideUnsigned{0} >> 1);

// A 256-bit magnitude, for the rare products of the allocation that do not fit 128 bits.
struct WideMagnitude256
{
    WideUnsigned hi = 0;
    WideUnsigned lo = 0;
};

WideMagnitude256 multiplyMagnitudes(WideUnsigned a, WideUnsigned b)
{
    constexpr WideUnsigned kLow64 = ~std::uint64_t{0};
    const WideUnsigned a0 = a & kLow64, a1 = a >> 64;
    const WideUnsigned b0 = b & kLow64, b1 = b >> 64;
    // Each half is below 2^64, so none of the four products can overflow 128 bits.
    const WideUnsigned p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Middle column with its carries into the high half.
    const WideUnsigned middle = (p00 >> 64) + (p01 & kLow64) + (p10 & kLow64);
    WideMagnitude256 result;
    result.lo = (middle << 64) | (p00 & kLow64);
    result.hi = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
    return result;
}

WideMagnitude256 addMagnitude(WideMagnitude256 a, WideUnsigned b)
{
    // Unsigned addition wraps, so a sum below a.lo means a carry into hi.
    const WideUnsigned lo = a.lo + b;
    return {a.hi + (lo < a.lo ? 1 : 0), lo};
}

// a - b, for a >= b.
WideMagnitude256 subtractMagnitude(WideMagnitude256 a, WideUnsigned b)
{
    return {a.hi - (a.lo < b ? 1 : 0), a.lo - b};
}

bool magnitudeBelow(WideMagnitude256 a, WideUnsigned b)
{
    return a.hi == 0 && a.lo < b;
}

// n / d truncated, clamped to the largest 128-bit magnitude when the quotient does not fit.
WideUnsigned divideSaturating(WideMagnitude256 n, WideUnsigned d)
{
    // A high half of d or more means a quotient of at least 2^128. The test also catches a d of 0.
    if (n.hi >= d)
        return ~WideUnsigned{0};
    // hi is below d here, so it is already the remainder of the high half and only the 128 low
    // bits are left to divide.
    WideUnsigned remainder = n.hi;
    WideUnsigned quotient = 0;
    for (int bit = 127; bit >= 0; --bit) {
        // The shift drops the top bit. When that bit was set the true remainder exceeds d, and the
        // wrapping subtraction still gives the right result.
        const bool carry = (remainder >> 127) != 0;
        remainder = (remainder << 1) | ((n.lo >> bit) & 1);
        if (carry || remainder >= d) {
            remainder -= d;
            quotient |= WideUnsigned{1} << bit;
        }
    }
    return quotient;
}

WideUnsigned wideMagnitudeOf(WideMoneyInt value)
{
    // Negating after the cast keeps the lowest 128-bit value defined, as its magnitude has no
    // signed form.
    return value < 0 ? WideUnsigned(0) - static_cast<WideUnsigned>(value)
                     : static_cast<WideUnsigned>(value);
}

// (2 × amount × running + total) / (2 × total), truncated toward zero, for amount > 0 and
// total > 0. Native arithmetic when it fits, 256-bit otherwise.
WideMoneyInt allocationRunningTarget(WideMoneyInt amount, WideMoneyInt running, WideMoneyInt total)
{
    WideMoneyInt twiceAmount = 0, product = 0, numerator = 0, twiceTotal = 0;
    if (!__builtin_mul_overflow(amount, WideMoneyInt{2}, &twiceAmount) &&
        !__builtin_mul_overflow(twiceAmount, running, &product) &&
        !__builtin_add_overflow(product, total, &numerator) &&
        !__builtin_mul_overflow(total, WideMoneyInt{2}, &twiceTotal))
        return numerator / twiceTotal;

    // An amount of at most 2^127 - 1 still fits unsigned 128 bits when doubled, and so does total
    // below.
    const WideMagnitude256 productMagnitude =
        multiplyMagnitudes(wideMagnitudeOf(amount) * 2, wideMagnitudeOf(running));
    const WideUnsigned totalMagnitude = wideMagnitudeOf(total);
    bool negative = false;
    WideMagnitude256 numeratorMagnitude;
    if (running >= 0) {
        numeratorMagnitude = addMagnitude(productMagnitude, totalMagnitude);
    } else if (!magnitudeBelow(productMagnitude, totalMagnitude)) {
        // With running negative the numerator is total minus the product, so the larger of the two
        // decides its sign.
        numeratorMagnitude = subtractMagnitude(productMagnitude, totalMagnitude);
        negative = true;
    } else {
        numeratorMagnitude = {0, totalMagnitude - productMagnitude.lo};
    }
    const WideUnsigned quotient = divideSaturating(numeratorMagnitude, totalMagnitude * 2);
    const WideMoneyInt clamped = quotient > static_cast<WideUnsigned>(kWideMoneyMax)
                                     ? kWideMoneyMax
                                     : static_cast<WideMoneyInt>(quotient);
    return negative ? -clamped : clamped;
}

} // namespace

std::int64_t roundHalfAwayFromZero(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (rounded >= kTwoTo63)
        return std::numeric_limits<std::int64_t>::max();
    // -2^63 itself fits, hence the strict comparison.
    if (rounded < -kTwoTo63)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

std::int64_t percentToBasisPoints(double percent)
{
    return roundHalfAwayFromZero(percent * 100);
}

std::int64_t percentOfAmount(std::int64_t amount, double percent)
{
    return wide_money::saturate(wide_money::percentOf(amount, percent));
}

std::vector<std::int64_t> allocateProportionally(std::int64_t amount,
                                                 const std::vector<std::int64_t>& weights)
{
    // The widened weights add up without overflow. Weights of mixed sign can give shares larger
    // than the amount (10 over 3 and -2 gives 30 and -20), hence the clamp below.
    const std::vector<WideMoneyInt> shares =
        wide_money::allocate(amount, std::vector<WideMoneyInt>(weights.begin(), weights.end()));
    std::vector<std::int64_t> result;
    result.reserve(shares.size());
    for (const WideMoneyInt share : shares)
        result.push_back(wide_money::saturate(share));
    return result;
}

namespace wide_money {

std::int64_t saturate(Int value)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    if (value > kMax)
        return kMax;
    if (value < kMin)
        return kMin;
    return static_cast<std::int64_t>(value);
}

Int percentOf(Int amount, double percent)
{
    // NaN fails both comparisons of a clamp, so it is taken as no discount.
    const double clamped = std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0);
    const Int basisPoints = percentToBasisPoints(clamped);
    // 999 at 12.5 percent: 999 × 1250 × 2 + 10000 = 2507500, which over 20000 gives 125; the exact
    // share is 124.875.
    return (amount * basisPoints * 2 + 10000) / 20000;
}

std::vector<Int> allocate(Int amount, const std::vector<Int>& weights)
{
    std::vector<Int> shares(weights.size(), 0);
    Int total = 0;
    for (const Int weight : weights)
        total += weight;
    // Also keeps a total of 0 away from the division in allocationRunningTarget.
    if (amount <= 0 || total <= 0)
        return shares;

    Int running = 0;
    Int previousTarget = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        // 100 over 1, 1, 1 gives targets 33, 67, 100 and so shares 33, 34, 33. The last running
        // equals total, which makes the last target the amount itself.
        const Int target = allocationRunningTarget(amount, running, total);
        shares[i] = target - previousTarget;
        previousTarget = target;
    }
    return shares;
}

} // namespace wide_money

} // namespace orvane
