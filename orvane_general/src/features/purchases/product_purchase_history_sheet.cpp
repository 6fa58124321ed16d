#include "features/purchases/product_purchase_history_sheet.h"

#include "catalog/catalog_providers.h"
#include "catalog/product_history_controllers.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "formatting/money_format.h"
#include "invoicing/invoice_labels.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "widgets/paged_sheet_body.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

namespace {

} // namespace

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
    m_state = m_container.listen(entry, [this](const auto&, const auto&) { render(); });
    m_controller = &m_container.read(entry.notifier());
    ProductPurchasesController* controller = m_controller;
    m_body->setLoads([controller] { return controller->load(); },
                     [controller](bool retry) { return controller->loadMore(retry); });
    // The amounts follow a change of the business's currency unit.
    m_money = m_container.listen(moneyFormatterProvider, [this](const auto&, const auto&) {
        m_body->clearCards();
        render();
    });
    render();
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
    auto* body = new QWidget;
    body->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* supplier = new QLabel(purchase.supplierName, body);
    supplier->setFont(theme.font(TextRole::titleSmall));
    texts->addWidget(supplier);
    auto* subtitle = new QLabel(purchaseSubtitle(purchase), body);
    subtitle->setObjectName(QStringLiteral("purchase-history-subtitle"));
    subtitle->setWordWrap(true);
    subtitle->setProperty("orvaneTone", QStringLiteral("variant"));
    subtitle->setFont(theme.font(TextRole::bodySmall));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    auto* price = new QLabel(money.format(purchase.unitPrice) + u' ' + unit, body);
    price->setObjectName(QStringLiteral("purchase-history-price"));
    price->setFont(theme.font(TextRole::titleSmall));
    figures->addWidget(price, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    if (purchase.landedUnitCost && *purchase.landedUnitCost != purchase.unitPrice) {
        auto* landed = new QLabel(QStringLiteral("بهای تمام‌شده: ") +
                                      money.format(*purchase.landedUnitCost) + u' ' + unit,
                                  body);
        landed->setObjectName(QStringLiteral("purchase-history-landed"));
        landed->setFont(theme.font(TextRole::bodySmall));
        figures->addWidget(landed, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    }
    row->addLayout(figures);
    auto* card = new SoftCard(body);
    card->setObjectName(rowKey(purchase.invoiceId));
    card->setPadding(QMargins(14, 10, 14, 10));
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
    SheetOptions options;
    options.maxWidth = ProductPurchaseHistorySheet::kMaxWidth;
    options.heightFactor = 0.7;
    co_await showSheet<bool>(
        anchor,
        [scope, product = std::move(product)](ModalCloser<bool>) -> QWidget* {
            return new ProductPurchaseHistorySheet(*scope, product);
        },
        options);
}

} // namespace orvane
