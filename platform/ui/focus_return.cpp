#include "platform/ui/focus_return.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <map>

namespace orvane {
namespace {

class FocusReturn final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous())
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        // A submenu closes into its menu, which keeps the opener.
        if (!menu || !menu->isWindow() || qobject_cast<QMenu*>(menu->parentWidget()))
            return false;
        if (type == QEvent::Show) {
            m_openers.erase(menu);
            QWidget* opener = menu->parentWidget();
            if (!opener || opener->isWindow() || opener->focusPolicy() == Qt::NoFocus)
                opener = QApplication::focusWidget();
            if (opener)
                m_openers[menu] = opener;
            return false;
        }
        const auto found = m_openers.find(menu);
        if (found == m_openers.end())
            return false;
        const QPointer<QWidget> opener = found->second;
        m_openers.erase(found);
        // Now, before the chosen action runs: a navigation it makes still takes the focus on.
        if (opener && opener->isVisible() && opener->isEnabled())
            opener->setFocus(Qt::PopupFocusReason);
        return false;
    }

private:
    std::map<QObject*, QPointer<QWidget>> m_openers;
};

// Where each window's focus is and was before, from the focus events, since the focus has already
// moved on when a disabled control hears of it. A window that is not active (a file dialog over
// it) moves its focus without events: its last focus is then still the control.
class FocusWaitsForItsControl final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::EnabledChange && type != QEvent::Show)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (type == QEvent::FocusIn)
            focusedIn(widget);
        else if (type == QEvent::EnabledChange && !widget->isEnabled())
            disabled(widget);
        else
            maybeBack(widget);
        return false;
    }

private:
    struct WindowFocus
    {
        QPointer<QWidget> current;
        QPointer<QWidget> previous;
    };

    void focusedIn(QWidget* widget)
    {
        QWidget* window = widget->window();
        std::erase_if(m_focus, [](const auto& entry) { return !entry.second.current; });
        WindowFocus& focus = m_focus[window];
        if (focus.current != widget) {
            focus.previous = focus.current;
            focus.current = widget;
        }
        // The user chose another place: a control that waits there gives up.
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            const bool sameWindow = it->second.control && it->second.control->window() == window;
            if (!it->second.control || (sameWindow && widget != it->second.movedTo))
                it = m_waiting.erase(it);
            else
                ++it;
        }
    }

    void disabled(QWidget* widget)
    {
        QWidget* window = widget->window();
        const auto found = m_focus.find(window);
        if (found == m_focus.end())
            return;
        QWidget* now = window->focusWidget();
        const WindowFocus& focus = found->second;
        const bool hadIt =
            focus.current == widget || (focus.previous == widget && focus.current == now);
        if (hadIt && now != widget)
            m_waiting[widget] = {widget, now};
    }

    void maybeBack(QWidget* widget)
    {
        const auto found = m_waiting.find(widget);
        if (found == m_waiting.end() || !widget->isEnabled() || !widget->isVisible())
            return;
        const QPointer<QWidget> movedTo = found->second.movedTo;
        m_waiting.erase(found);
        QWidget* now = widget->window()->focusWidget();
        if (!now || now == movedTo)
            widget->setFocus(Qt::OtherFocusReason);
    }

    struct Waiting
    {
        QPointer<QWidget> control;
        QPointer<QWidget> movedTo;
    };

    std::map<QObject*, WindowFocus> m_focus;
    std::map<QObject*, Waiting> m_waiting;
};

} // namespace

void giveFocusBackWhenEnabled(QApplication& app)
{
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    app.installEventFilter(new FocusWaitsForItsControl(&app));
}

void giveFocusBackOnClose(QApplication& app)
{
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    app.installEventFilter(new FocusReturn(&app));
}

} // namespace orvane
