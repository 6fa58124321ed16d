#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace orvane::testing {

// How long a test waits in real time for something that is sure to happen. Generous on
// purpose: CI runs every test on a slow, shared machine, and a wait that succeeds returns at
// once, so only a test that is failing anyway pays for it.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);

// Runs a task to completion in a local event loop and returns its value or rethrows its error.
// Tests only: program code never spins a nested loop. QCoro::waitFor hangs on a throwing task.
template<typename T> T syncAwait(QCoro::Task<T> task, std::chrono::milliseconds timeout = kPatience)
{
    struct State
    {
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        std::exception_ptr error;
        bool done = false;
        QEventLoop* loop = nullptr;
    };
    auto state = std::make_shared<State>();
    // The state is shared with the runner, so a late finish after a time-out touches nothing dead.
    auto runner = [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                s->value = true;
            } else {
                s->value.emplace(co_await std::move(t));
            }
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
        if (s->loop)
            s->loop->quit();
    };
    runner(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw std::runtime_error("syncAwait: the task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Lets the event loop run until the condition holds; false once `limitMs` real time has passed.
// Between events it sleeps rather than spins: a spinning wait took the cores that the server it
// waited for and the other tests running beside it needed. The tick bounds each sleep, so the
// limit is kept and a condition no event announces (another thread's state) is still read.
inline bool driveUntil(const std::function<bool()>& condition,
                       int limitMs = static_cast<int>(kPatience.count()))
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(2);
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets queued work (zero-time timers, queued invalidations, finished replies) run.
inline void processEvents(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace orvane::testing
