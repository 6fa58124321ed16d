#include "platform/ui/focus_return.h"

#include "platform/ui/modal.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>

#include <map>

namespace orvane {
namespace {

// A page that shows its fields or its main action only once its data has come: while the focus
// still rests on the page itself, the first of them to be shown or enabled takes it.
class FocusWhenShown final : public QObject
{
public:
    static constexpr char kName[] = "focus-when-shown";

    explicit FocusWhenShown(QWidget* page) : QObject(page), m_page(page)
    {
        setObjectName(QLatin1String(kName));
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::EnabledChange) && !m_queued &&
            watched->isWidgetType() && m_page->isAncestorOf(static_cast<QWidget*>(watched))) {
            m_queued = true;
            // After the change is complete: a field is shown before its parents are laid out.
            QMetaObject::invokeMethod(this, &FocusWhenShown::settle, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void settle()
    {
        m_queued = false;
        if (m_page->window()->focusWidget() != m_page || !m_page->isVisible()) {
            deleteLater(); // the user or the page moved the focus meanwhile
            return;
        }
        if (QWidget* target = openingFocusIn(m_page)) {
            focusOpening(target);
            deleteLater();
        }
    }

    QWidget* m_page;
    bool m_queued = false;
};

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

void focusOpening(QWidget* target)
{
    target->setFocus(Qt::OtherFocusReason);
    // Once the page is laid out for the window it has just been shown in.
    QMetaObject::invokeMethod(
        target,
        [target] {
            if (!target->hasFocus())
                return;
            for (QWidget* above = target->parentWidget(); above; above = above->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(above)) {
                    area->ensureWidgetVisible(target, 0, 16);
                    return;
                }
        },
        Qt::QueuedConnection);
}

void holdFocusUntilShown(QWidget* page)
{
    page->setFocus(Qt::OtherFocusReason);
    if (!page->findChild<QObject*>(QLatin1String(FocusWhenShown::kName),
                                   Qt::FindDirectChildrenOnly))
        new FocusWhenShown(page);
}

} // namespace orvane
