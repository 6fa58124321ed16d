#pragma once

// Load states whose content is one column, centred at most `maxWidth` wide in a vertical scroll
// area.

#include "widgets/load_states.h"

#include <QMargins>

class QScrollArea;
class QVBoxLayout;

namespace orvane {

class ResponsiveScrollPadding;

class ColumnStates : public LoadStates
{
    Q_OBJECT

public:
    ColumnStates(int maxWidth, const QMargins& padding, int spacing, std::function<void()> retry,
                 QWidget* parent = nullptr);

    // The column's layout; its parent widget is the scroll area's content.
    QVBoxLayout* column() const { return m_column; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // A wider column from the expanded width up, for a column that holds table rows.
    void setExpandedMaxWidth(int maxWidth);

private:
    QScrollArea* m_scroll = nullptr;
    ResponsiveScrollPadding* m_padding = nullptr;
    QVBoxLayout* m_column = nullptr;
};

} // namespace orvane
