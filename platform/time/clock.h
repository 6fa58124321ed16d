#pragma once

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace orvane {

namespace detail {
// What a clock hands to a TimerHandle: stops its timer and tells whether it may still fire.
class TimerControl
{
public:
    virtual ~TimerControl() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};
} // namespace detail

// Owns one scheduled timer: destroying the handle or calling cancel() stops it for good.
// A default-constructed handle owns nothing.
class [[nodiscard]] TimerHandle
{
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<detail::TimerControl> control);
    ~TimerHandle();
    TimerHandle(TimerHandle&& other) noexcept;
    TimerHandle& operator=(TimerHandle&& other) noexcept; // cancels the timer held so far
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;

    void cancel();
    // True while the timer can still fire: a single shot that fired, or a cancelled timer, is not.
    bool isActive() const;

private:
    std::shared_ptr<detail::TimerControl> m_control;
};

// Wall-clock readings, timers and waits; injected wherever a delay or a time-out matters.
class Clock
{
public:
    virtual ~Clock() = default;

    // Local date-time, millisecond precision.
    virtual QDateTime now() const = 0;
    QDateTime nowUtc() const;

    // Callbacks run on the thread of the caller's event loop. A delay of zero or less fires on a
    // later turn (on the fake clock: at the next advance()).
    virtual TimerHandle singleShot(std::chrono::milliseconds delay,
                                   std::function<void()> callback) = 0;
    // The first tick comes one interval after the start; intervals below 1 ms count as 1 ms.
    virtual TimerHandle periodic(std::chrono::milliseconds interval,
                                 std::function<void()> callback) = 0;

    // Resumes after the delay, on a singleShot timer. A delay of zero or less completes at once,
    // without suspending.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds delay);
};

// The real clock: QTimer with Qt::PreciseTimer.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    TimerHandle singleShot(std::chrono::milliseconds delay,
                           std::function<void()> callback) override;
    TimerHandle periodic(std::chrono::milliseconds interval,
                         std::function<void()> callback) override;
};

// The one shared system clock.
Clock& systemClock();

// A clock for tests: time moves only through advance() and setNow().
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(12, 0)));
    ~FakeClock() override;

    QDateTime now() const override;
    TimerHandle singleShot(std::chrono::milliseconds delay,
                           std::function<void()> callback) override;
    TimerHandle periodic(std::chrono::milliseconds interval,
                         std::function<void()> callback) override;

    // Moves time forward, firing every timer that falls due in the window in time order (ties in
    // the order they were scheduled), also timers scheduled by callbacks inside the window. Each
    // callback sees now() at its own due time; coroutines sleeping on this clock resume in here.
    void advance(std::chrono::milliseconds by);
    // Sets the wall-clock reading only, as a user changing the system time would: timers keep
    // their remaining delays and nothing fires.
    void setNow(QDateTime now);

    int pendingTimers() const;
    // Time left until each pending timer fires, soonest first.
    std::vector<std::chrono::milliseconds> pendingDelays() const;

private:
    struct Entry;
    class Control;

    TimerHandle schedule(std::chrono::milliseconds delay, std::chrono::milliseconds interval,
                         std::function<void()> callback);
    void dropCancelled();

    QDateTime m_now;
    std::chrono::milliseconds m_elapsed{0}; // monotonic: what timers are due against
    quint64 m_nextSequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace orvane
