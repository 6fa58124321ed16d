/*
 * Makes pixmaps that are drawn in logical coordinates whatever the screen's density.
 */
#include "widgets/kit/pixmap_canvas.h"

#include <QPainter>

namespace orvane {

QPixmap clearPixmap(QSize size, qreal ratio)
{
    // Allocated in device pixels: a side of 10 at ratio 1.5 gives 15, while painters still draw
    // from 0 to 10.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap roundDot(const QColor& color, int side, qreal ratio)
{
    QPixmap pixmap = clearPixmap(QSize(side, side), ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return pixmap;
}

} // namespace orvane
