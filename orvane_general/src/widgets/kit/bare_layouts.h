#pragma once

// The column or row a widget lays its parts in when its frame (a card, a page, a dialog) already
// gives the room around them: no margin, and `spacing` between the parts (the style's default
// when negative). `host` may be null for a layout nested in another.

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace orvane {

QVBoxLayout* bareColumn(QWidget* host, int spacing = -1);
QHBoxLayout* bareRow(QWidget* host, int spacing = -1);

} // namespace orvane
