#pragma once

// Every issued purchase of one product, a page at a time: from whom, when, on which invoice, how
// many, at what unit price and, when side costs changed it, at what landed unit cost. A row opens
// its purchase invoice.

#include "api/paged_items.h"
#include "catalog/models/product.h"
#include "catalog/models/product_purchase.h"
#include "platform/providers/providers.h"
#include "widgets/kit/sheet_rows.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace orvane {

class ProductPurchasesController;

// The quantity rounded to four decimals, without a decimal point when whole: 1.23456 -> 1.2346.
QString purchaseQuantityText(double quantity);
// The date, "فاکتور " and the number when there is one, "تعداد " and the quantity, joined by " · ".
QString purchaseSubtitle(const ProductPurchase& purchase);

class ProductPurchaseHistorySheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 640;
    static inline const QString kListKey = QStringLiteral("product-purchase-history");
    static inline const QString kTitleKey = QStringLiteral("product-purchase-history-title");
    static inline const QString kEmptyKey = QStringLiteral("product-purchase-history-empty");
    static inline const QString kMoreKey = QStringLiteral("product-purchase-history-more");
    static inline const QString kRetryKey = QStringLiteral("product-purchase-history-retry");
    static inline const QString kLoadingKey = QStringLiteral("product-purchase-history-loading");
    static inline const QString kEmptyText = QStringLiteral("هنوز خریدی از این کالا ثبت نشده است.");
    // "purchase-history-<invoice id>".
    static QString rowKey(qint64 invoiceId);

    ProductPurchaseHistorySheet(ProviderContainer& container, Product product,
                                QWidget* parent = nullptr);

    PagedItems<ProductPurchase> rows() const;
    bool isLoading() const;
    // The last page shown, 0 before the first one.
    int pagesLoaded() const;

    // How a purchase's row reads: the supplier over the subtitle, the unit price over the landed
    // cost when that differs, in the business's unit.
    SheetRowFace face(const ProductPurchase& purchase) const;

private:
    ProviderContainer& m_container;
    Product m_product;
    SheetRecords<ProductPurchase>* m_rows = nullptr;
    ProductPurchasesController* m_controller = nullptr;
    Subscription m_state;
    Subscription m_money;
};

// Opens the sheet over the window of `anchor`; completes when it is closed.
QCoro::Task<> showProductPurchaseHistory(QWidget* anchor, ProviderContainer& container,
                                         Product product);

} // namespace orvane
