/*
 * Lists the past purchases of one product as rows that open their invoice. The sheet holds little
 * itself: the controller for the product's id has the pages and their state, SheetRecords follows
 * it and shows the rows, and face turns each purchase into text and amounts. The constructor ties
 * these together, and showProductPurchaseHistory puts the sheet on screen. The formatter is read
 * anew for each face, so a change of currency unit needs only a repaint, not a reload.
 */
#include "features/purchases/product_purchase_history_sheet.h"

#include "catalog/catalog_providers.h"
#include "catalog/product_history_controllers.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "formatting/money_format.h"
#include "invoicing/invoice_labels.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/kit/paged_sheet.h"
#include "widgets/kit/sheet_rows.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QVBoxLayout>

#include <cmath>

namespace orvane {

QString purchaseQuantityText(double quantity)
{
    const double rounded = std::round(quantity * 10'000) / 10'000;
    if (rounded == std::floor(rounded))
        return QString::number(qint64(rounded));
    return QString::number(rounded, 'g', 15);
}

// Joins the date, the invoice number and the quantity. A missing or empty number is left out
// together with its label and separator, which leaves two parts.
QString purchaseSubtitle(const ProductPurchase& purchase)
{
    QStringList parts{formatJalali(purchase.date.date())};
    if (purchase.number && !purchase.number->isEmpty())
        parts << QStringLiteral("فاکتور ") + *purchase.number;
    parts << QStringLiteral("تعداد ") + purchaseQuantityText(purchase.quantity);
    return parts.join(QStringLiteral(" · "));
}

QString ProductPurchaseHistorySheet::rowKey(qint64 invoiceId)
{
    return QStringLiteral("purchase-history-%1").arg(invoiceId);
}

ProductPurchaseHistorySheet::ProductPurchaseHistorySheet(ProviderContainer& container,
                                                         Product product, QWidget* parent)
    : QWidget(parent), m_container(container), m_product(std::move(product))
{
    setObjectName(QStringLiteral("product-purchase-history-sheet"));
    setLayoutDirection(Qt::RightToLeft);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_rows = new SheetRecords<ProductPurchase>(
        {.list = kListKey,
         .title = kTitleKey,
         .loading = kLoadingKey,
         .empty = kEmptyKey,
         .retry = kRetryKey,
         .more = kMoreKey},
        QStringLiteral("سابقه خرید «") + m_product.name + u'»', kEmptyText,
        [](const ProductPurchase& purchase) { return rowKey(purchase.invoiceId); },
        [this](const ProductPurchase& purchase) { return face(purchase); }, this);
    outer->addWidget(m_rows);
    // The row number is turned into a purchase at the click, so it refers to the items held at
    // that moment.
    m_rows->setOpen([this](int row) {
        runDetached(
            m_container.read(routerProvider)
                ->push(invoiceDetailRouteOf(m_rows->item(row).invoiceId, InvoiceType::purchase)));
    });

    // Comes after the rows are built, since follow is called on them. The notifier is kept for
    // rows() and pagesLoaded(), which read its state directly.
    const auto& entry = productPurchasesControllerProvider(m_product.id);
    m_controller = &m_container.read(entry.notifier());
    m_state = m_rows->follow(m_container, entry);
    // The amounts follow a change of the business's currency unit.
    m_money = m_container.listen(moneyFormatterProvider,
                                 [this](const auto&, const auto&) { m_rows->repaintRows(); });
}

// Gives an empty list in any state other than loaded, so callers cannot tell a product without
// purchases from one still loading by this alone.
PagedItems<ProductPurchase> ProductPurchaseHistorySheet::rows() const
{
    const auto* loaded = std::get_if<ProductHistoryLoaded<ProductPurchase>>(&m_controller->state());
    return loaded ? loaded->items : PagedItems<ProductPurchase>{};
}

bool ProductPurchaseHistorySheet::isLoading() const
{
    return m_rows->isLoading();
}

// The controller's page number counts only once its state is loaded; before that the answer is 0.
int ProductPurchaseHistorySheet::pagesLoaded() const
{
    const bool loaded =
        std::holds_alternative<ProductHistoryLoaded<ProductPurchase>>(m_controller->state());
    return loaded ? m_controller->page() : 0;
}

SheetRowFace ProductPurchaseHistorySheet::face(const ProductPurchase& purchase) const
{
    const MoneyFormatter money = m_container.read(moneyFormatterProvider);
    const QString unit = currencyUnitLabel(money.unit());
    // The prices are what the row is read for: in the page's ink, not the muted one of notes.
    const QColor ink = currentOrvaneTheme().scheme.onSurface;
    SheetRowFace face{.title = purchase.supplierName,
                      .subtitle = purchaseSubtitle(purchase),
                      .figures = {{.text = money.format(purchase.unitPrice) + u' ' + unit,
                                   .role = TextRole::titleSmall,
                                   .ink = ink}}};
    // The landed cost gets a second line only when it is known and differs from the price: a price
    // of 100 with a landed cost of 112 shows both, with a landed cost of 100 just the price.
    if (purchase.landedUnitCost && *purchase.landedUnitCost != purchase.unitPrice)
        face.figures.push_back({.text = QStringLiteral("بهای تمام‌شده: ") +
                                        money.format(*purchase.landedUnitCost) + u' ' + unit,
                                .role = TextRole::bodySmall,
                                .ink = ink});
    return face;
}

QCoro::Task<> showProductPurchaseHistory(QWidget* anchor, ProviderContainer& container,
                                         Product product)
{
    // The builder captures a pointer to the container, which must outlive the sheet, and its own
    // copy of the product, so it does not depend on the caller's.
    ProviderContainer* scope = &container;
    co_await showPagedSheet(anchor, ProductPurchaseHistorySheet::kMaxWidth,
                            [scope, product = std::move(product)]() -> QWidget* {
                                return new ProductPurchaseHistorySheet(*scope, product);
                            });
}

} // namespace orvane
