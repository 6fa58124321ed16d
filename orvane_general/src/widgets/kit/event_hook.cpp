#include "widgets/kit/event_hook.h"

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

} // namespace orvane
