#include "invoicing/models/invoice_enums.h"

#include "api/wire_enum.h"

#include <ostream>

namespace orvane {

template<> struct WireNames<InvoiceType>
{
    static constexpr const char* name = "InvoiceType";
    static constexpr InvoiceType fallback = InvoiceType::unknown;
    static constexpr auto table =
        wireTable<InvoiceType>({{InvoiceType::sales, "sales"},
                                {InvoiceType::purchase, "purchase"},
                                {InvoiceType::salesReturn, "sales_return", "salesReturn"},
                                {InvoiceType::purchaseReturn, "purchase_return", "purchaseReturn"},
                                {InvoiceType::unknown, "unknown"}});
};

template<> struct WireNames<InvoiceStatus>
{
    static constexpr const char* name = "InvoiceStatus";
    static constexpr InvoiceStatus fallback = InvoiceStatus::unknown;
    static constexpr auto table =
        wireTable<InvoiceStatus>({{InvoiceStatus::draft, "draft"},
                                  {InvoiceStatus::issued, "issued"},
                                  {InvoiceStatus::partiallyPaid, "partially_paid", "partiallyPaid"},
                                  {InvoiceStatus::paid, "paid"},
                                  {InvoiceStatus::cancelled, "cancelled"},
                                  {InvoiceStatus::unknown, "unknown"}});
};

template<> struct WireNames<DiscountType>
{
    static constexpr const char* name = "DiscountType";
    // Never read with a fallback: tryParseDiscountType gives nothing for an unknown text.
    static constexpr DiscountType fallback = DiscountType::amount;
    static constexpr auto table = wireTable<DiscountType>(
        {{DiscountType::amount, "amount"}, {DiscountType::percent, "percent"}});
};

template<> struct WireNames<InvoicePaymentKind>
{
    static constexpr const char* name = "InvoicePaymentKind";
    static constexpr InvoicePaymentKind fallback = InvoicePaymentKind::payment;
    static constexpr auto table =
        wireTable<InvoicePaymentKind>({{InvoicePaymentKind::payment, "payment"},
                                       {InvoicePaymentKind::credit, "credit"},
                                       {InvoicePaymentKind::cheque, "cheque"}});
};

template struct Wire<InvoiceType>;
template struct Wire<InvoiceStatus>;
template struct Wire<DiscountType>;
template struct Wire<InvoicePaymentKind>;

std::optional<DiscountType> tryParseDiscountType(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    return Wire<DiscountType>::find(*value);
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

bool invoiceMoneyFlowsOut(InvoiceType type)
{
    return type == InvoiceType::purchase || type == InvoiceType::salesReturn;
}

} // namespace orvane
