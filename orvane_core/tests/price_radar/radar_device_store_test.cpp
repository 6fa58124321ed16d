// What the radar keeps on this device: its id, switches, today's count and the paused sites,
// each falling back to its default when the stored value is missing or damaged.

#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "platform/time/clock.h"
#include "price_radar/radar_device_store.h"

#include <gtest/gtest.h>

namespace orvane::radar_device_store_test {
namespace {

using namespace std::chrono_literals;
using testing::syncAwait;
using Store = SharedPrefsRadarDeviceStore;

// Tests reach the same preferences both through the store and directly, which lets them plant
// damaged values and see what was really written. `store` is built from the members above it, so
// it has to stay declared last.
class RadarDeviceStoreTest : public ::testing::Test
{
protected:
    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    // An hour before midnight, so that advancing 2 h lands on the next day at 01:00.
    const QDateTime now{QDate(2025, 3, 1), QTime(23, 0)};
    FakeClock clock{now};
    Store store{preferences, clock};
};

TEST_F(RadarDeviceStoreTest, AShortIdIsReplacedOnceAndKept)
{
    // Three characters are too few for an id, while the eight set further down are kept.
    syncAwait(preferences->setText(Store::kDeviceIdKey, QStringLiteral("abc")));
    const QString made = syncAwait(store.deviceId());
    EXPECT_TRUE(made.startsWith(QStringLiteral("dev-")));
    // The prefix "dev-" plus eight characters.
    EXPECT_EQ(made.size(), 12);
    EXPECT_EQ(made.mid(4).toLower(), made.mid(4));
    // The same id again shows that the new one was saved and not made up on each call.
    EXPECT_EQ(syncAwait(store.deviceId()), made);
    syncAwait(preferences->setText(Store::kDeviceIdKey, QStringLiteral("12345678")));
    EXPECT_EQ(syncAwait(store.deviceId()), "12345678");
}

TEST_F(RadarDeviceStoreTest, DamagedSwitchesReadAsOn)
{
    // Text under a key that should hold a switch; it must count as unset. `wifiOnly` was never
    // written and shows the plain default.
    syncAwait(preferences->setText(Store::kEnabledKey, QStringLiteral("no")));
    EXPECT_TRUE(syncAwait(store.enabled()));
    EXPECT_TRUE(syncAwait(store.wifiOnly()));
    syncAwait(store.setWifiOnly(false));
    EXPECT_FALSE(syncAwait(store.wifiOnly()));
}

TEST_F(RadarDeviceStoreTest, TheCountStartsAgainEachDay)
{
    syncAwait(store.addReads(40));
    EXPECT_EQ(syncAwait(store.readsToday()), 40);
    // Month and day are stored without leading zeros; a padded form would not match days already
    // saved.
    EXPECT_EQ(preferences->getText(Store::kReadsDayKey), "2025-3-1");
    clock.advance(2h);
    EXPECT_EQ(syncAwait(store.readsToday()), 0);
    // Counting resumes from zero on the new day: 3, not 43.
    syncAwait(store.addReads(3));
    EXPECT_EQ(syncAwait(store.readsToday()), 3);
    EXPECT_EQ(preferences->getInt(Store::kReadsKey), 3);

    syncAwait(preferences->setText(Store::kReadsKey, QStringLiteral("x")));
    EXPECT_EQ(syncAwait(store.readsToday()), 0);
}

TEST_F(RadarDeviceStoreTest, OnlyRunningPausesCount)
{
    // One pause ends in ten minutes and one ended ten minutes ago. The two entries below hold text
    // that is no time and a number, and reading must skip both without failing.
    syncAwait(store.setPausedUntil(QStringLiteral("shop"), now.addSecs(600)));
    syncAwait(store.setPausedUntil(QStringLiteral("old"), now.addSecs(-600)));
    syncAwait(
        preferences->setText(Store::kPausedPrefix + QStringLiteral("bad"), QStringLiteral("soon")));
    syncAwait(preferences->setInt(Store::kPausedPrefix + QStringLiteral("int"), 5));
    const auto paused = syncAwait(store.pausedUntil());
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_EQ(paused.at(QStringLiteral("shop")), now.addSecs(600));
    // A finished pause is filtered out on reading but stays stored.
    EXPECT_TRUE(preferences->getText(Store::kPausedPrefix + QStringLiteral("old")).has_value());
    // The end is written as local time, without the UTC mark.
    EXPECT_FALSE(
        preferences->getText(Store::kPausedPrefix + QStringLiteral("shop"))->endsWith(u'Z'));
}

} // namespace
} // namespace orvane::radar_device_store_test
