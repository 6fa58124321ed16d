#pragma once

#include "platform/time/clock.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>

namespace orvane {

// A clock for tests that drive the program against a server in real time: readings and timers
// are the system clock's, but a wait (sleep) resumes on the next turn of the event loop and moves
// the reading on to the wait's due time, as if the time had passed. A back-off then costs the
// test nothing, while debounces, time-outs and periodic timers keep to real time: a jump fires
// none of them.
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

private:
    // Shared with sleeping frames: a wait may resume after the clock is gone.
    std::shared_ptr<std::atomic<qint64>> m_skippedMs = std::make_shared<std::atomic<qint64>>(0);
};

} // namespace orvane
