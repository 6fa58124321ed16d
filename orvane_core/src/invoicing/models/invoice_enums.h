#pragma once

#include "api/wire_names.h"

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

// Each has its wire table: toWire, fromWire, debugName ("InvoiceStatus.partiallyPaid") and the
// stream operator that names the member in test failures come from it.
template<> inline constexpr bool kWireEnum<InvoiceType> = true;
template<> inline constexpr bool kWireEnum<InvoiceStatus> = true;
template<> inline constexpr bool kWireEnum<DiscountType> = true;
template<> inline constexpr bool kWireEnum<InvoicePaymentKind> = true;
extern template struct Wire<InvoiceType>;
extern template struct Wire<InvoiceStatus>;
extern template struct Wire<DiscountType>;
extern template struct Wire<InvoicePaymentKind>;

// Wire strings compare exactly (case matters); a string that matches no member gives the
// fallback: unknown for types and statuses, payment for payment kinds. Never fail.
inline InvoiceType invoiceTypeFromValue(const QString& value)
{
    return fromWire<InvoiceType>(value);
}
inline InvoiceStatus invoiceStatusFromValue(const QString& value)
{
    return fromWire<InvoiceStatus>(value);
}
inline InvoicePaymentKind invoicePaymentKindFromValue(const QString& value)
{
    return fromWire<InvoicePaymentKind>(value);
}

// Money leaves the business on a purchase and a sales return; it comes in on the other two.
bool invoiceMoneyFlowsOut(InvoiceType type);
// The matching member, or nothing (also for a missing string).
std::optional<DiscountType> tryParseDiscountType(const std::optional<QString>& value);

// The word for the invoice's party: supplier for purchases and their returns, customer for
// every other type (unknown included).
QString partyLabel(InvoiceType type);

} // namespace orvane
