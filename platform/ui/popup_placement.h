#pragma once

// Where a pop-up opens next to the control that opened it, kept inside that control's window.

#include <QRect>

class QMenu;
class QWidget;

namespace orvane {

// Below `anchor`, its start edge at the anchor's start edge in `direction`; flipped to the other
// edge, or above, when that keeps more of it inside `bounds`, then shifted inside them. All
// rectangles in one coordinate system.
QRect placePopup(const QRect& anchor, const QSize& size, const QRect& bounds,
                 Qt::LayoutDirection direction);

// Opens `menu` below `anchor` with placePopup(), inside the anchor's window.
void popupBelow(QMenu* menu, QWidget* anchor);

} // namespace orvane
