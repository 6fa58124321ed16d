#pragma once

// What a printed invoice says about itself beyond its lines: its document title, the item
// count and quantity, what was paid, and which payments are itemised.

#include "invoicing/models/invoice.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvane {

struct InvoiceItemSummary
{
    int rowCount = 0;
    std::optional<double> totalQuantity;
    std::optional<QString> commonUnit;

    friend bool operator==(const InvoiceItemSummary&, const InvoiceItemSummary&) = default;
};

struct InvoicePaymentSummary
{
    qint64 paid = 0;
    qint64 remaining = 0;

    friend bool operator==(const InvoicePaymentSummary&, const InvoicePaymentSummary&) = default;
};

struct InvoiceSettlementLine
{
    qint64 amount = 0;
    QString label;

    friend bool operator==(const InvoiceSettlementLine&, const InvoiceSettlementLine&) = default;
};

// The printed title: the type's name and " کالا", " خدمات" or " کالا و خدمات" after what the
// lines hold.
QString invoicePrintTitle(const Invoice& invoice);

// Side costs count in neither the rows nor the quantity. A total quantity only when some line is
// goods and all lines share one unit (trimmed; an absent unit is the empty one).
InvoiceItemSummary invoiceItemSummary(const Invoice& invoice);

// Nothing for drafts, cancelled invoices and invoices with nothing paid.
std::optional<InvoicePaymentSummary> invoicePaymentSummary(const Invoice& invoice);

// The payments worth listing one by one: credits never; a single cash or bank payment is not
// itemised, a single cheque is.
std::vector<InvoiceSettlementLine> invoiceSettlementLines(const Invoice& invoice);

// Four-digit year, two-digit month and day of the Jalali date, joined by "/", Latin digits.
QString printJalaliDate(const QDateTime& date);

// A receipt hides the due date of an invoice that is paid in full.
bool receiptShowsDueDate(const Invoice& invoice);

} // namespace orvane
