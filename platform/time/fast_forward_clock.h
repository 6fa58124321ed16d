#pragma once

#include "platform/time/clock.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace orvane {

// A clock for tests that drive the program against a server in real time: readings and timers
// are the system clock's, but a wait (sleep) resumes on the next turn of the event loop and moves
// the reading on to the wait's due time, as if the time had passed. A back-off then costs the
// test nothing, while debounces, time-outs and periodic timers keep to real time: a jump fires
// none of them. Only the test lets a while pass for the single shots too (skip), so a debounce
// it knows of costs it nothing either.
class FastForwardClock final : public Clock
{
public:
    QDateTime now() const override;
    TimerHandle singleShot(std::chrono::milliseconds delay,
                           std::function<void()> callback) override;
    TimerHandle periodic(std::chrono::milliseconds interval,
                         std::function<void()> callback) override;
    // A delay of zero or less completes at once, without suspending, as on every clock.
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override;

    // How far the reading is ahead of the system clock: waits that overlap count once.
    std::chrono::milliseconds skipped() const;

    // Lets `by` pass at once: the reading moves on, and the single shots due within it fire now,
    // in the order they are due (those they start as well). Periodic timers keep to real time.
    // On the thread the timers were started on.
    void skip(std::chrono::milliseconds by);

private:
    struct Shot;
    class ShotControl;
    // Real milliseconds since the epoch plus what skip() let pass: when a single shot is due.
    qint64 shotTimeMs() const;

    // Timers may be started on any thread with an event loop; skip() runs on the test's.
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Shot>> m_shots;
    std::atomic<qint64> m_letPassMs = 0;
    quint64 m_nextShot = 0;
    // Shared with sleeping frames: a wait may resume after the clock is gone.
    std::shared_ptr<std::atomic<qint64>> m_skippedMs = std::make_shared<std::atomic<qint64>>(0);
};

} // namespace orvane
