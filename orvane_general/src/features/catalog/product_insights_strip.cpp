#include "features/catalog/product_insights_strip.h"

#include "app/theme_application.h"
#include "onboarding/user_preferences_controller.h"
#include "providers/formatting_providers.h"
#include "providers/onboarding_providers.h"
#include "widgets/material_icons.h"
#include "widgets/soft_card.h"
#include "widgets/stock_warning_color.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

ProductInsightsStrip::ProductInsightsStrip(ProviderContainer& container,
                                           std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), m_container(container), m_onOpen(std::move(onOpen))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preferences = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& next) {
            const bool permitted = canSeeProductInsightsIn(next);
            if (permitted == m_permitted)
                return;
            m_permitted = permitted;
            render();
        });
    m_permitted = canSeeProductInsightsIn(m_container.read(userPreferencesControllerProvider));
    render();
}

void ProductInsightsStrip::setFigures(std::optional<ProductInsightsFigures> figures)
{
    if (figures == m_figures)
        return;
    m_figures = figures;
    render();
}

void ProductInsightsStrip::render()
{
    if (m_card) {
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
    }
    setVisible(m_permitted && m_figures.has_value());
    if (!m_permitted || !m_figures)
        return;

    const OrvaneTheme& theme = currentOrvaneTheme();
    const ProductInsightsStripTexts texts =
        productInsightsStripTexts(*m_figures, m_container.read(moneyFormatterProvider));
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(body);
    icon->setPixmap(materialIcon(QStringLiteral("insights"), theme.scheme.primary, 22).pixmap(22));
    row->addWidget(icon);
    const auto text = [&](const QString& value, const QString& key, const QColor& ink, bool bold) {
        auto* label = new QLabel(value, body);
        label->setObjectName(key);
        QFont font = theme.font(TextRole::bodyMedium);
        if (bold)
            font.setWeight(QFont::DemiBold);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
        row->addWidget(label);
    };
    text(texts.products, kProductsKey, theme.scheme.onSurface, true);
    if (texts.capital)
        text(*texts.capital, kCapitalKey, theme.scheme.onSurfaceVariant, false);
    if (texts.attention)
        text(*texts.attention, kAttentionKey, stockWarningColor(theme), true);
    row->addStretch(1);
    text(QStringLiteral("آمار"), QStringLiteral("product-insights-strip-more"),
         theme.scheme.primary, true);
    auto* chevron = new QLabel(body);
    chevron->setPixmap(
        materialIcon(QStringLiteral("chevron_right"), theme.scheme.primary, 18).pixmap(18));
    row->addWidget(chevron);

    m_card = new SoftCard(body, this);
    m_card->setObjectName(kKey);
    m_card->setPadding(QMargins(14, 10, 14, 10));
    m_card->setAccessibleName(texts.products);
    m_card->setOnTap([this] {
        if (m_onOpen)
            m_onOpen();
    });
    layout()->addWidget(m_card);
    m_card->show();
}

void ProductInsightsStrip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_card)
        render();
}

} // namespace orvane
