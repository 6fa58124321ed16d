/*
 * Builds the stock wording for display: a quantity with its unit, and a label for each kind of
 * stock movement. The two functions are independent and keep no state.
 */
#include "catalog/stock_text.h"

#include "formatting/quantity_format.h"

namespace orvane {

QString stockText(const QString& unit, double quantity)
{
    return formatQuantity(quantity) + u' ' + unit;
}

QString stockMovementTypeLabel(StockMovementType type)
{
    // Each reversal has a label of its own, so undoing a sale is not mistaken for a customer's
    // return.
    switch (type) {
    case StockMovementType::opening:
        return QStringLiteral("موجودی اول دوره");
    case StockMovementType::adjustment:
        return QStringLiteral("تعدیل موجودی");
    case StockMovementType::sale:
        return QStringLiteral("فروش");
    case StockMovementType::saleReversal:
        return QStringLiteral("برگشت فروش (ویرایش فاکتور)");
    case StockMovementType::purchase:
        return QStringLiteral("خرید");
    case StockMovementType::purchaseReversal:
        return QStringLiteral("بازگشت خرید (ویرایش یا ابطال فاکتور)");
    case StockMovementType::purchaseReturn:
        return QStringLiteral("برگشت از خرید");
    case StockMovementType::purchaseReturnReversal:
        return QStringLiteral("بازگشت برگشت از خرید (ویرایش یا ابطال)");
    case StockMovementType::salesReturn:
        return QStringLiteral("برگشت از فروش");
    case StockMovementType::salesReturnReversal:
        return QStringLiteral("بازگشت برگشت از فروش (ویرایش یا ابطال)");
    // Leaves the switch for the shared fallback, so a movement of a type not known here still gets
    // a visible label rather than an empty one.
    case StockMovementType::unknown:
        break;
    }
    return QStringLiteral("نامشخص");
}

} // namespace orvane
