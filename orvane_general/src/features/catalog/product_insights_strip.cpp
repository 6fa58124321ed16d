/*
 * Keeps one card in step with the user's permission, the stock snapshot and the money format. The
 * preferences listener feeds setPermitted(), which opens or cancels the snapshot subscription; the
 * snapshot listener turns each state into plain figures for setFigures(), and only a real change
 * there reaches render(). render() drops the old card and builds a new one from m_permitted and
 * m_figures, so both must be set before it runs. A new money format or palette calls render()
 * directly, as the figures themselves stay the same.
 */
#include "features/catalog/product_insights_strip.h"

#include "dashboard/dashboard_providers.h"
#include "dashboard/models/product_insights.h"
#include "formatting/formatting_providers.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {
namespace {

} // namespace

ProductInsightsStrip::ProductInsightsStrip(ProviderContainer& container,
                                           std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), m_container(container), m_onOpen(std::move(onOpen))
{
    // The layout has to exist first: setPermitted() below can already reach render(), which puts
    // its card into layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preferences = m_container.listen(userPreferencesControllerProvider,
                                       [this](const auto&, const UserPreferencesState& next) {
                                           setPermitted(canSeeProductInsightsIn(next));
                                       });
    setPermitted(canSeeProductInsightsIn(m_container.read(userPreferencesControllerProvider)));
    // The capital is written in the business's display unit.
    m_money = m_container.listen(moneyFormatterProvider,
                                 [this](const auto&, const MoneyFormatter&) { render(); });
    // Needed even after setPermitted(): without permission, or before a first snapshot, the
    // figures stay empty, setFigures() sees no change and returns, and only this call hides the
    // strip.
    render();
    // The colours are fixed into pixmaps and style sheets when the card is built, so a new palette
    // needs a new card. Without a card there is nothing to recolour.
    onPaletteChange(this, [this] {
        if (m_card)
            render();
    });
}

namespace {

// An empty result means that there is no reading to show, which hides the strip. A snapshot whose
// counts are all 0 still gives figures, and so a card.
std::optional<ProductInsightsFigures> figuresOf(const AsyncValue<ProductSnapshot>& snapshot)
{
    const ProductSnapshot* value = snapshot.valueOrNull();
    if (!value)
        return std::nullopt;
    ProductInsightsFigures figures;
    figures.goodsCount = value->goodsCount;
    figures.servicesCount = value->serviceCount;
    figures.lowStockCount = value->lowStockCount;
    figures.outOfStockCount = value->outOfStockCount;
    figures.costValue = value->costValue;
    figures.saleValue = value->saleValue;
    return figures;
}

} // namespace

void ProductInsightsStrip::setPermitted(bool permitted)
{
    // Equal flags alone are not enough to stop here: the subscription must match too. A first call
    // with false finds m_permitted false and nothing active, and returns; a first call with true
    // goes on and subscribes.
    if (permitted == m_permitted && (m_snapshot.isActive() == permitted))
        return;
    m_permitted = permitted;
    if (!permitted) {
        // Nothing watches the snapshot any more: it is dropped and read afresh next time.
        m_snapshot.cancel();
        // m_permitted is already false, so the render() set off by clearing the figures takes the
        // card away and makes no other.
        setFigures(std::nullopt);
        return;
    }
    m_snapshot = m_container.listen(productSnapshotProvider,
                                    [this](const auto&, const AsyncValue<ProductSnapshot>& next) {
                                        setFigures(figuresOf(next));
                                    });
    setFigures(figuresOf(m_container.read(productSnapshotProvider)));
}

void ProductInsightsStrip::setFigures(std::optional<ProductInsightsFigures> figures)
{
    // A snapshot read again with the same figures leaves the card as it is, instead of rebuilding
    // it under the user's pointer.
    if (figures == m_figures)
        return;
    m_figures = figures;
    render();
}

void ProductInsightsStrip::render()
{
    // Reading a stale unit makes it again and calls render() from its listener: read it before
    // this render lets go of the card, so the card that inner render makes is replaced here
    // instead of staying beside this one.
    const MoneyFormatter money = m_container.read(moneyFormatterProvider);
    if (m_card) {
        // deleteLater() leaves the old card alive until control is back in the event loop, so it
        // is hidden now to keep two cards from showing. The pointer is cleared because the early
        // return below may leave no new card, and the palette hook tests it.
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
    }
    setVisible(m_permitted && m_figures.has_value());
    if (!m_permitted || !m_figures)
        return;

    const OrvaneTheme& theme = currentOrvaneTheme();
    const ProductInsightsStripTexts figures = productInsightsStripTexts(*m_figures, money);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(body);
    icon->setPixmap(materialIcon(QStringLiteral("insights"), theme.scheme.primary, 22).pixmap(22));
    row->addWidget(icon, 0, Qt::AlignTop);
    // The figures wrap onto further lines on narrow windows.
    auto* texts = new QWidget(body);
    auto* flow = new FlowLayout(texts, 14, 7);
    flow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(texts, 1);
    const auto text = [&](const QString& value, const QString& key, const QColor& ink, bool bold) {
        auto* label = new QLabel(value, texts);
        label->setObjectName(key);
        QFont font = theme.font(TextRole::bodyMedium);
        if (bold)
            font.setWeight(QFont::DemiBold);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
        flow->addWidget(label);
        return label;
    };
    text(figures.products, kProductsKey, theme.scheme.onSurface, true);
    if (figures.capital)
        text(*figures.capital, kCapitalKey, theme.scheme.onSurfaceVariant, false);
    if (figures.attention)
        text(*figures.attention, kAttentionKey, stockWarningColor(theme), true);
    // Made by the same helper to get its font and colour, then taken out of the flow, where it
    // would wrap along with the figures.
    QLabel* more = text(QStringLiteral("آمار"), QStringLiteral("product-insights-strip-more"),
                        theme.scheme.primary, true);
    // The way on stays at the end edge of the first line.
    flow->removeWidget(more);
    more->setParent(body);
    row->addWidget(more, 0, Qt::AlignTop);
    auto* chevron = new QLabel(body);
    chevron->setPixmap(
        materialIcon(readingChevronName(layoutDirection()), theme.scheme.primary, 18).pixmap(18));
    row->addWidget(chevron, 0, Qt::AlignTop);

    m_card = new SoftCard(body, this);
    m_card->setObjectName(kKey);
    m_card->setPadding(QMargins(14, 10, 14, 10));
    m_card->setAccessibleName(figures.products);
    m_card->setOnTap([this] {
        // Calling an empty std::function throws, so a strip made without a handler ignores the
        // tap.
        if (m_onOpen)
            m_onOpen();
    });
    layout()->addWidget(m_card);
    // The strip may already be on screen when a render replaces its card, and a child added then
    // does not appear at once by itself.
    m_card->show();
}

} // namespace orvane
