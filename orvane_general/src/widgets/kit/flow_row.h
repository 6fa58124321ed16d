#pragma once

// A row of buttons or figures that wraps onto further lines where its column is narrow.

#include <vector>

class QWidget;

namespace orvane {

// `widgets` in a flow `spacing` apart both ways, with no margin of its own; the row takes them.
QWidget* flowRow(const std::vector<QWidget*>& widgets, int spacing = 8);

} // namespace orvane
