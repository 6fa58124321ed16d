#pragma once

// A choice of a few exclusive buttons in a row (a segmented choice): the chosen one filled in the
// tonal style, the others outlined, so only what is chosen looks chosen.

class QPushButton;

namespace orvane {

// Makes `button` a segment: checkable, filled while it is checked and outlined otherwise,
// following every change of its check however it comes (a click, setChecked, or its exclusive
// group unchecking it).
void makeSegment(QPushButton* button);

} // namespace orvane
