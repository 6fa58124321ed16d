#pragma once

// Rows of a list in aligned columns, for expanded windows: the columns a list lays out, the
// cells it gives a row, and the header row that shows the columns' titles over the rows.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class QStyleOptionViewItem;

namespace orvane {

struct RowColumn
{
    // Shown in the header; empty for a column whose cells speak for themselves (buttons, pills).
    QString title;
    // A fixed width, or 0 for a share of what the fixed columns leave.
    int width = 0;
    int stretch = 1;
    // The alignment of the title and of the cell's content: leading or trailing.
    Qt::Alignment alignment = Qt::AlignLeading;
    // For a sharing column, the least it needs to say something; 0 for kRowSharedMinWidth.
    int minWidth = 0;
};

// Horizontal padding inside a table row and the gap between its cells.
inline constexpr int kRowCellPadding = 16;
inline constexpr int kRowCellSpacing = 16;
inline constexpr int kRowHeaderHeight = 40;
// A sharing column narrower than this (a name or a description cut to a few letters) would say
// nothing: the list shows cards instead.
inline constexpr int kRowSharedMinWidth = 120;

namespace rowsize {
// A table row of one line of text, the room above and below a taller one's content, and a round
// button on a table row.
inline constexpr int kTableRowHeight = 48;
inline constexpr int kTablePadY = 4;
inline constexpr int kTableButtonSize = 32;
} // namespace rowsize

// The cells of `columns` across `row` (its full width; the row's padding is taken off here), from
// the start edge: the fixed columns keep their widths and the others share the rest by stretch.
std::vector<QRect> rowColumnCells(const std::vector<RowColumn>& columns, const QRect& row,
                                  Qt::LayoutDirection direction);

// Whether lists in the window of `widget` show their records as table rows: from the expanded
// width up.
bool showsTableRows(const QWidget* widget);

// Whether a row `width` wide holds `columns`, each sharing column at least its least width.
bool rowColumnsFit(const std::vector<RowColumn>& columns, int width);

// The look of a table row under its cells: a divider at the bottom, the hover layer under the
// pointer, and the keyboard's ring while the focus came by the keyboard.
void paintTableRow(QPainter* painter, const QStyleOptionViewItem& option);

// The header over table rows: each column's title in its cell, a divider below. The cells follow
// rowColumnCells() over the header's own width, so a header as wide as the rows lines up.
class RowColumnsHeader : public QWidget
{
    Q_OBJECT

public:
    explicit RowColumnsHeader(std::vector<RowColumn> columns, QWidget* parent = nullptr);

    void setColumns(std::vector<RowColumn> columns);
    const std::vector<RowColumn>& columns() const { return m_columns; }
    // The titles shown, in order; columns without one are left out.
    QStringList titles() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<RowColumn> m_columns;
};

} // namespace orvane
