#pragma once

// The money figures of an invoice form, worked out on the client for display and validation
// only: the server computes the totals it stores, so nothing here is ever sent.

#include "catalog/models/product.h"
#include "invoicing/models/invoice_enums.h"

#include <cstdint>
#include <vector>

namespace orvane {

// One line as the totals see it; of the product only its tax exemption is read.
struct InvoiceTotalsLineInput
{
    Product product{};
    double quantity = 0;
    std::int64_t unitPrice = 0;
    // Rials; counts when the discount type is amount.
    std::int64_t discount = 0;
    DiscountType discountType = DiscountType::amount;
    // Counts when the discount type is percent.
    double discountPercent = 0;
};

// The invoice-level discount as typed. The default value means no discount.
struct InvoiceDiscountInput
{
    DiscountType type = DiscountType::amount;
    std::int64_t amount = 0;
    double percent = 0;
};

// The figures of one line. Its net is gross minus line discount; its VAT base is the net minus
// its share of the invoice discount.
struct InvoiceLineTotals
{
    // The line discount actually applied: never above the gross.
    std::int64_t lineDiscount = 0;
    // Quantity times unit price, rounded.
    std::int64_t gross = 0;
    std::int64_t invoiceDiscountShare = 0;

    friend bool operator==(const InvoiceLineTotals&, const InvoiceLineTotals&) = default;
};

struct InvoiceTotals
{
    // One per input line, in the same order.
    std::vector<InvoiceLineTotals> lines{};
    std::int64_t subtotal = 0;
    // The applied invoice discount plus the applied line discounts.
    std::int64_t discountTotal = 0;
    std::int64_t taxTotal = 0;
    // Sum over lines of net minus share plus VAT. Equals subtotal - discountTotal + taxTotal
    // whenever the applied invoice discount is 0 or more.
    std::int64_t total = 0;
    // The invoice discount after its cap at the sum of the nets.
    std::int64_t appliedInvoiceDiscount = 0;

    friend bool operator==(const InvoiceTotals&, const InvoiceTotals&) = default;
};

// The totals of the lines at the VAT rate (percent). Sums are exact: a figure that would leave
// the 64-bit range stops at its end.
InvoiceTotals calculateInvoiceTotals(const std::vector<InvoiceTotalsLineInput>& lines,
                                     double vatRate,
                                     const InvoiceDiscountInput& invoiceDiscount = {});

} // namespace orvane
