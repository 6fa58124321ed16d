#include "platform/ui/popup_placement.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace orvane {
namespace {

// Shifts [start, start + length) inside [low, high) as far as it fits, the low end first.
int clampInto(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

} // namespace

QRect placePopup(const QRect& anchor, const QSize& size, const QRect& bounds,
                 Qt::LayoutDirection direction)
{
    const bool rtl = direction == Qt::RightToLeft;
    // The start edge is the right one in right-to-left: the pop-up grows towards the end.
    const int fromStart = rtl ? anchor.right() + 1 - size.width() : anchor.left();
    const int fromEnd = rtl ? anchor.left() : anchor.right() + 1 - size.width();
    const auto overflow = [&](int x) {
        return std::max(0, bounds.left() - x) + std::max(0, x + size.width() - bounds.right() - 1);
    };
    int x = overflow(fromStart) > overflow(fromEnd) ? fromEnd : fromStart;
    x = clampInto(x, size.width(), bounds.left(), bounds.right() + 1);

    const int below = anchor.bottom() + 1;
    const int above = anchor.top() - size.height();
    int y = below;
    if (below + size.height() > bounds.bottom() + 1 && above >= bounds.top())
        y = above;
    y = clampInto(y, size.height(), bounds.top(), bounds.bottom() + 1);
    return QRect(QPoint(x, y), size);
}

void popupBelow(QMenu* menu, QWidget* anchor)
{
    QWidget* window = anchor->window();
    const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect placed = placePopup(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()),
                                    menu->sizeHint(), bounds, anchor->layoutDirection());
    menu->popup(placed.topLeft());
}

namespace {

// The window a pop-up belongs to: the one its owner sits in, past any pop-ups (a submenu's
// owner is its menu), else the active window.
QWidget* windowOfPopup(QWidget* popup)
{
    QWidget* owner = popup->parentWidget();
    while (owner && owner->window()->windowType() == Qt::Popup)
        owner = owner->window()->parentWidget();
    return owner ? owner->window() : QApplication::activeWindow();
}

// Moves each pop-up inside its window as it is shown, before it reaches the screen, by as little
// as it takes: where it was opened is the caller's, only the window's edges are this one's.
class PopupKeeper final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* popup = static_cast<QWidget*>(watched);
        if (popup->windowType() != Qt::Popup)
            return false;
        QWidget* window = windowOfPopup(popup);
        if (!window || window == popup)
            return false;
        const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
        const QRect shown = popup->geometry();
        if (bounds.contains(shown))
            return false;
        popup->move(clampInto(shown.x(), shown.width(), bounds.left(), bounds.right() + 1),
                    clampInto(shown.y(), shown.height(), bounds.top(), bounds.bottom() + 1));
        return false;
    }
};

} // namespace

void keepPopupsInsideWindows(QApplication& app)
{
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    app.installEventFilter(new PopupKeeper(&app));
}

} // namespace orvane
