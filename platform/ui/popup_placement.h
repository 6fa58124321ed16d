#pragma once

// Where a pop-up opens next to the control that opened it, kept inside that control's window.

#include <QRect>

class QApplication;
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

// From now on every pop-up of `app` (menus and their submenus, lists of choices) opens inside
// the window it belongs to: one that would cross an edge of the window is shifted in, as little
// as it takes. Later calls do nothing.
void keepPopupsInsideWindows(QApplication& app);

} // namespace orvane
