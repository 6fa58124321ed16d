/*
 * Paints a small count pill over a button. The badge is a plain child of the button and sits in no
 * layout, so it has no useful place until place() runs, and it does not follow later changes by
 * itself.
 */
#include "widgets/icon_count_badge.h"

#include "widgets/theme_application.h"

#include <QPainter>

#include <algorithm>

namespace orvane {

// Drawn here rather than by a style sheet so that no rule of the window's sheet can take its
// background away.
IconCountBadge::IconCountBadge(const QString& text, QColor fill, QColor ink, QWidget* button)
    : QLabel(text, button), m_fill(std::move(fill)), m_ink(std::move(ink))
{
    QFont bold = currentOrvaneTheme().font(TextRole::labelSmall);
    bold.setWeight(QFont::Bold);
    setFont(bold);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize IconCountBadge::sizeHint() const
{
    const int height = 16;
    // The width never falls below the height, so a short count gives a circle: a text 6 wide gives
    // 16, one 14 wide gives 22.
    return {std::max(height, fontMetrics().horizontalAdvance(text()) + 8), height};
}

void IconCountBadge::place()
{
    QWidget* button = parentWidget();
    if (!button)
        return;
    const QSize size = sizeHint();
    resize(size);
    const int x =
        button->layoutDirection() == Qt::RightToLeft ? 2 : button->width() - size.width() - 2;
    move(x, 2);
}

void IconCountBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    // Half a pixel is taken off each side so the smoothed edge stays inside the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(m_ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace orvane
