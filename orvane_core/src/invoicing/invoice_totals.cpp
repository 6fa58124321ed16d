/*
 * Works out an invoice's figures in two passes. The first rounds each line's gross, caps its
 * discount and sums the nets; the second spreads the invoice discount over those nets and taxes
 * what is left. Two passes are needed because the invoice discount depends on the sum of all nets.
 * Sums stay in 128 bits and are narrowed only when stored.
 */
#include "invoicing/invoice_totals.h"

#include "invoicing/invoice_discount.h"

#include <algorithm>

namespace orvane {

InvoiceTotals calculateInvoiceTotals(const std::vector<InvoiceTotalsLineInput>& lines,
                                     double vatRate, const InvoiceDiscountInput& invoiceDiscount)
{
    using Wide = wide_money::Int;

    // Nets may pass the 64-bit range when the discounts are negative, and their sum may whenever
    // there are several large lines: both are kept in 128 bits.
    InvoiceTotals totals;
    totals.lines.reserve(lines.size());
    std::vector<Wide> nets;
    nets.reserve(lines.size());
    Wide subtotal = 0;
    Wide lineDiscounts = 0;
    Wide netSum = 0;
    for (const InvoiceTotalsLineInput& line : lines) {
        // Rounded per line before any discount: 2.5 times 333 is 832.5, which becomes 833.
        const std::int64_t gross =
            roundHalfAwayFromZero(line.quantity * static_cast<double>(line.unitPrice));
        const std::int64_t requested = line.discountType == DiscountType::percent
                                           ? percentOfAmount(gross, line.discountPercent)
                                           : line.discount;
        // Only the upper side is capped. A negative discount passes through and raises the net
        // above the gross.
        const std::int64_t applied = std::min(requested, gross);
        const Wide net = Wide{gross} - applied;
        // The zero is a placeholder for the invoice discount share, filled in by the second pass.
        totals.lines.push_back({applied, gross, 0});
        nets.push_back(net);
        subtotal += gross;
        lineDiscounts += applied;
        netSum += net;
    }

    const Wide requestedDiscount = invoiceDiscount.type == DiscountType::percent
                                       ? wide_money::percentOf(netSum, invoiceDiscount.percent)
                                       : Wide{invoiceDiscount.amount};
    // With nets of 500 in all, a discount of 800 is cut to 500, so the invoice cannot fall below
    // zero through it.
    const Wide applied = std::min(requestedDiscount, netSum);
    const std::vector<Wide> shares = wide_money::allocate(applied, nets);

    Wide tax = 0;
    Wide total = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        totals.lines[i].invoiceDiscountShare = wide_money::saturate(shares[i]);
        const Wide base = nets[i] - shares[i];
        // A tax-exempt line still carries its share of the invoice discount.
        const Wide vat = lines[i].product.isTaxExempt
                             ? 0
                             : roundHalfAwayFromZero(static_cast<double>(base) * vatRate / 100);
        // VAT is rounded line by line: two bases of 105 at 10 percent give 11 each, 22 in all,
        // where rounding their sum would give 21.
        tax += vat;
        total += base + vat;
    }

    totals.subtotal = wide_money::saturate(subtotal);
    // One line of gross 1000 with 100 off has net 900; a 10 percent invoice discount takes 90,
    // leaving 810. At 10 percent VAT the tax is 81, the discount total 190 and the total 891. Each
    // figure is clamped separately, so this balance may not hold once one hits the limit.
    totals.discountTotal = wide_money::saturate(applied + lineDiscounts);
    totals.taxTotal = wide_money::saturate(tax);
    totals.total = wide_money::saturate(total);
    totals.appliedInvoiceDiscount = wide_money::saturate(applied);
    return totals;
}

} // namespace orvane
