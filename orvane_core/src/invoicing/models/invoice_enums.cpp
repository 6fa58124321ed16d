#include "invoicing/models/invoice_enums.h"

#include "api/wire_enum.h"

#include <ostream>

namespace orvane {

constexpr auto kInvoiceTypeWire =
    wireTable<InvoiceType>({{InvoiceType::sales, "sales"},
                            {InvoiceType::purchase, "purchase"},
                            {InvoiceType::salesReturn, "sales_return", "salesReturn"},
                            {InvoiceType::purchaseReturn, "purchase_return", "purchaseReturn"},
                            {InvoiceType::unknown, "unknown"}});
constexpr auto kInvoiceStatusWire =
    wireTable<InvoiceStatus>({{InvoiceStatus::draft, "draft"},
                              {InvoiceStatus::issued, "issued"},
                              {InvoiceStatus::partiallyPaid, "partially_paid", "partiallyPaid"},
                              {InvoiceStatus::paid, "paid"},
                              {InvoiceStatus::cancelled, "cancelled"},
                              {InvoiceStatus::unknown, "unknown"}});
constexpr auto kDiscountTypeWire =
    wireTable<DiscountType>({{DiscountType::amount, "amount"}, {DiscountType::percent, "percent"}});
constexpr auto kPaymentKindWire =
    wireTable<InvoicePaymentKind>({{InvoicePaymentKind::payment, "payment"},
                                   {InvoicePaymentKind::credit, "credit"},
                                   {InvoicePaymentKind::cheque, "cheque"}});

InvoiceType invoiceTypeFromValue(const QString& value)
{
    return kInvoiceTypeWire.read(value, InvoiceType::unknown);
}

InvoiceStatus invoiceStatusFromValue(const QString& value)
{
    return kInvoiceStatusWire.read(value, InvoiceStatus::unknown);
}

InvoicePaymentKind invoicePaymentKindFromValue(const QString& value)
{
    return kPaymentKindWire.read(value, InvoicePaymentKind::payment);
}

std::optional<DiscountType> tryParseDiscountType(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    return kDiscountTypeWire.find(*value);
}

QString toWire(InvoiceType type)
{
    return kInvoiceTypeWire.write(type);
}

QString toWire(InvoiceStatus status)
{
    return kInvoiceStatusWire.write(status);
}

QString toWire(DiscountType type)
{
    return kDiscountTypeWire.write(type);
}

QString toWire(InvoicePaymentKind kind)
{
    return kPaymentKindWire.write(kind);
}

QString partyLabel(InvoiceType type)
{
    switch (type) {
    case InvoiceType::purchase:
    case InvoiceType::purchaseReturn:
        return QStringLiteral("تأمین‌کننده");
    case InvoiceType::sales:
    case InvoiceType::salesReturn:
    case InvoiceType::unknown:
        break;
    }
    return QStringLiteral("مشتری");
}

QString debugName(InvoiceType type)
{
    return kInvoiceTypeWire.debugName("InvoiceType", type);
}

QString debugName(InvoiceStatus status)
{
    return kInvoiceStatusWire.debugName("InvoiceStatus", status);
}

QString debugName(DiscountType type)
{
    return kDiscountTypeWire.debugName("DiscountType", type);
}

QString debugName(InvoicePaymentKind kind)
{
    return kPaymentKindWire.debugName("InvoicePaymentKind", kind);
}

void PrintTo(InvoiceType type, std::ostream* out)
{
    *out << debugName(type).toStdString();
}

void PrintTo(InvoiceStatus status, std::ostream* out)
{
    *out << debugName(status).toStdString();
}

void PrintTo(DiscountType type, std::ostream* out)
{
    *out << debugName(type).toStdString();
}

void PrintTo(InvoicePaymentKind kind, std::ostream* out)
{
    *out << debugName(kind).toStdString();
}

bool invoiceMoneyFlowsOut(InvoiceType type)
{
    return type == InvoiceType::purchase || type == InvoiceType::salesReturn;
}

} // namespace orvane
