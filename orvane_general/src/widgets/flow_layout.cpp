/*
 * Wraps items greedily into lines: each joins the current line if it fits, otherwise it starts the
 * next. Measuring and placing both run through arrange, so the height reported for a width matches
 * what setGeometry lays out at that width. Hidden items are skipped throughout.
 */
#include "widgets/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace orvane {

FlowLayout::FlowLayout(QWidget* parent, int spacing, int lineSpacing, Hint hint)
    : ItemListLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing), m_hint(hint)
{
    setContentsMargins(0, 0, 0, 0);
}

int FlowLayout::heightForWidth(int width) const
{
    // Only the width matters here: arrange never reads the rectangle's height, and with apply
    // false it moves nothing.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    if (m_hint == Hint::widestItem)
        return minimumSize();
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // The gap is added only once something has width: items 50 and 30 wide with spacing 8 give
        // 50 + 8 + 30 = 88.
        width += (width > 0 ? m_spacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const
{
    // Takes the largest minimum in each direction, not a sum, since every item could end up on a
    // line of its own.
    QSize size;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    // An item cut to the line takes the height it needs at that width (a text wraps there).
    const auto sizeOf = [&area](QLayoutItem* item) {
        const QSize hint = item->sizeHint();
        if (hint.width() <= area.width())
            return hint;
        const int width = std::max(area.width(), 0);
        return QSize(width,
                     item->hasHeightForWidth() ? item->heightForWidth(width) : hint.height());
    };
    std::vector<QLayoutItem*> line;
    int lineWidth = 0;
    int y = area.y();
    const auto flush = [&] {
        int lineHeight = 0;
        for (QLayoutItem* item : line)
            lineHeight = std::max(lineHeight, sizeOf(item).height());
        if (apply) {
            int x = area.x();
            for (QLayoutItem* item : line) {
                const QSize size = sizeOf(item);
                const int top = m_centresLines ? y + (lineHeight - size.height()) / 2 : y;
                const QRect logical(x, top, size.width(), size.height());
                // Positions are computed from the left, then mirrored within the area for
                // right-to-left: in an area 100 wide, an item 30 wide at 0 lands at 70.
                item->setGeometry(QStyle::visualRect(direction, area, logical));
                x += logical.width() + m_spacing;
            }
        }
        y += lineHeight;
        line.clear();
        lineWidth = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int width = std::min(item->sizeHint().width(), area.width());
        // With width 100 and spacing 8, items of 40 and 40 fill 88; a third of 30 would need 126,
        // so it wraps. The empty check stops an oversized first item from flushing a blank line.
        if (!line.empty() && lineWidth + m_spacing + width > area.width()) {
            flush();
            // Added only between lines, so the last flush leaves no trailing gap in the height.
            y += m_lineSpacing;
        }
        lineWidth += (line.empty() ? 0 : m_spacing) + width;
        line.push_back(item);
    }
    if (!line.empty())
        flush();
    const QMargins m = contentsMargins();
    return y - area.y() + m.top() + m.bottom();
}

} // namespace orvane
