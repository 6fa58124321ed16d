/*
 * Table-driven checks of how an invoice's lines, VAT rate and invoice discount turn into rounded
 * whole-number totals. Small builders make the line and discount inputs, a TotalsCase pairs them
 * with the expected figures, and one parameterized test compares the whole result at once. The
 * figures depend on each other in order: gross, line discount, net, the invoice discount spread
 * over the nets, then VAT on what is left. The PrintTo overloads make a mismatch readable as named
 * figures. A separate test covers the call that leaves the invoice discount out.
 */
#include "invoicing/invoice_totals.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace orvane {

// GoogleTest finds PrintTo through the namespace of the argument's type, so this overload sits in
// orvane and not in the unnamed namespace below. Without it a failed comparison would print no
// field names.
void PrintTo(const InvoiceLineTotals& line, std::ostream* out)
{
    *out << "{discount " << line.lineDiscount << ", gross " << line.gross << ", share "
         << line.invoiceDiscountShare << "}";
}

// Prints the figures in the order the expected values are written in the cases, so a failure can
// be held against the table from left to right.
void PrintTo(const InvoiceTotals& totals, std::ostream* out)
{
    *out << "{subtotal " << totals.subtotal << ", discounts " << totals.discountTotal << ", tax "
         << totals.taxTotal << ", total " << totals.total << ", applied "
         << totals.appliedInvoiceDiscount << ", lines";
    for (const InvoiceLineTotals& line : totals.lines) {
        *out << ' ';
        PrintTo(line, out);
    }
    *out << '}';
}

namespace {

// Figures that would pass the 64-bit range are expected to stop here instead of wrapping round to
// a negative number.
constexpr std::int64_t kInvoiceTotalsMax = std::numeric_limits<std::int64_t>::max();
// The largest double-exact price at or below a third of the 64-bit range.
constexpr std::int64_t kThirdOfRange = 3074457345618258432;

// Leaves the discount fields and the product at their defaults, which the cases rely on to mean no
// line discount and a taxable product.
InvoiceTotalsLineInput totalsLine(double quantity, std::int64_t unitPrice)
{
    InvoiceTotalsLineInput line;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    return line;
}

// The discount type stays at its default, and the worked example shows that this means an amount:
// 2 × 150,000 less 10,000 nets 290,000.
InvoiceTotalsLineInput amountOff(double quantity, std::int64_t unitPrice, std::int64_t discount)
{
    InvoiceTotalsLineInput line = totalsLine(quantity, unitPrice);
    line.discount = discount;
    return line;
}

// The percent applies to the rounded gross: 12.5 % of 99,999 is 12,499.875 and gives a discount of
// 12,500, leaving a net of 87,499.
InvoiceTotalsLineInput percentOff(double quantity, std::int64_t unitPrice, double percent)
{
    InvoiceTotalsLineInput line = totalsLine(quantity, unitPrice);
    line.discountType = DiscountType::percent;
    line.discountPercent = percent;
    // The amount is ignored on a percent line.
    line.discount = 777;
    return line;
}

// Takes the line by value, so it can wrap the result of another builder and change its own copy.
InvoiceTotalsLineInput exempt(InvoiceTotalsLineInput line)
{
    line.product.isTaxExempt = true;
    return line;
}

// The 999 is a decoy amount that a percent discount must ignore. In the worked example 5 % of
// 437,499 is 21,874.95, so 21,875 is applied and the 999 leaves no trace.
InvoiceDiscountInput invoicePercent(double percent)
{
    return {DiscountType::percent, 999, percent};
}

// The 50 is a decoy percent, ignored because the type says amount.
InvoiceDiscountInput invoiceAmount(std::int64_t amount)
{
    return {DiscountType::amount, amount, 50};
}

// One row of the table. The rows fill it by position, so a change in the order of its fields, or
// of those in the totals types, shifts the expected figures.
struct TotalsCase
{
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique and made of letters and digits.
    const char* name;
    std::vector<InvoiceTotalsLineInput> lines;
    double vatRate;
    InvoiceDiscountInput discount;
    // Each inner group reads line discount, gross, share of the invoice discount. The figures
    // after the groups are subtotal, discount total, tax, total and applied invoice discount.
    InvoiceTotals expected;
};

// Shows a case by its name in test listings and failures, instead of a dump of the parameter's
// bytes.
void PrintTo(const TotalsCase& c, std::ostream* out)
{
    *out << c.name;
}

class CalculateInvoiceTotals : public ::testing::TestWithParam<TotalsCase>
{
};

TEST_P(CalculateInvoiceTotals, GivesTheFiguresOfEveryLineAndTheInvoice)
{
    const TotalsCase& c = GetParam();
    // One comparison covers the lines and the sums together, so a wrong share fails the case even
    // when the totals still agree.
    EXPECT_EQ(calculateInvoiceTotals(c.lines, c.vatRate, c.discount), c.expected);
}

// Shares come from rounding the running total, not each line alone. For 2 spread over nets of 1, 1
// and 1, the running shares 0.67, 1.33 and 2 round to 1, 1 and 2, so the lines get 1, 0 and 1 and
// the sum is exact. An exempt line takes its share but adds nothing to the VAT base: 950 at 10 %
// gives 95. In the last case the subtotal stops at the end of the range, yet the total is still
// 2^62, so it cannot have been worked out from the capped subtotal.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalculateInvoiceTotals,
    ::testing::Values(
        // 9 % VAT, 5 % off the invoice: 21,875 of 437,499 spread as 14,500, 4,375 and 3,000.
        TotalsCase{"workedExample",
                   {amountOff(2, 150000, 10000), percentOff(1, 99999, 12.5), totalsLine(3, 20000)},
                   9,
                   invoicePercent(5),
                   {{{10000, 300000, 14500}, {12500, 99999, 4375}, {0, 60000, 3000}},
                    459999,
                    44375,
                    37406,
                    453030,
                    21875}},
        TotalsCase{"noLines", {}, 9, invoicePercent(5), {}},
        TotalsCase{"grossRoundsHalfAwayFromZero",
                   {totalsLine(1.5, 3), totalsLine(-1.5, 3)},
                   0,
                   {},
                   // -4.5 gives -5, and a negative gross is its own applied discount.
                   {{{0, 5, 0}, {-5, -5, 0}}, 0, -5, 0, 5, 0}},
        TotalsCase{"percentLineDiscountRoundsHalfUp",
                   {percentOff(1, 999, 12.5)},
                   0,
                   {},
                   {{{125, 999, 0}}, 999, 125, 0, 874, 0}},
        TotalsCase{"percentLineDiscountOfHundredTakesTheWholeLine",
                   {percentOff(3, 333, 100), totalsLine(1, 1000)},
                   10,
                   invoiceAmount(100),
                   {{{999, 999, 0}, {0, 1000, 100}}, 1999, 1099, 90, 990, 100}},
        TotalsCase{"lineDiscountPercentIsClamped",
                   {percentOff(1, 1000, 150), percentOff(1, 1000, -10)},
                   0,
                   {},
                   {{{1000, 1000, 0}, {0, 1000, 0}}, 2000, 1000, 0, 1000, 0}},
        // The line's net is 0, so it carries none of the invoice discount.
        TotalsCase{"amountLineDiscountLargerThanTheLine",
                   {amountOff(1, 100, 150), totalsLine(1, 100)},
                   10,
                   invoiceAmount(50),
                   {{{100, 100, 0}, {0, 100, 50}}, 200, 150, 5, 55, 50}},
        TotalsCase{"negativeLineDiscountPassesUnchanged",
                   {amountOff(1, 100, -50)},
                   0,
                   {},
                   {{{-50, 100, 0}}, 100, -50, 0, 150, 0}},
        TotalsCase{"negativePriceLineNetsToZero",
                   {totalsLine(1, -500), totalsLine(2, 300)},
                   10,
                   invoiceAmount(60),
                   {{{-500, -500, 0}, {0, 600, 60}}, 100, -440, 54, 594, 60}},
        TotalsCase{"invoiceDiscountLargerThanTheNets",
                   {totalsLine(1, 100), totalsLine(2, 50)},
                   9,
                   invoiceAmount(500),
                   {{{0, 100, 100}, {0, 100, 100}}, 200, 200, 0, 0, 200}},
        TotalsCase{"invoicePercentAboveHundredCountsAsHundred",
                   {totalsLine(1, 100), totalsLine(2, 50)},
                   9,
                   invoicePercent(150),
                   {{{0, 100, 100}, {0, 100, 100}}, 200, 200, 0, 0, 200}},
        TotalsCase{"negativeInvoicePercentCountsAsZero",
                   {totalsLine(1, 100)},
                   0,
                   invoicePercent(-5),
                   {{{0, 100, 0}}, 100, 0, 0, 100, 0}},
        // Below zero nothing is spread, yet the discount still shows in the discount total.
        TotalsCase{"negativeInvoiceAmountSpreadsNothing",
                   {totalsLine(1, 100)},
                   0,
                   invoiceAmount(-30),
                   {{{0, 100, 0}}, 100, -30, 0, 100, -30}},
        TotalsCase{"netsAddingToZeroTakeNoDiscount",
                   {amountOff(1, 100, 100)},
                   9,
                   invoiceAmount(10),
                   {{{100, 100, 0}}, 100, 100, 0, 0, 0}},
        TotalsCase{"vatBaseRoundsHalfAwayFromZero",
                   {totalsLine(1, 1050)},
                   9,
                   {},
                   {{{0, 1050, 0}}, 1050, 0, 95, 1145, 0}},
        TotalsCase{"exemptLineStillTakesItsShare",
                   {exempt(totalsLine(1, 1000)), totalsLine(1, 1000)},
                   10,
                   invoiceAmount(100),
                   {{{0, 1000, 50}, {0, 1000, 50}}, 2000, 100, 95, 1995, 100}},
        TotalsCase{"remainderLandsWhereTheRunningRoundingPutsIt",
                   {totalsLine(1, 1), totalsLine(1, 1), totalsLine(1, 1)},
                   0,
                   invoiceAmount(2),
                   {{{0, 1, 1}, {0, 1, 0}, {0, 1, 1}}, 3, 2, 0, 1, 2}},
        // Three lines of a third of the range: the sums and the spread stay exact.
        TotalsCase{"thirdsOfTheRange",
                   {totalsLine(1, kThirdOfRange), totalsLine(1, kThirdOfRange),
                    totalsLine(1, kThirdOfRange)},
                   0,
                   invoiceAmount(1000),
                   {{{0, kThirdOfRange, 333}, {0, kThirdOfRange, 334}, {0, kThirdOfRange, 333}},
                    3 * kThirdOfRange,
                    1000,
                    0,
                    3 * kThirdOfRange - 1000,
                    1000}},
        // With VAT the total passes the range and stops at its end; the other figures fit.
        TotalsCase{"totalBeyondTheRangeStopsAtItsEnd",
                   {totalsLine(1, kThirdOfRange), totalsLine(1, kThirdOfRange),
                    totalsLine(1, kThirdOfRange)},
                   9,
                   invoiceAmount(1000),
                   {{{0, kThirdOfRange, 333}, {0, kThirdOfRange, 334}, {0, kThirdOfRange, 333}},
                    3 * kThirdOfRange,
                    1000,
                    830103483316929600,
                    kInvoiceTotalsMax,
                    1000}},
        // Four lines of 2^61 add up to one past the range; half of them is still exact.
        TotalsCase{"netSumBeyondTheRange",
                   {totalsLine(1, std::int64_t{1} << 61), totalsLine(1, std::int64_t{1} << 61),
                    totalsLine(1, std::int64_t{1} << 61), totalsLine(1, std::int64_t{1} << 61)},
                   0,
                   invoicePercent(50),
                   {{{0, std::int64_t{1} << 61, std::int64_t{1} << 60},
                     {0, std::int64_t{1} << 61, std::int64_t{1} << 60},
                     {0, std::int64_t{1} << 61, std::int64_t{1} << 60},
                     {0, std::int64_t{1} << 61, std::int64_t{1} << 60}},
                    kInvoiceTotalsMax,
                    std::int64_t{1} << 62,
                    0,
                    std::int64_t{1} << 62,
                    std::int64_t{1} << 62}}),
    [](const auto& info) { return std::string(info.param.name); });

// The third argument is left out, so its default applies. The nets are 1,000 and 200, VAT at 10 %
// adds 120, and the discount total holds nothing but the line's own 100.
TEST(CalculateInvoiceTotalsDefaults, NoInvoiceDiscountWhenNoneIsGiven)
{
    const InvoiceTotals totals =
        calculateInvoiceTotals({totalsLine(2, 500), amountOff(1, 300, 100)}, 10);
    EXPECT_EQ(totals.appliedInvoiceDiscount, 0);
    EXPECT_EQ(totals.discountTotal, 100);
    EXPECT_EQ(totals.total, 1200 + 120);
}

} // namespace
} // namespace orvane
