/*
 * Divides a list row's width among its columns and paints the row's background and the header
 * above it. The header takes its cells from rowColumnCells() at each paint, and rows line up with
 * it when theirs come from the same columns, width and direction. rowColumnsFit() counts the same
 * padding and gaps, to tell beforehand whether a width is enough.
 */
#include "widgets/row_columns.h"

#include "theme/orvane_colors.h"
#include "widgets/paged_list_view.h"
#include "widgets/responsive_layout.h"
#include "widgets/theme_application.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace orvane {

std::vector<QRect> rowColumnCells(const std::vector<RowColumn>& columns, const QRect& row,
                                  Qt::LayoutDirection direction)
{
    std::vector<QRect> cells;
    if (columns.empty())
        return cells;
    const QRect inner = row.adjusted(kRowCellPadding, 0, -kRowCellPadding, 0);
    int fixed = 0;
    int stretch = 0;
    for (const RowColumn& column : columns) {
        fixed += column.width;
        stretch += column.width > 0 ? 0 : std::max(column.stretch, 1);
    }
    // A row 632 wide with a fixed column of 100 and two stretching by 1 and 2 has 600 inside its
    // padding and 32 of gaps. That leaves 468, shared as 156 and 312.
    const int gaps = kRowCellSpacing * int(columns.size() - 1);
    // Fixed columns that overfill the row leave 0 to share, not a negative width.
    int left = std::max(0, inner.width() - fixed - gaps);
    int offset = 0;
    cells.reserve(columns.size());
    for (const RowColumn& column : columns) {
        int width = column.width;
        if (width <= 0) {
            const int share = std::max(column.stretch, 1);
            // The last stretching column takes what rounding left over.
            width = stretch == share ? left : left * share / stretch;
            // Taking each share off both totals loses no pixel: 100 among three equal columns
            // gives 33, then 67 / 2 = 33, then 34.
            left -= width;
            stretch -= share;
        }
        cells.push_back(PagedRowDelegate::boxFromStart(inner, direction, offset, width, row.top(),
                                                       row.height()));
        offset += width + kRowCellSpacing;
    }
    return cells;
}

bool showsTableRows(const QWidget* widget)
{
    // The window decides, not the widget, so a narrow list in a wide window still gets true;
    // rowColumnsFit() tests the row's own width.
    return windowSizeClassOf(widget) == WindowSizeClass::expanded;
}

bool rowColumnsFit(const std::vector<RowColumn>& columns, int width)
{
    if (columns.empty())
        return false;
    // A fixed 100, a sharing column without a minimum and one of at least 200 need 32 + 32 + 100 +
    // 120 + 200 = 484.
    int needed = 2 * kRowCellPadding + kRowCellSpacing * int(columns.size() - 1);
    for (const RowColumn& column : columns)
        needed += column.width > 0 ? column.width
                                   : (column.minWidth > 0 ? column.minWidth : kRowSharedMinWidth);
    return width >= needed;
}

void paintTableRow(QPainter* painter, const QStyleOptionViewItem& option)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QRect rect = option.rect;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(rect, faded(theme.scheme.onSurface, 0.05));
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1),
                      theme.scheme.outlineVariant);
    const auto* view = qobject_cast<const PagedListView*>(option.widget);
    if (view && view->showsFocusRing() && (option.state & QStyle::State_HasFocus)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(theme.scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        // The pen reaches 1 to each side of the path. In a row 48 high the path's lower edge is at
        // 46, so the stroke ends at 47, where the divider starts.
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -2), 6, 6);
        painter->restore();
    }
}

RowColumnsHeader::RowColumnsHeader(std::vector<RowColumn> columns, QWidget* parent)
    : QWidget(parent)
{
    setColumns(std::move(columns));
}

void RowColumnsHeader::setColumns(std::vector<RowColumn> columns)
{
    m_columns = std::move(columns);
    setAccessibleName(titles().join(QStringLiteral("، ")));
    update();
}

QStringList RowColumnsHeader::titles() const
{
    QStringList titles;
    for (const RowColumn& column : m_columns)
        if (!column.title.isEmpty())
            titles << column.title;
    return titles;
}

QSize RowColumnsHeader::sizeHint() const
{
    return QSize(0, kRowHeaderHeight);
}

void RowColumnsHeader::paintEvent(QPaintEvent*)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    QPainter painter(this);
    painter.setLayoutDirection(layoutDirection());
    const QRect row = rect();
    painter.fillRect(QRect(row.left(), row.bottom(), row.width(), 1), theme.scheme.outlineVariant);
    QFont font = theme.font(TextRole::labelMedium);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(theme.scheme.onSurfaceVariant);
    const QFontMetrics metrics(font);
    // The cells come in column order, so one index serves both lists; an untitled column still
    // takes up its width.
    const std::vector<QRect> cells = rowColumnCells(m_columns, row, layoutDirection());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const RowColumn& column = m_columns[i];
        if (column.title.isEmpty())
            continue;
        painter.drawText(cells[i],
                         QStyle::visualAlignment(layoutDirection(), column.alignment) |
                             Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(column.title, Qt::ElideRight, cells[i].width()));
    }
}

} // namespace orvane
