#pragma once

#include <QString>

#include <iosfwd>
#include <optional>

namespace orvane {

// The four kinds of invoice. Wire values: "sales", "purchase", "sales_return",
// "purchase_return", "unknown".
enum class InvoiceType { sales, purchase, salesReturn, purchaseReturn, unknown };

// Wire values: "draft", "issued", "partially_paid", "paid", "cancelled", "unknown".
enum class InvoiceStatus { draft, issued, partiallyPaid, paid, cancelled, unknown };

// How a line or invoice discount is given. Wire values: "amount", "percent".
enum class DiscountType { amount, percent };

// One entry of an invoice's payments: money through a treasury account, an amount deducted
// through a return invoice, or a cheque. Wire values: "payment", "credit", "cheque".
enum class InvoicePaymentKind { payment, credit, cheque };

// Wire strings compare exactly (case matters); a string that matches no member gives the
// fallback: unknown for types and statuses, payment for payment kinds. Never fail.
InvoiceType invoiceTypeFromValue(const QString& value);
InvoiceStatus invoiceStatusFromValue(const QString& value);
InvoicePaymentKind invoicePaymentKindFromValue(const QString& value);

// Money leaves the business on a purchase and a sales return; it comes in on the other two.
bool invoiceMoneyFlowsOut(InvoiceType type);
// The matching member, or nothing (also for a missing string).
std::optional<DiscountType> tryParseDiscountType(const std::optional<QString>& value);

QString toWire(InvoiceType type);
QString toWire(InvoiceStatus status);
QString toWire(DiscountType type);
QString toWire(InvoicePaymentKind kind);

// The word for the invoice's party: supplier for purchases and their returns, customer for
// every other type (unknown included).
QString partyLabel(InvoiceType type);

// "InvoiceStatus.partiallyPaid": the enumeration's name, a dot and the member's name.
QString debugName(InvoiceType type);
QString debugName(InvoiceStatus status);
QString debugName(DiscountType type);
QString debugName(InvoicePaymentKind kind);

// So test failures name the member.
void PrintTo(InvoiceType type, std::ostream* out);
void PrintTo(InvoiceStatus status, std::ostream* out);
void PrintTo(DiscountType type, std::ostream* out);
void PrintTo(InvoicePaymentKind kind, std::ostream* out);

} // namespace orvane
