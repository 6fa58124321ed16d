/*
 * Holds the out-of-line helpers for the invoice enumerations: a discount reader without fallback,
 * and two choices made by invoice type.
 */
#include "invoicing/models/invoice_enums.h"

#include "api/wire_enum.h"

#include <ostream>

namespace orvane {

std::optional<DiscountType> tryParseDiscountType(const std::optional<QString>& value)
{
    // Absent and unknown texts both end as nothing.
    if (!value)
        return std::nullopt;
    return findWire<DiscountType>(*value);
}

QString partyLabel(InvoiceType type)
{
    // Without a default label, compilers can warn when a new type is not handled.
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
    // An unknown type counts as money coming in.
    return type == InvoiceType::purchase || type == InvoiceType::salesReturn;
}

} // namespace orvane
