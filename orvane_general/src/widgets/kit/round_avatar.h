#pragma once

// A round avatar as a picture: an icon centred on a disc, drawn for a screen's pixel ratio.

#include <QColor>
#include <QPixmap>
#include <QString>

namespace orvane {

// `icon` in `ink`, `iconSize` across, on a disc of `fill` `size` across.
QPixmap roundAvatarPixmap(const QString& icon, const QColor& fill, const QColor& ink, int size,
                          int iconSize, qreal ratio);

} // namespace orvane
