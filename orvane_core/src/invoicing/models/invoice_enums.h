#pragma once

#include "api/wire_enum.h"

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

// The wire tables, read by toWire, fromWire, findWire, debugName ("InvoiceStatus.partiallyPaid")
// and the stream operator.
template<> struct WireNames<InvoiceType>
{
    static constexpr auto wire =
        wireEnum<InvoiceType>("InvoiceType", InvoiceType::unknown,
                              {{InvoiceType::sales, "sales"},
                               {InvoiceType::purchase, "purchase"},
                               {InvoiceType::salesReturn, "sales_return", "salesReturn"},
                               {InvoiceType::purchaseReturn, "purchase_return", "purchaseReturn"},
                               {InvoiceType::unknown, "unknown"}});
};

template<> struct WireNames<InvoiceStatus>
{
    static constexpr auto wire =
        wireEnum<InvoiceStatus>("InvoiceStatus", InvoiceStatus::unknown,
                                {{InvoiceStatus::draft, "draft"},
                                 {InvoiceStatus::issued, "issued"},
                                 {InvoiceStatus::partiallyPaid, "partially_paid", "partiallyPaid"},
                                 {InvoiceStatus::paid, "paid"},
                                 {InvoiceStatus::cancelled, "cancelled"},
                                 {InvoiceStatus::unknown, "unknown"}});
};

template<> struct WireNames<DiscountType>
{
    // Never read with a fallback: tryParseDiscountType gives nothing for an unknown text.
    static constexpr auto wire = wireEnum<DiscountType>(
        "DiscountType", DiscountType::amount,
        {{DiscountType::amount, "amount"}, {DiscountType::percent, "percent"}});
};

template<> struct WireNames<InvoicePaymentKind>
{
    static constexpr auto wire =
        wireEnum<InvoicePaymentKind>("InvoicePaymentKind", InvoicePaymentKind::payment,
                                     {{InvoicePaymentKind::payment, "payment"},
                                      {InvoicePaymentKind::credit, "credit"},
                                      {InvoicePaymentKind::cheque, "cheque"}});
};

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
