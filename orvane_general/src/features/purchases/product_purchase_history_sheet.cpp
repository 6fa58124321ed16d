#include "features/purchases/product_purchase_history_sheet.h"

#include "api/connection_status.h"
#include "catalog/catalog_exception.h"
#include "catalog/product_repository.h"
#include "formatting/jalali_format.h"
#include "invoicing/invoice_labels.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "providers/catalog_providers.h"
#include "providers/formatting_providers.h"
#include "widgets/layout_clearing.h"
#include "widgets/progress_spinner.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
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
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(kListKey);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("سابقه خرید «") + m_product.name + u'»', content);
    title->setObjectName(kTitleKey);
    title->setWordWrap(true);
    title->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
    column->addWidget(title);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    column->addLayout(m_cards);
    m_footer = new QVBoxLayout;
    column->addLayout(m_footer);
    column->addStretch(1);
    scroll->setWidget(content);

    // The amounts follow a change of the business's currency unit.
    m_money = m_container.listen(moneyFormatterProvider, [this](const auto&, const auto&) {
        clearLayout(m_cards);
        renderRows(0);
    });
    renderFooter();
    loadMore();
}

void ProductPurchaseHistorySheet::loadMore()
{
    m_loading = true;
    m_error.reset();
    renderFooter();
    runDetached(load(m_page + 1));
}

QCoro::Task<> ProductPurchaseHistorySheet::load(int page)
{
    try {
        auto request =
            m_container.read(productRepositoryProvider)->listPurchases(m_product.id, page);
        ProductPurchasePage loaded = co_await guarded(this, std::move(request));
        m_page = page;
        const size_t from = m_rows.size();
        for (ProductPurchase& purchase : loaded.data)
            m_rows.push_back(std::move(purchase));
        m_hasMore = loaded.hasMore;
        renderRows(from);
    } catch (const CatalogException& failed) {
        m_error = failed.message();
    } catch (...) {
        // Nobody awaits this task: any other failure is shown the same way.
        m_error = genericFallbackText();
    }
    m_loading = false;
    renderFooter();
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

void ProductPurchaseHistorySheet::renderRows(size_t from)
{
    for (size_t index = from; index < m_rows.size(); ++index) {
        QWidget* added = card(m_rows[index]);
        m_cards->addWidget(added);
        added->show();
    }
}

void ProductPurchaseHistorySheet::renderFooter()
{
    clearLayout(m_footer);
    QWidget* shown = nullptr;
    if (m_rows.empty() && !m_loading && !m_error) {
        auto* empty = new QLabel(kEmptyText);
        empty->setObjectName(kEmptyKey);
        empty->setAlignment(Qt::AlignCenter);
        empty->setProperty("orvaneTone", QStringLiteral("variant"));
        empty->setContentsMargins(0, 24, 0, 24);
        shown = empty;
    } else if (m_error) {
        auto* retry = new QPushButton(*m_error + QStringLiteral(" — تلاش دوباره"));
        retry->setObjectName(kRetryKey);
        retry->setProperty("orvaneVariant", QStringLiteral("text"));
        connect(retry, &QPushButton::clicked, this, [this] { loadMore(); });
        shown = retry;
    } else if (m_loading) {
        auto* spinner = new ProgressSpinner(28);
        spinner->setObjectName(kLoadingKey);
        shown = spinner;
    } else if (m_hasMore) {
        auto* more = new QPushButton(QStringLiteral("نمایش بیشتر"));
        more->setObjectName(kMoreKey);
        more->setProperty("orvaneVariant", QStringLiteral("text"));
        connect(more, &QPushButton::clicked, this, [this] { loadMore(); });
        shown = more;
    }
    if (shown) {
        m_footer->addWidget(shown, 0, Qt::AlignHCenter);
        shown->show();
    }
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
