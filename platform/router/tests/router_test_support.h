#pragma once

#include "platform/router/router.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <map>
#include <memory>
#include <utility>

namespace orvane::router_test {

// A page that remembers the state it was built with and the updates it was told.
class ProbePage : public QWidget
{
public:
    explicit ProbePage(RouteState state, QWidget* parent = nullptr)
        : QWidget(parent), built(std::move(state)), madeIn(parent)
    {
        setObjectName(built.pattern);
    }
    RouteState built;
    QList<RouteState> updates;
    QWidget* madeIn = nullptr;
    // Times the page was given another parent after it was made.
    int moves = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange)
            ++moves;
        return QWidget::event(event);
    }
};

inline ProbePage* probe(QWidget* page)
{
    return dynamic_cast<ProbePage*>(page);
}

// Counts the pages built per pattern.
struct Builds
{
    std::map<QString, int> count;

    PageBuilder builder()
    {
        return [this](const RouteState& state, QWidget* parent) -> QWidget* {
            ++count[state.pattern];
            return new ProbePage(state, parent);
        };
    }
    Route page(const QString& pattern)
    {
        Route route = Route::page(pattern, builder());
        route.update = [](QWidget* page, const RouteState& state) {
            probe(page)->updates << state;
        };
        return route;
    }
};

// Dropped pages are deleted on the next turn of the event loop.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QString errorText(QWidget* page)
{
    if (!page || page->objectName() != QStringLiteral("router-error-screen"))
        return {};
    // The address stands in a left-to-right isolate.
    QString text = page->findChild<QLabel*>(QStringLiteral("router-error-location"))->text();
    if (!text.startsWith(QChar(0x2066)) || !text.endsWith(QChar(0x2069)))
        return QStringLiteral("<not isolated> ") + text;
    return text.mid(1, text.size() - 2);
}

// A decision the test hands over later.
struct Gate
{
    bool open = false;
    bool answer = false;
    std::coroutine_handle<> waiter;

    void release(bool value)
    {
        answer = value;
        open = true;
        if (waiter)
            std::exchange(waiter, {}).resume();
    }
};

class GateAwaiter
{
public:
    explicit GateAwaiter(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}
    bool await_ready() const noexcept { return m_gate->open; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { m_gate->waiter = handle; }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<Gate> m_gate;
};

inline QCoro::Task<bool> decide(std::shared_ptr<Gate> gate)
{
    GateAwaiter awaiter(gate);
    co_await awaiter;
    co_return gate->answer;
}

} // namespace orvane::router_test
