#pragma once

// Rows of chips that scroll sideways when they do not fit.

#include <QString>

#include <vector>

class QScrollArea;
class QWidget;

namespace orvane {

// A row of chips is this high while they fit.
inline constexpr int kChipRowHeight = 48;

// Keeps the slim scroll bar of a chip row below the chips: the row is `rowHeight` high while the
// chips fit, and grows by the bar and a gap while they overflow, instead of the bar taking the
// chips' room.
void keepChipsClearOfScrollBar(QScrollArea* area, int rowHeight);

// The chips in one such row, keyed `key`, with the end left free; the chips move into it.
QScrollArea* scrollingChipRow(const QString& key, const std::vector<QWidget*>& chips,
                              int rowHeight);

} // namespace orvane
