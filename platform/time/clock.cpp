/*
 * Runs callbacks and resumes sleeping coroutines after a delay, either on Qt timers or on a
 * simulated time line moved by hand. Both kinds of timer reach the caller as a TimerHandle around
 * a TimerControl, so cancelling takes the same path whichever clock made them, and sleep() works
 * on both because it is built on singleShot(). The simulated clock shares each entry with its
 * handle: cancelling only clears a flag, and the entry leaves the list at the next schedule() or
 * advance(). Timers there are measured against m_elapsed, while m_now is just the reading shown to
 * callers.
 */
#include "platform/time/clock.h"

#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <iterator>
#include <utility>

namespace orvane {

using std::chrono::milliseconds;

TimerHandle::TimerHandle(std::shared_ptr<detail::TimerControl> control)
    : m_control(std::move(control))
{
}

TimerHandle::~TimerHandle()
{
    cancel();
}

TimerHandle::TimerHandle(TimerHandle&& other) noexcept : m_control(std::move(other.m_control)) {}

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept
{
    // Without this check, a handle assigned to itself would cancel the very timer it is meant to
    // keep.
    if (this != &other) {
        cancel();
        m_control = std::move(other.m_control);
    }
    return *this;
}

void TimerHandle::cancel()
{
    // The member is emptied before the control is called, so a second cancel(), or one on a
    // moved-from handle, finds null and does nothing.
    if (auto control = std::exchange(m_control, nullptr))
        control->cancel();
}

bool TimerHandle::isActive() const
{
    return m_control && m_control->isActive();
}

QDateTime Clock::nowUtc() const
{
    return now().toUTC();
}

namespace {

// Keeps the timer in the frame of the sleeping coroutine: a frame that is destroyed cancels it.
class SleepAwaiter
{
public:
    SleepAwaiter(Clock& clock, milliseconds delay) : m_clock(clock), m_delay(delay) {}

    bool await_ready() const noexcept { return m_delay <= milliseconds::zero(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        // Resuming ends the co_await and destroys this awaiter with its handle while the lambda is
        // still running. That works because both clocks run a copy of the callback, not the stored
        // one.
        m_timer = m_clock.singleShot(m_delay, [waiter] { waiter.resume(); });
    }
    void await_resume() const noexcept {}

private:
    Clock& m_clock;
    milliseconds m_delay;
    TimerHandle m_timer;
};

} // namespace

QCoro::Task<> Clock::sleep(milliseconds delay)
{
    co_await SleepAwaiter(*this, delay);
}

// ---- SystemClock

namespace {

class SystemTimer final : public detail::TimerControl
{
public:
    SystemTimer(milliseconds interval, bool singleShot, std::function<void()> callback)
        : m_timer(new QTimer), m_callback(std::move(callback))
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(singleShot);
        m_timer->setInterval(std::max(interval, milliseconds::zero()));
    }

    // The timer may be mid-emission when the last handle goes (a callback that drops its own
    // handle), so it is deleted on a later turn.
    ~SystemTimer() override
    {
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }

    static std::shared_ptr<SystemTimer> start(milliseconds interval, bool singleShot,
                                              std::function<void()> callback)
    {
        auto timer = std::make_shared<SystemTimer>(interval, singleShot, std::move(callback));
        // The connection holds only a weak reference. A strong one would form a cycle with the
        // timer it is attached to, and dropping the handle would no longer destroy anything. The
        // locked pointer keeps the object alive until the callback returns.
        QObject::connect(timer->m_timer, &QTimer::timeout,
                         [weak = std::weak_ptr<SystemTimer>(timer)] {
                             if (auto self = weak.lock())
                                 self->fire();
                         });
        timer->m_timer->start();
        return timer;
    }

    void cancel() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }

private:
    void fire()
    {
        // A copy, so a callback that cancels or replaces its own timer runs to its end.
        auto callback = m_callback;
        callback();
    }

    QTimer* m_timer;
    std::function<void()> m_callback;
};

} // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

TimerHandle SystemClock::singleShot(milliseconds delay, std::function<void()> callback)
{
    return TimerHandle(SystemTimer::start(delay, true, std::move(callback)));
}

TimerHandle SystemClock::periodic(milliseconds interval, std::function<void()> callback)
{
    // As on the fake clock: a zero interval would tick on every turn of the loop.
    interval = std::max(interval, milliseconds(1));
    return TimerHandle(SystemTimer::start(interval, false, std::move(callback)));
}

Clock& systemClock()
{
    // Never destroyed: handles may outlive static destruction order.
    static auto* clock = new SystemClock;
    return *clock;
}

// ---- FakeClock

struct FakeClock::Entry
{
    // A point on the m_elapsed scale, not a wall-clock time: a 1000 ms delay scheduled at 1500 is
    // due at 2500.
    milliseconds due;
    milliseconds interval; // zero for a single shot
    // Breaks ties between equal due times. A periodic entry takes a new number at each tick, so it
    // then goes behind timers already waiting for the same moment.
    quint64 sequence;
    std::function<void()> callback;
    bool active = true;
};

// Holds the entry, not the clock, so a handle outliving its clock is harmless.
class FakeClock::Control final : public detail::TimerControl
{
public:
    explicit Control(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
    void cancel() override { m_entry->active = false; }
    bool isActive() const override { return m_entry->active; }

private:
    std::shared_ptr<Entry> m_entry;
};

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start)) {}

FakeClock::~FakeClock() = default;

QDateTime FakeClock::now() const
{
    return m_now;
}

TimerHandle FakeClock::singleShot(milliseconds delay, std::function<void()> callback)
{
    return schedule(delay, milliseconds::zero(), std::move(callback));
}

TimerHandle FakeClock::periodic(milliseconds interval, std::function<void()> callback)
{
    // Zero marks a single shot in an entry, so a zero interval passed on unchanged would fire once
    // and then stop.
    interval = std::max(interval, milliseconds(1));
    return schedule(interval, interval, std::move(callback));
}

TimerHandle FakeClock::schedule(milliseconds delay, milliseconds interval,
                                std::function<void()> callback)
{
    dropCancelled();
    // A negative delay counts as zero and gives a due time equal to m_elapsed. Scheduled from a
    // callback, such a timer still falls inside the running advance() and fires there.
    auto entry = std::make_shared<Entry>(Entry{m_elapsed + std::max(delay, milliseconds::zero()),
                                               interval, m_nextSequence++, std::move(callback)});
    m_entries.push_back(entry);
    return TimerHandle(std::make_shared<Control>(std::move(entry)));
}

void FakeClock::dropCancelled()
{
    std::erase_if(m_entries, [](const auto& e) { return !e->active; });
}

void FakeClock::advance(milliseconds by)
{
    const milliseconds target = m_elapsed + std::max(by, milliseconds::zero());
    for (;;) {
        // Looked up afresh each round, because the last callback may have cancelled entries or
        // added some, which invalidates iterators into the list.
        dropCancelled();
        auto next =
            std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
                return std::pair(a->due, a->sequence) < std::pair(b->due, b->sequence);
            });
        // A timer due exactly at the target still fires: advance(1000 ms) from zero runs one due
        // at 1000.
        if (next == m_entries.end() || (*next)->due > target)
            break;
        // Held here: the callback may drop the last handle, or schedule and cancel others.
        std::shared_ptr<Entry> entry = *next;
        // The reading moves by the distance to the due time, so an offset made by setNow()
        // survives. It has to come before m_elapsed is updated, or the distance would be zero.
        m_now = m_now.addMSecs((entry->due - m_elapsed).count());
        m_elapsed = entry->due;
        if (entry->interval > milliseconds::zero()) {
            // The next tick is set before the callback runs, so the callback can cancel it. It
            // counts from the old due time, not from the target: with a 1000 ms interval,
            // advancing 2500 ms ticks at 1000 and 2000 and leaves 500 to wait.
            entry->due += entry->interval;
            entry->sequence = m_nextSequence++;
        } else {
            entry->active = false;
        }
        auto callback = entry->callback;
        callback();
    }
    // Covers the rest of the window after the last timer fired, or all of it if none did.
    m_now = m_now.addMSecs((target - m_elapsed).count());
    m_elapsed = target;
}

void FakeClock::setNow(QDateTime now)
{
    m_now = std::move(now);
}

int FakeClock::pendingTimers() const
{
    // The flag has to be checked, since cancelled entries can still be in the list.
    return static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->active; }));
}

std::vector<milliseconds> FakeClock::pendingDelays() const
{
    std::vector<std::shared_ptr<Entry>> active;
    std::copy_if(m_entries.begin(), m_entries.end(), std::back_inserter(active),
                 [](const auto& e) { return e->active; });
    std::sort(active.begin(), active.end(), [](const auto& a, const auto& b) {
        return std::pair(a->due, a->sequence) < std::pair(b->due, b->sequence);
    });
    std::vector<milliseconds> delays;
    for (const auto& e : active)
        delays.push_back(e->due - m_elapsed);
    return delays;
}

} // namespace orvane
