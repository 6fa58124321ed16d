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
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QLabel>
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
    m_body = new PagedSheetBody({.list = kListKey,
                                 .title = kTitleKey,
                                 .loading = kLoadingKey,
                                 .empty = kEmptyKey,
                                 .retry = kRetryKey,
                                 .more = kMoreKey},
                                QStringLiteral("سابقه خرید «") + m_product.name + u'»', kEmptyText,
                                this);
    outer->addWidget(m_body);

    const auto& entry = productPurchasesControllerProvider(m_product.id);
    m_controller = &m_container.read(entry.notifier());
    m_state = followPagedSheet(m_body, m_container, entry,
                               [this](const ProductPurchase& purchase) { return card(purchase); });
    // The amounts follow a change of the business's currency unit.
    m_money = m_container.listen(moneyFormatterProvider, [this](const auto&, const auto&) {
        m_body->clearCards();
        render();
    });
}

PagedItems<ProductPurchase> ProductPurchaseHistorySheet::rows() const
{
    const auto* loaded = std::get_if<ProductHistoryLoaded<ProductPurchase>>(&m_controller->state());
    return loaded ? loaded->items : PagedItems<ProductPurchase>{};
}

bool ProductPurchaseHistorySheet::isLoading() const
{
    return m_body->isLoading();
}

int ProductPurchaseHistorySheet::pagesLoaded() const
{
    const bool loaded =
        std::holds_alternative<ProductHistoryLoaded<ProductPurchase>>(m_controller->state());
    return loaded ? m_controller->page() : 0;
}

void ProductPurchaseHistorySheet::render()
{
    m_body->show(m_controller->state(),
                 [this](const ProductPurchase& purchase) { return card(purchase); });
}

QWidget* ProductPurchaseHistorySheet::card(const ProductPurchase& purchase)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const MoneyFormatter money = m_container.read(moneyFormatterProvider);
    const QString unit = currencyUnitLabel(money.unit());
    auto* price = new QLabel(money.format(purchase.unitPrice) + u' ' + unit);
    price->setObjectName(QStringLiteral("purchase-history-price"));
    price->setFont(theme.font(TextRole::titleSmall));
    std::vector<QLabel*> figures{price};
    if (purchase.landedUnitCost && *purchase.landedUnitCost != purchase.unitPrice) {
        auto* landed = new QLabel(QStringLiteral("بهای تمام‌شده: ") +
                                  money.format(*purchase.landedUnitCost) + u' ' + unit);
        landed->setObjectName(QStringLiteral("purchase-history-landed"));
        landed->setFont(theme.font(TextRole::bodySmall));
        figures.push_back(landed);
    }
    SoftCard* card = pagedSheetCard(rowKey(purchase.invoiceId), purchase.supplierName,
                                    purchaseSubtitle(purchase),
                                    QStringLiteral("purchase-history-subtitle"), figures);
    // The card answers the pointer as a whole.
    card->child()->setAttribute(Qt::WA_TransparentForMouseEvents);
    const qint64 invoiceId = purchase.invoiceId;
    card->setOnTap([this, invoiceId] {
        runDetached(m_container.read(routerProvider)
                        ->push(invoiceDetailRouteOf(invoiceId, InvoiceType::purchase)));
    });
    return card;
}

QCoro::Task<> showProductPurchaseHistory(QWidget* anchor, ProviderContainer& container,
                                         Product product)
{
    ProviderContainer* scope = &container;
    co_await showPagedSheet(anchor, ProductPurchaseHistorySheet::kMaxWidth,
                            [scope, product = std::move(product)]() -> QWidget* {
                                return new ProductPurchaseHistorySheet(*scope, product);
                            });
}

} // namespace orvane
