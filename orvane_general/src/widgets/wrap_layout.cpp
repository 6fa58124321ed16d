/*
 * Flows items into rows and wraps them. One pass, place(), serves both measuring and moving, so
 * the height reported for a width is the height the items then take at that width.
 */
#include "widgets/wrap_layout.h"

#include <QWidget>

#include <algorithm>

namespace orvane {

WrapLayout::WrapLayout(int spacing, int lineSpacing, QWidget* parent)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QLayoutItem* WrapLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int WrapLayout::place(const QRect& rect, bool apply) const
{
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        // The x > 0 test keeps an item wider than the row from leaving an empty row above it. With
        // width 100 and spacing 10, two 45-wide items share a row: 55 + 45 is not over 100.
        if (x > 0 && x + hint.width() > rect.width()) {
            x = 0;
            y += lineHeight + m_lineSpacing;
            lineHeight = 0;
        }
        if (apply) {
            // QRect::right() is the last column inside the rect, hence the + 1.
            const int left = rtl ? rect.right() + 1 - x - hint.width() : rect.x() + x;
            item->setGeometry(QRect(QPoint(left, y), hint));
        }
        x += hint.width() + m_spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

} // namespace orvane
