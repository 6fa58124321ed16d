#pragma once

// Rows and columns with no margin of their own: the inside of a card, a row of a list or a
// column that whatever holds it already pads.

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace orvane {

// On `owner` (none for one that goes into another layout), `spacing` between its items (the
// style's when negative).
QHBoxLayout* bareRow(QWidget* owner, int spacing = -1);
QVBoxLayout* bareColumn(QWidget* owner, int spacing = -1);

} // namespace orvane
