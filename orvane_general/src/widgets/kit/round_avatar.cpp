/*
 * Paints a filled disc with an icon in its middle into a transparent pixmap, working in logical
 * units throughout.
 */
#include "widgets/kit/round_avatar.h"

#include "widgets/material_icons.h"

#include <QPainter>

namespace orvane {

QPixmap roundAvatarPixmap(const QString& icon, const QColor& fill, const QColor& ink, int size,
                          int iconSize, qreal ratio)
{
    // A size of 40 at ratio 1.5 gives 60 device pixels, still drawn as 40 across.
    QPixmap avatar(QSize(size, size) * ratio);
    avatar.setDevicePixelRatio(ratio);
    avatar.fill(Qt::transparent);
    QPainter painter(&avatar);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, size, size));
    const int inset = (size - iconSize) / 2;
    painter.drawPixmap(QRect(inset, inset, iconSize, iconSize),
                       materialIcon(icon, ink, iconSize).pixmap(iconSize));
    return avatar;
}

} // namespace orvane
