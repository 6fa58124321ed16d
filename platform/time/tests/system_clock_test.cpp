#include "platform/testing/sync_await.h"
#include "platform/time/clock.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Zero-delay timers: no real waiting, only later turns of the event loop.
TEST(SystemClock, FiresOnALaterTurnAndNotOnceCancelled)
{
    Clock& clock = systemClock();
    int fired = 0;
    int cancelledFired = 0;
    auto timer = clock.singleShot(0ms, [&] { ++fired; });
    auto cancelled = clock.singleShot(0ms, [&] { ++cancelledFired; });
    cancelled.cancel();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(timer.isActive());

    testing::processEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(cancelledFired, 0);
    EXPECT_LE(qAbs(clock.now().msecsTo(QDateTime::currentDateTime())), 1000);
}

} // namespace
} // namespace orvane
