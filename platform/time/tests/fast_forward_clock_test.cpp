#include "platform/testing/sync_await.h"
#include "platform/time/fast_forward_clock.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::driveUntil;
using testing::processEvents;

// Hour-long waits: had any of them run in real time, the test would time out instead.
class FastForwardClockTest : public ::testing::Test
{
protected:
    // Sleeps each delay in turn, keeping the reading at each wake-up under `name`.
    QCoro::Task<> sleeper(QString name, std::vector<milliseconds> delays)
    {
        for (const milliseconds delay : delays) {
            co_await clock.sleep(delay);
            woke[name].push_back(clock.now());
        }
    }

    bool awake(const QString& name, size_t times) { return woke[name].size() == times; }

    FastForwardClock clock;
    std::map<QString, std::vector<QDateTime>> woke;
};

TEST_F(FastForwardClockTest, AWaitResumesOnALaterTurnAtItsDueTime)
{
    const QDateTime start = clock.now();
    sleeper("hour", {1h});
    sleeper("two hours", {2h});
    sleeper("zero", {0ms});
    sleeper("negative", {-5ms});
    EXPECT_TRUE(awake("zero", 1)) << "no suspension for no delay";
    EXPECT_TRUE(awake("negative", 1));
    EXPECT_FALSE(awake("hour", 1)) << "not within the call";
    EXPECT_FALSE(awake("two hours", 1));

    ASSERT_TRUE(driveUntil([&] { return awake("hour", 1) && awake("two hours", 1); }));
    EXPECT_GE(start.msecsTo(woke["hour"][0]), milliseconds(1h).count());
    EXPECT_GE(start.msecsTo(woke["two hours"][0]), milliseconds(2h).count());
    // Overlapping waits count once: the reading is two hours on, not three.
    EXPECT_LE(clock.skipped(), 2h);
    EXPECT_GT(clock.skipped(), 2h - testing::kPatience);
    EXPECT_LT(start.msecsTo(clock.now()), milliseconds(2h + testing::kPatience).count());
}

TEST_F(FastForwardClockTest, WaitsInALoopEachMoveTheReadingOn)
{
    const QDateTime start = clock.now();
    sleeper("poll", {1h, 1h, 1h});
    ASSERT_TRUE(driveUntil([&] { return awake("poll", 3); }));
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(start.msecsTo(woke["poll"][size_t(i)]), milliseconds(1h).count() * (i + 1))
            << "wake-up " << i;
    EXPECT_GT(clock.skipped(), 3h - testing::kPatience);
}

// A jump is no time passing for timers: a periodic one does not catch up on missed ticks.
TEST_F(FastForwardClockTest, TimersKeepToRealTimeAcrossAJump)
{
    int shots = 0;
    int ticks = 0;
    TimerHandle shot = clock.singleShot(30min, [&] { ++shots; });
    TimerHandle tick = clock.periodic(1min, [&] { ++ticks; });
    TimerHandle now = clock.singleShot(0ms, [&] { ++shots; });
    sleeper("hour", {1h});
    ASSERT_TRUE(driveUntil([&] { return awake("hour", 1); }));
    processEvents();
    EXPECT_EQ(shots, 1) << "only the zero-delay timer";
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(shot.isActive());
    EXPECT_TRUE(tick.isActive());
}

// A skip is time passing for the single shots due within it, in their order, and for what they
// start; not for those due later, cancelled ones or periodic timers.
TEST_F(FastForwardClockTest, ASkipFiresTheSingleShotsDueWithinItInOrder)
{
    const QDateTime start = clock.now();
    std::vector<QString> fired;
    TimerHandle later = clock.singleShot(300ms, [&] { fired.push_back("300"); });
    TimerHandle chained;
    TimerHandle first = clock.singleShot(100ms, [&] {
        fired.push_back("100");
        chained = clock.singleShot(150ms, [&] { fired.push_back("100+150"); });
    });
    TimerHandle beyond = clock.singleShot(1h, [&] { fired.push_back("hour"); });
    TimerHandle dropped = clock.singleShot(50ms, [&] { fired.push_back("cancelled"); });
    int ticks = 0;
    TimerHandle tick = clock.periodic(10ms * 60'000, [&] { ++ticks; });
    dropped.cancel();

    clock.skip(400ms);
    EXPECT_EQ(fired, (std::vector<QString>{"100", "100+150", "300"}));
    EXPECT_FALSE(first.isActive());
    EXPECT_FALSE(later.isActive());
    EXPECT_TRUE(beyond.isActive());
    EXPECT_TRUE(tick.isActive());
    EXPECT_EQ(ticks, 0);
    EXPECT_GE(start.msecsTo(clock.now()), 400);
    EXPECT_EQ(clock.skipped(), 400ms);

    // What fired does not fire again; a cancelled one not even once it is due.
    beyond.cancel();
    clock.skip(2h);
    EXPECT_EQ(fired.size(), 3u);
}

TEST(FastForwardClock, AWaitOutlivesItsClock)
{
    auto clock = std::make_unique<FastForwardClock>();
    bool resumed = false;
    auto wait = [](Clock& on, bool& done) -> QCoro::Task<> {
        co_await on.sleep(1h);
        done = true;
    };
    wait(*clock, resumed);
    clock.reset();
    ASSERT_TRUE(driveUntil([&] { return resumed; }));
}

} // namespace
} // namespace orvane
