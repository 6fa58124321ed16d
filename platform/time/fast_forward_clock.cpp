#include "platform/time/fast_forward_clock.h"

#include <algorithm>
#include <coroutine>
#include <mutex>
#include <tuple>
#include <utility>

namespace orvane {

using std::chrono::milliseconds;

namespace {

// Resumes on a later turn of the event loop; a frame destroyed meanwhile cancels its timer.
class NextTurn
{
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_timer = systemClock().singleShot(milliseconds::zero(), [waiter] { waiter.resume(); });
    }
    void await_resume() const noexcept {}

private:
    TimerHandle m_timer;
};

QDateTime readingWith(const std::atomic<qint64>& skippedMs)
{
    return systemClock().now().addMSecs(skippedMs.load());
}

} // namespace

QDateTime FastForwardClock::now() const
{
    return readingWith(*m_skippedMs);
}

struct FastForwardClock::Shot
{
    qint64 dueMs;
    quint64 sequence;
    std::function<void()> callback;
    TimerHandle timer;
    bool active = true;

    void fire()
    {
        if (!std::exchange(active, false))
            return;
        timer.cancel();
        // The callback may drop the handle, and with it this shot.
        const auto callbackToRun = std::move(callback);
        callbackToRun();
    }
};

// Holds the shot, not the clock, so a handle outliving its clock is harmless.
class FastForwardClock::ShotControl final : public detail::TimerControl
{
public:
    explicit ShotControl(std::shared_ptr<Shot> shot) : m_shot(std::move(shot)) {}
    void cancel() override
    {
        m_shot->active = false;
        m_shot->timer.cancel();
        m_shot->callback = nullptr;
    }
    bool isActive() const override { return m_shot->active; }

private:
    std::shared_ptr<Shot> m_shot;
};

qint64 FastForwardClock::shotTimeMs() const
{
    return systemClock().now().toMSecsSinceEpoch() + m_letPassMs;
}

TimerHandle FastForwardClock::singleShot(milliseconds delay, std::function<void()> callback)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_shots, [](const auto& shot) { return !shot->active; });
    auto shot = std::make_shared<Shot>(Shot{
        shotTimeMs() + std::max<qint64>(delay.count(), 0), m_nextShot++, std::move(callback), {}});
    shot->timer = systemClock().singleShot(delay, [weak = std::weak_ptr<Shot>(shot)] {
        if (const auto alive = weak.lock())
            alive->fire();
    });
    m_shots.push_back(shot);
    return TimerHandle(std::make_shared<ShotControl>(std::move(shot)));
}

void FastForwardClock::skip(milliseconds by)
{
    if (by <= milliseconds::zero())
        return;
    // Time passes shot by shot, so one a callback starts is due from its callback's time. What
    // is let pass comes to `by` in all, whatever real time the callbacks take besides.
    qint64 passed = 0;
    const auto letPass = [&](qint64 ms) {
        ms = std::min(ms, by.count() - passed);
        if (ms > 0) {
            passed += ms;
            m_letPassMs += ms;
            *m_skippedMs += ms;
        }
    };
    const qint64 until = shotTimeMs() + by.count();
    for (;;) {
        std::shared_ptr<Shot> next;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& shot : m_shots)
                if (shot->active && shot->dueMs <= until &&
                    (!next ||
                     std::tie(shot->dueMs, shot->sequence) < std::tie(next->dueMs, next->sequence)))
                    next = shot;
        }
        if (!next)
            break;
        letPass(next->dueMs - shotTimeMs());
        next->fire();
    }
    letPass(by.count());
    std::lock_guard lock(m_mutex);
    std::erase_if(m_shots, [](const auto& shot) { return !shot->active; });
}

TimerHandle FastForwardClock::periodic(milliseconds interval, std::function<void()> callback)
{
    return systemClock().periodic(interval, std::move(callback));
}

QCoro::Task<> FastForwardClock::sleep(milliseconds delay)
{
    if (delay <= milliseconds::zero())
        co_return;
    const auto skippedMs = m_skippedMs;
    const QDateTime due = readingWith(*skippedMs).addMSecs(delay.count());
    co_await NextTurn();
    // Only what is still missing: a wait that overlapped another one already got part of it.
    const qint64 missing = readingWith(*skippedMs).msecsTo(due);
    if (missing > 0)
        *skippedMs += missing;
}

milliseconds FastForwardClock::skipped() const
{
    return milliseconds(m_skippedMs->load());
}

} // namespace orvane
