#pragma once

// A word on a fill of its own colour, rounded at its ends: a status or a figure shown as a pill
// by a label.

#include <QColor>
#include <QFont>
#include <QString>

namespace orvane {

// The pill's font: the theme's small label, half bold.
QFont pillFont();

// The label's sheet: `ink` on `ink` at `fillOpacity`, `padY` above and below the text, its ends
// rounded by `radius` (half the pill's height).
QString pillStyleSheet(const QColor& ink, qreal fillOpacity, int padY, int radius = 10);

} // namespace orvane
