#include "platform/ui/focus_return.h"

#include "platform/ui/modal.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <map>
#include <vector>

namespace orvane {
namespace {

// A field a user types into, shown and enabled.
bool isInputField(QWidget* widget)
{
    return firstInputField(widget) == widget;
}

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
        // A page shown whole at once (its data kept from an earlier visit) shows nothing more:
        // its field is looked for again once it is laid out.
        m_queued = true;
        QMetaObject::invokeMethod(this, &FocusWhenShown::settle, Qt::QueuedConnection);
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
        if (type != QEvent::FocusIn && type != QEvent::EnabledChange && type != QEvent::Show &&
            type != QEvent::Hide)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::FocusIn) {
            focusedIn(widget);
        } else if (type == QEvent::Hide) {
            if (!event->spontaneous())
                hidden(widget);
        } else if (type == QEvent::EnabledChange && !widget->isEnabled()) {
            disabled(widget);
        } else {
            maybeBack(widget);
            maybeRemade(widget);
        }
        return false;
    }

private:
    struct WindowFocus
    {
        QPointer<QWidget> current;
        QPointer<QWidget> previous;
        // The current one's name as it took the focus: a control put aside loses its name first.
        QString currentName;
    };

    // Whether the focus left `from` only because it could not keep it (disabled, hidden or gone
    // in turn): Qt handing it on is no choice of the user's.
    static bool couldNotKeep(const QWidget* from)
    {
        return !from || !from->isEnabled() || !from->isVisible();
    }

    void focusedIn(QWidget* widget)
    {
        QWidget* window = widget->window();
        std::erase_if(m_focus, [](const auto& entry) { return !entry.second.current; });
        WindowFocus& focus = m_focus[window];
        if (focus.current != widget) {
            focus.previous = focus.current;
            focus.current = widget;
        }
        focus.currentName = widget->objectName();
        // The user chose another place: a control that waits there gives up.
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            const bool sameWindow = it->second.control && it->second.control->window() == window;
            if (sameWindow && widget != it->second.movedTo && couldNotKeep(it->second.movedTo))
                it->second.movedTo = widget;
            if (!it->second.control || (sameWindow && widget != it->second.movedTo))
                it = m_waiting.erase(it);
            else
                ++it;
        }
        std::erase_if(m_remade, [](const auto& entry) { return !entry.second.window; });
        for (auto it = m_remade.begin(); it != m_remade.end();) {
            Remade& remade = it->second;
            if (it->first != window) {
                ++it;
            } else if (widget->objectName() == remade.name) {
                it = m_remade.erase(it);
            } else if (widget != remade.movedTo && !couldNotKeep(remade.movedTo) &&
                       remade.movedTo) {
                it = m_remade.erase(it);
            } else {
                remade.movedTo = widget;
                ++it;
            }
        }
    }

    // A control put aside with the focus (a page remaking a part of itself): one of the same name
    // shown in its window takes the focus back, unless the user moved it meanwhile.
    void hidden(QWidget* widget)
    {
        if (widget->isWindow())
            return;
        QWidget* window = widget->window();
        const auto found = m_focus.find(window);
        if (found == m_focus.end() || found->second.current != widget ||
            found->second.currentName.isEmpty())
            return;
        m_remade[window] = {window, found->second.currentName, nullptr};
    }

    void maybeRemade(QWidget* widget)
    {
        if (!widget->isEnabled() || !widget->isVisible() || widget->objectName().isEmpty())
            return;
        QWidget* window = widget->window();
        const auto found = m_remade.find(window);
        if (found == m_remade.end() || found->second.name != widget->objectName())
            return;
        const QPointer<QWidget> movedTo = found->second.movedTo;
        m_remade.erase(found);
        QWidget* now = window->focusWidget();
        if (!now || now == movedTo || couldNotKeep(now))
            widget->setFocus(Qt::OtherFocusReason);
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

    struct Remade
    {
        QPointer<QWidget> window;
        QString name;
        QPointer<QWidget> movedTo;
    };

    std::map<QObject*, WindowFocus> m_focus;
    std::map<QObject*, Waiting> m_waiting;
    std::map<QObject*, Remade> m_remade;
};

// Tab reaches a field and the area scrolls to it; the focus put there by the program does not
// scroll by itself, nor does the area keep it in view while the page around it still settles
// (its data comes, a bar is pinned under the area, the lines above it fill in, the page scrolls
// itself to its top). Kept in view from
// when it takes the focus until the user acts.
class FocusedFieldInView final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched->isWidgetType() &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
                m_kept = static_cast<QWidget*>(watched);
                queue();
            }
            break;
        case QEvent::KeyPress:
            // Tab moves the focus on, and the next field is kept.
            if (const int key = static_cast<QKeyEvent*>(event)->key();
                key != Qt::Key_Tab && key != Qt::Key_Backtab)
                m_kept = nullptr;
            break;
        case QEvent::Wheel:
        case QEvent::MouseButtonPress:
            m_kept = nullptr;
            break;
        case QEvent::Resize:
        case QEvent::Move:
            // The area resized, its content grown or scrolled by the page itself, or the field
            // moved within it as the page is laid out.
            if (m_kept && watched->isWidgetType() &&
                (watched == m_kept.data() ||
                 static_cast<QWidget*>(watched)->isAncestorOf(m_kept)) &&
                (event->type() == QEvent::Move || inAreaAround(static_cast<QWidget*>(watched))))
                queue();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Whether `widget` is the viewport or the content of a scrolling area that holds the kept
    // field: its size changing moves the field.
    bool inAreaAround(QWidget* widget) const
    {
        auto* area = qobject_cast<QScrollArea*>(widget->parentWidget());
        if (!area) {
            QWidget* parent = widget->parentWidget();
            area = parent ? qobject_cast<QScrollArea*>(parent->parentWidget()) : nullptr;
            if (!area || area->widget() != widget)
                return false;
        } else if (area->viewport() != widget) {
            return false;
        }
        return widget->isAncestorOf(m_kept);
    }

    void queue()
    {
        // A scrolling area of its own (a list) is shown from its top by its page, not scrolled
        // to as a whole.
        if (!m_kept || m_queued ||
            (qobject_cast<QAbstractScrollArea*>(m_kept) && !isInputField(m_kept)))
            return;
        m_queued = true;
        // Once the area is laid out for what has just changed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_queued = false;
                if (m_kept && m_kept->window()->focusWidget() == m_kept)
                    showWhole(m_kept);
            },
            Qt::QueuedConnection);
    }

    static void showWhole(QWidget* target)
    {
        QScrollArea* area = nullptr;
        for (QWidget* above = target->parentWidget(); above && !area; above = above->parentWidget())
            area = qobject_cast<QScrollArea*>(above);
        if (!area || !area->widget())
            return;
        // The whole field, not only its caret as ensureWidgetVisible() goes by for a text field.
        const QRect field(target->mapTo(area->viewport(), QPoint(0, 0)), target->size());
        const int room =
            std::min(kRoom, std::max(0, (area->viewport()->height() - field.height()) / 2));
        QScrollBar* bar = area->verticalScrollBar();
        if (field.bottom() + room > area->viewport()->height() - 1)
            bar->setValue(bar->value() + field.bottom() + room - (area->viewport()->height() - 1));
        else if (field.top() - room < 0)
            bar->setValue(bar->value() + field.top() - room);
    }

    // Room kept between the field and the area's edge: its focus border and a line of air.
    static constexpr int kRoom = 16;
    QPointer<QWidget> m_kept;
    bool m_queued = false;
};

// What a dialog was opened from, given the focus back when it closes. The answer is applied after
// the close, often remaking the opener: until the user acts, an opener that goes away hands the
// focus on.
class FocusBackFromDialog final : public QObject
{
public:
    FocusBackFromDialog(QWidget* dialog, QWidget* opener)
        : QObject(opener->window()), m_dialog(dialog), m_opener(opener), m_window(opener->window()),
          m_name(opener->objectName())
    {
        for (QWidget* above = opener->parentWidget(); above && !m_area;
             above = above->parentWidget())
            m_area = qobject_cast<QAbstractScrollArea*>(above);
        // Where it stands among the stops, for when it is gone.
        int walked = 0;
        for (QWidget* next = opener->nextInFocusChain(); next && next != opener && walked < 1000;
             next = next->nextInFocusChain(), ++walked)
            if (next->window() == m_window && (next->focusPolicy() & Qt::TabFocus))
                m_after.emplace_back(next);
        dialog->installEventFilter(this);
        connect(dialog, &QObject::destroyed, this, &FocusBackFromDialog::closed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_dialog && type == QEvent::Hide && !event->spontaneous()) {
            closed();
        } else if (m_watching && watched == m_opener && type == QEvent::Hide) {
            queueGoOn();
        } else if (m_watching &&
                   (type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
                    type == QEvent::Wheel) &&
                   watched->isWidgetType() &&
                   static_cast<QWidget*>(watched)->window() == m_window) {
            // The user acts: from here the focus is theirs.
            deleteLater();
            m_watching = false;
        }
        return false;
    }

private:
    void closed()
    {
        if (m_closed)
            return;
        m_closed = true;
        if (m_dialog)
            m_dialog->removeEventFilter(this);
        if (!m_window || !m_opener) {
            deleteLater();
            return;
        }
        // Also into a window not active yet: it takes the focus back there when it is.
        if (m_opener->isVisible() && m_opener->isEnabled())
            m_opener->setFocus(Qt::OtherFocusReason);
        m_watching = true;
        m_opener->installEventFilter(this);
        connect(m_opener, &QObject::destroyed, this, &FocusBackFromDialog::queueGoOn);
        QCoreApplication::instance()->installEventFilter(this);
        if (!m_opener->isVisible())
            queueGoOn();
    }

    void queueGoOn()
    {
        // Once the part that held it has been remade.
        if (m_watching)
            QMetaObject::invokeMethod(this, &FocusBackFromDialog::goOn, Qt::QueuedConnection);
    }

    void goOn()
    {
        if (!m_watching)
            return;
        if (!m_window || modalOpenOver(m_window)) {
            deleteLater();
            return;
        }
        if (m_opener && m_opener->isVisible())
            return;
        m_watching = false;
        deleteLater();
        // Remade under its name: the replacement takes the focus.
        if (!m_name.isEmpty())
            for (QWidget* same : m_window->findChildren<QWidget*>(m_name))
                if (same->isVisible()) {
                    if (same->isEnabled())
                        same->setFocus(Qt::OtherFocusReason);
                    return;
                }
        const auto usable = [](const QWidget* widget) {
            return widget && widget->isVisible() && widget->isEnabled();
        };
        QWidget* nextStop = nullptr;
        for (const QPointer<QWidget>& after : m_after)
            if (usable(after)) {
                nextStop = after;
                break;
            }
        // Where the page put it itself stays; a focus lost with the opener, resting on what only
        // holds the page's controls, or handed to the next stop as Qt does, goes on.
        QWidget* now = m_window->focusWidget();
        const bool holder = now && std::any_of(m_after.begin(), m_after.end(),
                                               [now](const QPointer<QWidget>& after) {
                                                   return after && now->isAncestorOf(after);
                                               });
        if (usable(now) && now != m_window && now != nextStop && !holder)
            return;
        // The next field of the same form (the scrolling area the opener stood in): a choice
        // made, the form goes on to what is filled in next.
        for (const QPointer<QWidget>& after : m_after)
            if (m_area && usable(after) && m_area->isAncestorOf(after) && isInputField(after)) {
                after->setFocus(Qt::TabFocusReason);
                return;
            }
        // Only within the same form: beyond it the page knows better what comes next.
        if (nextStop && nextStop != now && m_area && m_area->isAncestorOf(nextStop))
            nextStop->setFocus(Qt::TabFocusReason);
    }

    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_window;
    QString m_name;
    QPointer<QAbstractScrollArea> m_area;
    std::vector<QPointer<QWidget>> m_after;
    bool m_closed = false;
    bool m_watching = false;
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

void keepFocusedFieldsInView(QApplication& app)
{
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    app.installEventFilter(new FocusedFieldInView(&app));
}

void giveFocusBackWhenClosed(QWidget* dialog, QWidget* from)
{
    QWidget* opener = QApplication::focusWidget();
    if (!opener || opener == dialog || dialog->isAncestorOf(opener))
        opener = from ? from->window()->focusWidget() : nullptr;
    if (opener && opener != dialog && !dialog->isAncestorOf(opener))
        new FocusBackFromDialog(dialog, opener);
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
