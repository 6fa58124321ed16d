#include "platform/time/fast_forward_clock.h"

#include <coroutine>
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

TimerHandle FastForwardClock::singleShot(milliseconds delay, std::function<void()> callback)
{
    return systemClock().singleShot(delay, std::move(callback));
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
