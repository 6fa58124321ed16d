#pragma once

// Pixmaps drawn by hand at the screen's density: a clear canvas, and a filled round dot.

#include <QColor>
#include <QPixmap>
#include <QSize>

namespace orvane {

// Transparent, `size` in device-independent pixels, `ratio` device pixels to one.
QPixmap clearPixmap(QSize size, qreal ratio);

// A filled circle `side` across in `color`, on a clear square canvas.
QPixmap roundDot(const QColor& color, int side, qreal ratio);

} // namespace orvane
