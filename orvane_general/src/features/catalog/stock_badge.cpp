/*
 * Turns a product's stock into a text and a colour and draws them as a tinted pill. refresh() asks
 * stockBadgeLook() for both, hides the widget when there is nothing to show, and otherwise gives
 * the text to the label and keeps the colour for paintEvent(). It runs at construction and again
 * on each palette change, so the colours follow the theme. The product is a copy that is not
 * replaced later, so a changed stock needs a new badge.
 */
#include "features/catalog/stock_badge.h"

#include "catalog/stock_text.h"
#include "widgets/kit/event_hook.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

std::optional<StockBadgeLook> stockBadgeLook(const Product& product, const OrvaneTheme& theme)
{
    if (!product.trackStock)
        return std::nullopt;
    // A missing quantity counts as 0 and reads as out of stock. This test comes before isLowStock,
    // so a quantity of 0 with that flag set gets the error colour, not the warning one.
    const double quantity = product.stockQuantity.value_or(0);
    if (quantity <= 0)
        return StockBadgeLook{QStringLiteral("ناموجود"), theme.scheme.error};
    const QString stock = stockText(product.unit, quantity);
    if (product.isLowStock)
        return StockBadgeLook{QStringLiteral("کم‌موجودی · ") + stock,
                              stockWarningColor(theme)};
    return StockBadgeLook{stock, theme.scheme.onSurfaceVariant};
}

namespace {

constexpr int kBadgePaddingX = 8;
constexpr int kBadgePaddingY = 2;

} // namespace

StockBadge::StockBadge(const Product& product, QWidget* parent)
    : QWidget(parent), m_product(product)
{
    setObjectName(stockBadgeKey(product.id));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kBadgePaddingX, kBadgePaddingY, kBadgePaddingX, kBadgePaddingY);
    // A label lays the text out by its own letters: a Persian text stays right to left even
    // when it starts with a number.
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label);
    refresh();
    onPaletteChange(this, [this] { refresh(); });
}

void StockBadge::refresh()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const std::optional<StockBadgeLook> look = stockBadgeLook(m_product, theme);
    setVisible(look.has_value());
    if (!look)
        return;
    m_color = look->color;
    m_text = look->text;
    setAccessibleName(m_text);
    m_label->setText(m_text);
    m_label->setFont(theme.font(TextRole::labelMedium));
    // A palette, not a style sheet: a style sheet per badge is costly in a list of thousands.
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, m_color);
    m_label->setPalette(palette);
    // The pill behind the label is painted by this widget, so a new m_color needs a repaint of its
    // own.
    update();
}

void StockBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.12);
    QPainterPath pill;
    // A radius of half the height makes the ends half circles: a pill 24 high gets a radius of 12.
    pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(pill, fill);
}

} // namespace orvane
