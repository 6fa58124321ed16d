/*
 * Checks the fake clock's timers and sleeps by comparing what fired, and at which moment, with an
 * expected list. record() makes callbacks that append a name and the clock's distance from its
 * start; tests schedule them, move time with advance() and look at the list. Callbacks run inside
 * advance(), so no event loop or real waiting is involved. Handles are kept in variables because
 * dropping one cancels its timer.
 */
#include "platform/time/clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Must equal the default start of FakeClock: the fixture's clock is built with that default, and
// firing times are measured from here.
const QDateTime kStart(QDate(2025, 1, 1), QTime(12, 0));

// Records which timer fired and how far the clock had moved when it did.
class FakeClockTest : public ::testing::Test
{
protected:
    std::function<void()> record(QString name)
    {
        return [this, name] { fired.push_back({name, kStart.msecsTo(clock.now())}); };
    }

    struct Firing
    {
        QString name;
        qint64 atMs;
        bool operator==(const Firing&) const = default;
        friend void PrintTo(const Firing& f, std::ostream* os)
        {
            *os << f.name.toStdString() << "@" << f.atMs;
        }
    };

    FakeClock clock;
    std::vector<Firing> fired;
};

// Timers scheduled out of order, some at the same time, some by callbacks inside the window.
std::vector<TimerHandle> scheduleMixed(FakeClock& clock,
                                       const std::function<std::function<void()>(QString)>& rec,
                                       std::vector<TimerHandle>& spawned)
{
    std::vector<TimerHandle> handles;
    handles.push_back(clock.singleShot(3000ms, rec("c")));
    handles.push_back(clock.singleShot(1000ms, rec("a")));
    handles.push_back(clock.singleShot(2000ms, rec("b1")));
    handles.push_back(clock.singleShot(2000ms, rec("b2")));
    // rec is copied into the callback because the parameter may refer to a temporary that is gone
    // by the time the clock fires it. spawned belongs to the caller, so the new handles outlive
    // the callback and their timers stay alive.
    handles.push_back(clock.singleShot(1500ms, [&clock, &spawned, rec] {
        rec("spawner")();
        // Started at 1500, these are due at 1500, 2500 and 10500. The first fires in the same
        // advance(), ahead of b1 at 2000.
        spawned.push_back(clock.singleShot(0ms, rec("spawned-now")));
        spawned.push_back(clock.singleShot(1000ms, rec("spawned-later")));
        spawned.push_back(clock.singleShot(9000ms, rec("spawned-outside")));
    }));
    return handles;
}

// The same schedule advanced in different steps fires the same way: the steps are not what
// decides the order or the time each callback sees.
class FakeClockSteps : public FakeClockTest, public ::testing::WithParamInterface<std::vector<int>>
{
};

TEST_P(FakeClockSteps, FiresInTimeOrderEachAtItsOwnTime)
{
    std::vector<TimerHandle> spawned;
    auto handles = scheduleMixed(
        clock, [this](QString n) { return record(n); }, spawned);
    for (int step : GetParam())
        clock.advance(milliseconds(step));

    EXPECT_THAT(fired,
                ElementsAre(Firing{"a", 1000}, Firing{"spawner", 1500}, Firing{"spawned-now", 1500},
                            Firing{"b1", 2000}, Firing{"b2", 2000}, Firing{"spawned-later", 2500},
                            Firing{"c", 3000}));
    EXPECT_EQ(clock.now(), kStart.addMSecs(4000));
    EXPECT_EQ(clock.pendingTimers(), 1);
    // The one timer left is due at 1500 + 9000 = 10500, which is 6500 after the 4000 reached here.
    EXPECT_THAT(clock.pendingDelays(), ElementsAre(milliseconds(6500)));
}

// Each list adds up to 4000 ms. The third stops 1 ms short of the timers at 1000 and 1500 and then
// lands on them; the zero steps must not fire anything twice.
INSTANTIATE_TEST_SUITE_P(Steps, FakeClockSteps,
                         ::testing::Values(std::vector<int>{4000},
                                           std::vector<int>{1000, 500, 500, 2000},
                                           std::vector<int>{999, 1, 0, 499, 1, 2500},
                                           std::vector<int>{1500, 0, 2500}));

TEST_F(FakeClockTest, TimerIsNotDueBeforeItsTimeAndZeroDelayWaitsForAdvance)
{
    auto later = clock.singleShot(1000ms, record("later"));
    auto now = clock.singleShot(0ms, record("now"));
    // Treated as a zero delay, so it ties with the timer above and fires after it, having been
    // scheduled later.
    auto negative = clock.singleShot(-5ms, record("negative"));
    EXPECT_THAT(fired, IsEmpty()); // never synchronously
    EXPECT_THAT(clock.pendingDelays(), ElementsAre(0ms, 0ms, 1000ms));

    clock.advance(0ms);
    EXPECT_THAT(fired, ElementsAre(Firing{"now", 0}, Firing{"negative", 0}));
    clock.advance(999ms);
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_TRUE(later.isActive());
    clock.advance(1ms);
    EXPECT_EQ(fired.back(), (Firing{"later", 1000}));
    EXPECT_FALSE(later.isActive());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(FakeClockTest, PeriodicTicksOneIntervalAfterStartUntilCancelled)
{
    int ticks = 0;
    // Declared before it is assigned, so that the callback can capture the handle by reference and
    // cancel through it.
    TimerHandle periodic;
    periodic = clock.periodic(1000ms, [&] {
        record("tick")();
        if (++ticks == 3)
            periodic.cancel(); // from inside its own callback
    });
    clock.advance(999ms);
    EXPECT_THAT(fired, IsEmpty());
    // Brings the total to 2500: ticks at 1000 and 2000 have run, and the next, at 3000, is 500
    // away.
    clock.advance(1501ms);
    EXPECT_THAT(fired, ElementsAre(Firing{"tick", 1000}, Firing{"tick", 2000}));
    EXPECT_THAT(clock.pendingDelays(), ElementsAre(500ms));

    clock.advance(10s);
    EXPECT_THAT(fired,
                ElementsAre(Firing{"tick", 1000}, Firing{"tick", 2000}, Firing{"tick", 3000}));
    EXPECT_FALSE(periodic.isActive());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(FakeClockTest, PeriodicInterleavesWithSingleShots)
{
    auto periodic = clock.periodic(400ms, record("p"));
    auto single = clock.singleShot(1000ms, record("s"));
    // The window ends exactly on the third periodic tick, which is therefore included.
    clock.advance(1200ms);
    EXPECT_THAT(fired, ElementsAre(Firing{"p", 400}, Firing{"p", 800}, Firing{"s", 1000},
                                   Firing{"p", 1200}));
}

TEST_F(FakeClockTest, PeriodicWithZeroIntervalStillLetsAdvanceEnd)
{
    int ticks = 0;
    auto periodic = clock.periodic(0ms, [&] { ++ticks; });
    clock.advance(5ms);
    // A zero interval counts as 1 ms, giving ticks at 1, 2, 3, 4 and 5.
    EXPECT_EQ(ticks, 5);
}

TEST_F(FakeClockTest, DestroyingOrReplacingTheHandleCancels)
{
    {
        auto dropped = clock.singleShot(100ms, record("dropped"));
    }
    TimerHandle replaced = clock.singleShot(100ms, record("replaced"));
    // The new timer is scheduled first; the assignment then cancels the one held so far, so
    // "replaced" never fires.
    replaced = clock.singleShot(200ms, record("replacement"));
    TimerHandle explicitlyCancelled = clock.singleShot(100ms, record("cancelled"));
    explicitlyCancelled.cancel();
    TimerHandle moved = clock.singleShot(300ms, record("moved"));
    TimerHandle movedTo(std::move(moved));
    moved.cancel(); // the moved-from handle owns nothing any more

    EXPECT_EQ(clock.pendingTimers(), 2);
    EXPECT_FALSE(explicitlyCancelled.isActive());
    EXPECT_FALSE(TimerHandle().isActive());
    clock.advance(1s);
    EXPECT_THAT(fired, ElementsAre(Firing{"replacement", 200}, Firing{"moved", 300}));
}

TEST_F(FakeClockTest, CallbackCancellingALaterTimerInTheSameWindowStopsIt)
{
    TimerHandle victim = clock.singleShot(2000ms, record("victim"));
    auto killer = clock.singleShot(1000ms, [&] {
        record("killer")();
        // Assigning an empty handle cancels the victim. advance() drops its entry before choosing
        // the next timer, so the one due at 2000 is not reached although the window runs to 5000.
        victim = TimerHandle();
    });
    clock.advance(5s);
    EXPECT_THAT(fired, ElementsAre(Firing{"killer", 1000}));
}

TEST_F(FakeClockTest, HandleOutlivingItsClockIsHarmless)
{
    TimerHandle handle;
    {
        FakeClock shortLived;
        // The handle's control shares ownership of the entry, which is why its state can still be
        // read and changed after the clock is destroyed.
        handle = shortLived.singleShot(1s, [] {});
    }
    EXPECT_TRUE(handle.isActive()); // never fired, and the clock that could fire it is gone
    handle.cancel();
    EXPECT_FALSE(handle.isActive());
}

TEST_F(FakeClockTest, SetNowMovesTheWallClockOnly)
{
    auto timer = clock.singleShot(1000ms, record("t"));
    const QDateTime jump(QDate(2030, 6, 1), QTime(8, 30));
    clock.setNow(jump);
    EXPECT_EQ(clock.now(), jump);
    EXPECT_EQ(clock.nowUtc(), jump.toUTC());
    EXPECT_THAT(clock.pendingDelays(), ElementsAre(1000ms));
    EXPECT_THAT(fired, IsEmpty());

    clock.advance(1000ms);
    // Only the count is compared: the recorded time is measured from kStart and so includes the
    // jump to 2030.
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(clock.now(), jump.addMSecs(1000));
}

TEST_F(FakeClockTest, SleepingCoroutinesResumeInsideAdvanceAtTheirTime)
{
    // The capture lives in this lambda object, not in the coroutine frame, so sleeper must stay in
    // scope until the last sleep has resumed. The name and the delay are taken by value and do
    // live in the frame.
    auto sleeper = [this](QString name, milliseconds delay) -> QCoro::Task<> {
        co_await clock.sleep(delay);
        record(name)();
    };
    // Dropping the returned Task does not end the coroutine: it runs up to its sleep within this
    // call and goes on when advance() fires the timer.
    sleeper("long", 2000ms);
    sleeper("short", 500ms);
    sleeper("zero", 0ms); // completes at once, without waiting for the clock
    EXPECT_THAT(fired, ElementsAre(Firing{"zero", 0}));
    EXPECT_EQ(clock.pendingTimers(), 2);

    clock.advance(1000ms);
    EXPECT_THAT(fired, ElementsAre(Firing{"zero", 0}, Firing{"short", 500}));
    clock.advance(1000ms);
    EXPECT_THAT(fired, ElementsAre(Firing{"zero", 0}, Firing{"short", 500}, Firing{"long", 2000}));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(FakeClockTest, SleepsInALoopChainWithinOneAdvance)
{
    auto poller = [this]() -> QCoro::Task<> {
        for (int i = 0; i < 3; ++i) {
            // Each wait starts at the due time of the one before, not at the end of the window, so
            // the wake-ups fall at 2000, 4000 and 6000 within a single advance of 7000.
            co_await clock.sleep(2s);
            record("poll")();
        }
    };
    poller();
    clock.advance(7s);
    EXPECT_THAT(fired,
                ElementsAre(Firing{"poll", 2000}, Firing{"poll", 4000}, Firing{"poll", 6000}));
}

} // namespace
} // namespace orvane
