#pragma once

// The product list's rows, painted: a flat card per product with its name, the code and type
// beneath (and the inactive pill), the sale price in the business's unit with the stock badge
// under it, and the edit and more buttons at the end. Only the rows in view are painted. On
// expanded windows a row of aligned columns instead: the name (and the inactive pill), the code,
// the type, the price, the stock badge and the two buttons.

#include "catalog/models/product.h"
#include "widgets/records_row_delegate.h"

namespace orvane {

class ProductRowDelegate : public RecordsRowDelegate<Product>
{
public:
    // The row's texts besides kSubtitleRole, for tests and screen readers.
    static constexpr int kStockBadgeTextRole = kFirstOwnRole;
    static constexpr int kStockBadgeColorRole = kFirstOwnRole + 1;
    static constexpr int kPriceRole = kFirstOwnRole + 2;

    static inline const QString kActionsButton = QStringLiteral("actions");

    // "کالا", "خدمت" or "نامشخص".
    static QString typeLabel(ProductType type);
    // The model of the list's rows, keyed "product-row-<id>".
    static Model* makeModel(QObject* parent);

    // The delegate that paints the rows of `rows`.
    static ProductRowDelegate* make(const Model& rows, QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane
