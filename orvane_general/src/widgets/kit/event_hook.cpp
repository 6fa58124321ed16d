/*
 * Runs plain functions on the events of another object. Each hook is a filter object made a child
 * of what it watches, so Qt deletes it along with the watched object and callers keep no handle.
 * onChanges() narrows hookEvents() to chosen event types, and the palette and show helpers narrow
 * it to one type each.
 */
#include "widgets/kit/event_hook.h"

#include <QAccessible>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace orvane {

namespace {

class EventHook final : public QObject
{
public:
    EventHook(QObject* watched, std::function<bool(QEvent*)> react)
        : QObject(watched), m_react(std::move(react))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return watched == parent() && m_react(event);
    }

private:
    std::function<bool(QEvent*)> m_react;
};

} // namespace

void hookEvents(QObject* watched, std::function<bool(QEvent*)> react)
{
    new EventHook(watched, std::move(react));
}

void onChanges(QObject* watched, std::initializer_list<QEvent::Type> changes,
               std::function<void()> react)
{
    hookEvents(watched, [types = std::vector<QEvent::Type>(changes),
                         react = std::move(react)](QEvent* event) {
        if (std::find(types.begin(), types.end(), event->type()) != types.end())
            react();
        // False passes the event on, so a reaction here can't keep it from the watched object.
        return false;
    });
}

void onPaletteChange(QObject* watched, std::function<void()> react)
{
    onChanges(watched, {QEvent::PaletteChange}, std::move(react));
}

void announceWhenShown(QWidget* widget)
{
    // The captured pointer needs no guard, as the hook holding it is the widget's own child.
    onChanges(widget, {QEvent::Show}, [widget] {
        QAccessibleEvent alert(widget, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    });
}

} // namespace orvane
