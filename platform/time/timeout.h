#pragma once

#include "platform/time/clock.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvane {

namespace detail {

// Shared by the caller waiting in withTimeout, the detached runner of the task and the timer, so
// whichever comes last finds it alive. Only the first of "finished" and "timed out" counts.
template<typename T> struct TimeoutRace
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool finished = false;
    bool timedOut = false;
    std::coroutine_handle<> waiter;
    TimerHandle timer;

    void wake()
    {
        timer.cancel();
        if (auto w = std::exchange(waiter, nullptr))
            w.resume();
    }
};

// Runs the task to its end even after the caller stopped waiting; nobody awaits it, so it keeps
// every error. A late result lands in the race state that nobody reads any more.
template<typename T>
QCoro::Task<> runTimeoutRace(QCoro::Task<T> task, std::shared_ptr<TimeoutRace<T>> race)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            race->value = true;
        } else {
            race->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        race->error = std::current_exception();
    }
    if (race->timedOut)
        co_return;
    race->finished = true;
    race->wake();
}

template<typename T> class TimeoutRaceAwaiter
{
public:
    explicit TimeoutRaceAwaiter(std::shared_ptr<TimeoutRace<T>> race) : m_race(std::move(race)) {}
    TimeoutRaceAwaiter(TimeoutRaceAwaiter&& other) noexcept = default;
    TimeoutRaceAwaiter& operator=(TimeoutRaceAwaiter&&) = delete;
    // A waiting frame that is destroyed must never be resumed.
    ~TimeoutRaceAwaiter()
    {
        if (m_race)
            m_race->waiter = nullptr;
    }

    bool await_ready() const noexcept { return m_race->finished || m_race->timedOut; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_race->waiter = waiter; }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<TimeoutRace<T>> m_race;
};

template<typename T>
QCoro::Task<std::shared_ptr<TimeoutRace<T>>> raceAgainstClock(Clock& clock, QCoro::Task<T> task,
                                                              std::chrono::milliseconds limit)
{
    auto race = std::make_shared<TimeoutRace<T>>();
    runTimeoutRace(std::move(task), race);
    if (!race->finished) {
        race->timer = clock.singleShot(limit, [weak = std::weak_ptr(race)] {
            auto r = weak.lock();
            if (!r || r->finished)
                return;
            r->timedOut = true;
            r->wake();
        });
    }
    co_await TimeoutRaceAwaiter<T>(race);
    race->timer.cancel();
    co_return race;
}

} // namespace detail

// The task's value, or nothing when the limit passes first. In that case the task keeps running
// detached and its late value or error is dropped. An error of the task that comes first is
// rethrown. A task that is already done when this is called never times out.
template<typename T>
    requires(!std::is_void_v<T>)
QCoro::Task<std::optional<T>> withTimeout(Clock& clock, QCoro::Task<T> task,
                                          std::chrono::milliseconds limit)
{
    auto race = co_await detail::raceAgainstClock<T>(clock, std::move(task), limit);
    if (race->timedOut)
        co_return std::nullopt;
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(race->value);
}

// True when the task finished in time; otherwise as above.
inline QCoro::Task<bool> withTimeout(Clock& clock, QCoro::Task<> task,
                                     std::chrono::milliseconds limit)
{
    auto race = co_await detail::raceAgainstClock<void>(clock, std::move(task), limit);
    if (race->timedOut)
        co_return false;
    if (race->error)
        std::rethrow_exception(race->error);
    co_return true;
}

} // namespace orvane
