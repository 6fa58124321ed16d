/*
 * Checks when the platform introduction appears, over several simulated runs of the program. Each
 * run is a new ProviderContainer on the same in-memory store, so only what was written to the
 * store carries over. Reading the provider counts the run and decides whether to show; dismissing
 * hides the introduction and stops the count. Events are processed before a run ends, so that
 * pending work is done before the store is inspected.
 */
#include "foundation/foundation_providers.h"
#include "handoff/handoff_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "version/platform_intro_controller.h"
#include "version/version_providers.h"

#include <gtest/gtest.h>

namespace orvane::home_test {
namespace {

using testing::processEvents;

// One run of the program on this device: a fresh scope over the device's preferences.
bool runOnce(const std::shared_ptr<PreferencesStore>& device,
             AppPlatform platform = AppPlatform::windows)
{
    ProviderContainer run(
        std::vector<Override>{sharedPreferencesProvider.overrideWithValue(device),
                              currentAppPlatformProvider.overrideWithValue(platform)});
    const bool shows = run.read(platformIntroProvider);
    // Called while the container is still alive; it is destroyed on return.
    processEvents();
    return shows;
}

TEST(PlatformIntroTest, showsFromTheThirdRunUntilClosed)
{
    auto device = std::make_shared<MemoryPreferencesStore>();
    EXPECT_FALSE(runOnce(device));
    EXPECT_FALSE(runOnce(device));
    // The count goes 1, 2, 3, and the third run is the first to show.
    EXPECT_TRUE(runOnce(device));
    EXPECT_EQ(device->getInt(PlatformIntroController::kSessionsKey), 3);

    {
        ProviderContainer run(std::vector<Override>{sharedPreferencesProvider.overrideWithValue(
            std::shared_ptr<PreferencesStore>(device))});
        ASSERT_TRUE(run.read(platformIntroProvider));
        // Reading again in the same run counts nothing more.
        EXPECT_TRUE(run.read(platformIntroProvider));
        run.read(platformIntroProvider.notifier()).dismiss();
        EXPECT_FALSE(run.read(platformIntroProvider)) << "hidden at once";
        processEvents();
    }
    EXPECT_EQ(device->getBool(PlatformIntroController::kDismissedKey), true);
    // The run that closed the introduction had already been counted, which makes 4. The next run
    // must leave that number alone.
    EXPECT_EQ(device->getInt(PlatformIntroController::kSessionsKey), 4);
    EXPECT_FALSE(runOnce(device));
    EXPECT_EQ(device->getInt(PlatformIntroController::kSessionsKey), 4)
        << "the count stops once closed";
}

TEST(PlatformIntroTest, anUnknownPlatformNeverCountsOrShows)
{
    auto device = std::make_shared<MemoryPreferencesStore>();
    // Four runs, one more than a known platform needs. The key must stay absent, not be stored as
    // 0.
    for (int run = 0; run < 4; ++run)
        EXPECT_FALSE(runOnce(device, AppPlatform::other));
    EXPECT_FALSE(device->getInt(PlatformIntroController::kSessionsKey).has_value());
}

// A store whose reads fail.
class BrokenStore final : public PreferencesStore
{
public:
    // Throws from both typed reads that the introduction's stored flag and count need.
    std::optional<bool> getBool(const QString&) const override { throw std::runtime_error("x"); }
    std::optional<qint64> getInt(const QString&) const override { throw std::runtime_error("x"); }
    std::optional<QString> getText(const QString&) const override { return {}; }
    QStringList keys(const QString&) const override { return {}; }
    QCoro::Task<> setBool(QString, bool) override { co_return; }
    QCoro::Task<> setInt(QString, qint64) override { co_return; }
    QCoro::Task<> setText(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
};

TEST(PlatformIntroTest, aFailingStoreAnswersNo)
{
    // The exception must be turned into "do not show"; if it escaped, the test would fail.
    EXPECT_FALSE(runOnce(std::make_shared<BrokenStore>()));
}

} // namespace
} // namespace orvane::home_test
