#include "invoicing/models/invoice_enums.h"

#include <array>
#include <ostream>
#include <utility>

namespace orvane {

namespace {

struct InvoiceEnumName
{
    const char* wire;
    const char* member;
};

// Indexed by the enumerators' values, in declaration order.
constexpr std::array<InvoiceEnumName, 5> kInvoiceTypeNames{{{"sales", "sales"},
                                                            {"purchase", "purchase"},
                                                            {"sales_return", "salesReturn"},
                                                            {"purchase_return", "purchaseReturn"},
                                                            {"unknown", "unknown"}}};
constexpr std::array<InvoiceEnumName, 6> kInvoiceStatusNames{{{"draft", "draft"},
                                                              {"issued", "issued"},
                                                              {"partially_paid", "partiallyPaid"},
                                                              {"paid", "paid"},
                                                              {"cancelled", "cancelled"},
                                                              {"unknown", "unknown"}}};
constexpr std::array<InvoiceEnumName, 2> kDiscountTypeNames{
    {{"amount", "amount"}, {"percent", "percent"}}};
constexpr std::array<InvoiceEnumName, 3> kPaymentKindNames{
    {{"payment", "payment"}, {"credit", "credit"}, {"cheque", "cheque"}}};

template<typename Enum, std::size_t N>
std::optional<Enum> invoiceEnumFromWire(const std::array<InvoiceEnumName, N>& names,
                                        const QString& value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (value == QLatin1String(names[i].wire))
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

template<typename Enum, std::size_t N>
const InvoiceEnumName& invoiceEnumName(const std::array<InvoiceEnumName, N>& names, Enum member)
{
    return names.at(static_cast<std::size_t>(member));
}

template<typename Enum, std::size_t N>
QString invoiceEnumDebugName(const char* enumeration, const std::array<InvoiceEnumName, N>& names,
                             Enum member)
{
    return QLatin1String(enumeration) + QLatin1Char('.') +
           QLatin1String(invoiceEnumName(names, member).member);
}

} // namespace

InvoiceType invoiceTypeFromValue(const QString& value)
{
    return invoiceEnumFromWire<InvoiceType>(kInvoiceTypeNames, value)
        .value_or(InvoiceType::unknown);
}

InvoiceStatus invoiceStatusFromValue(const QString& value)
{
    return invoiceEnumFromWire<InvoiceStatus>(kInvoiceStatusNames, value)
        .value_or(InvoiceStatus::unknown);
}

InvoicePaymentKind invoicePaymentKindFromValue(const QString& value)
{
    return invoiceEnumFromWire<InvoicePaymentKind>(kPaymentKindNames, value)
        .value_or(InvoicePaymentKind::payment);
}

std::optional<DiscountType> tryParseDiscountType(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    return invoiceEnumFromWire<DiscountType>(kDiscountTypeNames, *value);
}

QString toWire(InvoiceType type)
{
    return QLatin1String(invoiceEnumName(kInvoiceTypeNames, type).wire);
}

QString toWire(InvoiceStatus status)
{
    return QLatin1String(invoiceEnumName(kInvoiceStatusNames, status).wire);
}

QString toWire(DiscountType type)
{
    return QLatin1String(invoiceEnumName(kDiscountTypeNames, type).wire);
}

QString toWire(InvoicePaymentKind kind)
{
    return QLatin1String(invoiceEnumName(kPaymentKindNames, kind).wire);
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
    return invoiceEnumDebugName("InvoiceType", kInvoiceTypeNames, type);
}

QString debugName(InvoiceStatus status)
{
    return invoiceEnumDebugName("InvoiceStatus", kInvoiceStatusNames, status);
}

QString debugName(DiscountType type)
{
    return invoiceEnumDebugName("DiscountType", kDiscountTypeNames, type);
}

QString debugName(InvoicePaymentKind kind)
{
    return invoiceEnumDebugName("InvoicePaymentKind", kPaymentKindNames, kind);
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

} // namespace orvane
