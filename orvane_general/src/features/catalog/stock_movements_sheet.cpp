#include "features/catalog/stock_movements_sheet.h"

#include "api/connection_status.h"
#include "catalog/catalog_exception.h"
#include "catalog/product_repository.h"
#include "catalog/stock_text.h"
#include "formatting/jalali_format.h"
#include "formatting/quantity_format.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "providers/catalog_providers.h"
#include "providers/formatting_providers.h"
#include "widgets/layout_clearing.h"
#include "widgets/progress_spinner.h"
#include "widgets/soft_card.h"
#include "widgets/success_color.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

QString stockMovementSubtitle(const StockMovement& movement, const MoneyFormatter& money)
{
    QStringList parts{formatJalaliDate(movement.date)};
    if (movement.note && !movement.note->isEmpty())
        parts << *movement.note;
    if (movement.value != 0) {
        const qint64 magnitude = movement.value < 0 ? -movement.value : movement.value;
        parts << money.format(magnitude) + u' ' + currencyUnitLabel(money.unit());
    }
    return parts.join(QStringLiteral(" · "));
}

QString signedStockQuantity(double quantity)
{
    return (quantity > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
           formatQuantity(std::fabs(quantity));
}

QString StockMovementsSheet::cardKey(qint64 movementId)
{
    return QStringLiteral("stock-movement-%1").arg(movementId);
}

StockMovementsSheet::StockMovementsSheet(ProviderContainer& container, Product product,
                                         QWidget* parent)
    : QWidget(parent), m_container(container), m_product(std::move(product)),
      m_money(container.read(moneyFormatterProvider))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("گردش موجودی «") + m_product.name + u'»', content);
    title->setObjectName(kTitleKey);
    title->setWordWrap(true);
    title->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
    column->addWidget(title);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    column->addLayout(m_cards);
    m_footer = new QWidget(content);
    m_footerLayout = new QVBoxLayout(m_footer);
    m_footerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_footer);
    column->addStretch(1);
    scroll->setWidget(content);

    render();
    load();
}

void StockMovementsSheet::load()
{
    m_loading = true;
    m_error.reset();
    render();
    runDetached(loadPage(m_pagesLoaded + 1));
}

QCoro::Task<> StockMovementsSheet::loadPage(int page)
{
    try {
        auto request =
            m_container.read(productRepositoryProvider)->listStockMovements(m_product.id, page);
        StockMovementPage loaded = co_await guarded(this, std::move(request));
        ++m_pagesLoaded;
        for (StockMovement& movement : loaded.data) {
            QWidget* added = card(movement);
            m_cards->addWidget(added);
            added->show();
            m_movements.push_back(std::move(movement));
        }
        m_hasMore = loaded.hasMore;
    } catch (const CatalogException& failed) {
        m_error = failed.message();
    } catch (...) {
        m_error = genericFallbackText();
    }
    m_loading = false;
    render();
}

QWidget* StockMovementsSheet::card(const StockMovement& movement)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* type = new QLabel(stockMovementTypeLabel(movement.type), body);
    type->setFont(theme.font(TextRole::titleSmall));
    texts->addWidget(type);
    auto* subtitle = new QLabel(stockMovementSubtitle(movement, m_money), body);
    subtitle->setObjectName(QStringLiteral("stock-movement-subtitle"));
    subtitle->setWordWrap(true);
    subtitle->setProperty("orvaneTone", QStringLiteral("variant"));
    subtitle->setFont(theme.font(TextRole::bodySmall));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    auto* quantity = new QLabel(signedStockQuantity(movement.quantity), body);
    quantity->setObjectName(QStringLiteral("stock-movement-quantity"));
    // The sign stays before the digits whatever the page's direction.
    quantity->setLayoutDirection(Qt::LeftToRight);
    quantity->setTextFormat(Qt::PlainText);
    QFont strong = theme.font(TextRole::titleMedium);
    strong.setWeight(QFont::Bold);
    quantity->setFont(strong);
    const QColor ink = movement.quantity > 0 ? successColor(theme) : theme.scheme.error;
    quantity->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    quantity->setProperty("orvaneInk", ink);
    quantity->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    figures->addWidget(quantity, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    auto* remaining = new QLabel(QStringLiteral("مانده: ") +
                                     formatQuantity(movement.quantityAfter) + u' ' + m_product.unit,
                                 body);
    remaining->setProperty("orvaneTone", QStringLiteral("variant"));
    remaining->setFont(theme.font(TextRole::labelSmall));
    figures->addWidget(remaining, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    row->addLayout(figures);

    auto* card = new SoftCard(body);
    card->setObjectName(cardKey(movement.id));
    card->setPadding(QMargins(14, 10, 14, 10));
    return card;
}

void StockMovementsSheet::render()
{
    clearLayout(m_footerLayout);
    if (m_movements.empty() && !m_loading && !m_error) {
        auto* empty = new QLabel(kEmptyText, m_footer);
        empty->setObjectName(kEmptyKey);
        empty->setAlignment(Qt::AlignCenter);
        empty->setProperty("orvaneTone", QStringLiteral("variant"));
        empty->setContentsMargins(0, 24, 0, 24);
        m_footerLayout->addWidget(empty);
        empty->show();
        return;
    }
    if (m_error) {
        auto* retry = new QPushButton(*m_error + QStringLiteral(" — تلاش دوباره"), m_footer);
        retry->setObjectName(kRetryKey);
        retry->setProperty("orvaneVariant", QStringLiteral("text"));
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        m_footerLayout->addWidget(retry, 0, Qt::AlignHCenter);
        retry->show();
    } else if (m_loading) {
        auto* spinner = new ProgressSpinner(28, m_footer);
        spinner->setObjectName(kLoadingKey);
        m_footerLayout->addWidget(spinner, 0, Qt::AlignHCenter);
        spinner->show();
    } else if (m_hasMore) {
        auto* more = new QPushButton(QStringLiteral("نمایش بیشتر"), m_footer);
        more->setObjectName(kMoreKey);
        more->setProperty("orvaneVariant", QStringLiteral("text"));
        connect(more, &QPushButton::clicked, this, [this] { load(); });
        m_footerLayout->addWidget(more, 0, Qt::AlignHCenter);
        more->show();
    }
}

QCoro::Task<> showStockMovementsSheet(QWidget* anchor, ProviderContainer& container,
                                      Product product)
{
    ProviderContainer* scope = &container;
    SheetOptions options;
    options.maxWidth = StockMovementsSheet::kMaxWidth;
    options.heightFactor = 0.7;
    co_await showSheet<bool>(
        anchor,
        [scope, product = std::move(product)](ModalCloser<bool>) -> QWidget* {
            return new StockMovementsSheet(*scope, product);
        },
        options);
}

} // namespace orvane
