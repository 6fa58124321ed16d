#include "foundation/foundation_providers.h"
#include "nav/nav_providers.h"
#include "nav/rail_visibility_controller.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvane {
namespace {

using testing::syncAwait;

// One of the three settings, reached through its own entry and setter.
struct Setting
{
    const char* name;
    QString key;
    bool defaultValue;
    const EntryOf<bool>* entry;
    std::function<void(ProviderContainer&, bool)> set;

    bool read(ProviderContainer& container) const { return container.read(*entry); }
};

const std::vector<Setting>& settings()
{
    static const std::vector<Setting> all = {
        {"sidebarPinned", QStringLiteral("nav.sidebar_pinned"), false, &sidebarPinnedProvider,
         [](ProviderContainer& c, bool v) {
             c.read(sidebarPinnedProvider.notifier()).setPinned(v);
         }},
        {"railOnPrimary", QStringLiteral("nav.rail_expanded_on_primary"), true,
         &railExpandedOnPrimaryProvider,
         [](ProviderContainer& c, bool v) {
             c.read(railExpandedOnPrimaryProvider.notifier()).setExpanded(v);
         }},
        {"railOnSubpage", QStringLiteral("nav.rail_expanded_on_subpage"), false,
         &railExpandedOnSubpageProvider,
         [](ProviderContainer& c, bool v) {
             c.read(railExpandedOnSubpageProvider.notifier()).setExpanded(v);
         }},
    };
    return all;
}

std::unique_ptr<ProviderContainer> containerWith(std::shared_ptr<PreferencesStore> store)
{
    return std::make_unique<ProviderContainer>(
        std::vector<Override>{sharedPreferencesProvider.overrideWithValue(std::move(store))});
}

class RailVisibilityTest : public ::testing::TestWithParam<Setting>
{
protected:
    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
};

TEST_P(RailVisibilityTest, firstReadComesFromTheStoreAndFallsBackToTheDefault)
{
    const Setting& setting = GetParam();
    struct Stored
    {
        const char* name;
        std::function<QCoro::Task<>(PreferencesStore&, const QString&)> write;
        bool expected;
    };
    const std::vector<Stored> cases = {
        {"missing", [](PreferencesStore&, const QString&) -> QCoro::Task<> { co_return; },
         setting.defaultValue},
        {"true", [](PreferencesStore& s, const QString& k) { return s.setBool(k, true); }, true},
        {"false", [](PreferencesStore& s, const QString& k) { return s.setBool(k, false); }, false},
        {"text", [](PreferencesStore& s, const QString& k) { return s.setText(k, "true"); },
         setting.defaultValue},
        {"integer", [](PreferencesStore& s, const QString& k) { return s.setInt(k, 1); },
         setting.defaultValue},
    };
    for (const Stored& stored : cases) {
        SCOPED_TRACE(stored.name);
        auto fresh = std::make_shared<MemoryPreferencesStore>();
        syncAwait(stored.write(*fresh, setting.key));
        const auto container = containerWith(fresh);
        EXPECT_EQ(setting.read(*container), stored.expected);
    }
}

TEST_P(RailVisibilityTest, aChangeShowsAtOnceAndIsStoredUnderItsOwnKeyOnly)
{
    const Setting& setting = GetParam();
    const auto container = containerWith(store);
    std::vector<bool> seen;
    const Subscription sub = container->listen(
        *setting.entry, [&seen](const auto&, bool next) { seen.push_back(next); });

    setting.set(*container, !setting.defaultValue);
    EXPECT_EQ(seen, std::vector<bool>{!setting.defaultValue});
    EXPECT_EQ(setting.read(*container), !setting.defaultValue);
    EXPECT_EQ(store->keys(), QStringList{setting.key});
    EXPECT_EQ(store->getBool(setting.key), !setting.defaultValue);

    // Setting the value it already has notifies nobody.
    setting.set(*container, !setting.defaultValue);
    EXPECT_EQ(seen.size(), 1u);

    // The others are untouched.
    for (const Setting& other : settings()) {
        if (other.key != setting.key) {
            EXPECT_EQ(other.read(*container), other.defaultValue) << other.name;
        }
    }
}

TEST_P(RailVisibilityTest, aFailedWriteKeepsTheNewValueForThisRun)
{
    const Setting& setting = GetParam();
    store->setFailWrites(true);
    const auto container = containerWith(store);
    EXPECT_NO_THROW(setting.set(*container, !setting.defaultValue));
    testing::processEvents();
    EXPECT_EQ(setting.read(*container), !setting.defaultValue);
}

TEST_P(RailVisibilityTest, theChoiceSurvivesARestart)
{
    const Setting& setting = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    for (const bool value : {!setting.defaultValue, setting.defaultValue}) {
        {
            const auto container = containerWith(
                std::shared_ptr<PreferencesStore>(JsonFilePreferencesStore::open(path)));
            setting.set(*container, value);
            testing::processEvents();
        }
        const auto reopened =
            containerWith(std::shared_ptr<PreferencesStore>(JsonFilePreferencesStore::open(path)));
        EXPECT_EQ(setting.read(*reopened), value);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, RailVisibilityTest, ::testing::ValuesIn(settings()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane
