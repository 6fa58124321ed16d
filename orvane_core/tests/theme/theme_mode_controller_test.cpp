/*
 * Checks how the theme mode is read from the preferences, changed, announced and written back.
 * Each test builds a provider container over a preferences store, in memory or in a JSON file, and
 * works through the theme mode controller. A second container over the same file plays the part of
 * the next start. The last tests cover the menu options and the step from a mode to light or dark.
 */
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "theme/theme_mode_controller.h"
#include "theme/theme_providers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::syncAwait;

// Overrides only the preferences provider, so a test chooses the store and keeps its own pointer
// to it if it wants to look inside.
std::unique_ptr<ProviderContainer> containerWith(std::shared_ptr<PreferencesStore> store)
{
    return std::make_unique<ProviderContainer>(
        std::vector<Override>{sharedPreferencesProvider.overrideWithValue(std::move(store))});
}

struct StoredCase
{
    const char* name;
    // A function rather than a text, so that a case can store nothing at all or a value of another
    // type.
    std::function<QCoro::Task<>(PreferencesStore&)> store;
    ThemeMode expected;
};

class StoredThemeModeTest : public ::testing::TestWithParam<StoredCase>
{
};

TEST_P(StoredThemeModeTest, isReadOnFirstUse)
{
    auto store = std::make_shared<MemoryPreferencesStore>();
    // The value must be stored before the controller is first read, since that read decides the
    // starting mode.
    syncAwait(GetParam().store(*store));
    const auto container = containerWith(store);
    EXPECT_EQ(container->read(themeModeControllerProvider), GetParam().expected);
}

// Only the exact lower-case names count. "Dark", an unknown text, a flag under the same key and a
// missing entry all give the system mode, without an error.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredThemeModeTest,
    ::testing::Values(
        StoredCase{"nothing", [](PreferencesStore&) -> QCoro::Task<> { co_return; },
                   ThemeMode::system},
        StoredCase{"light",
                   [](PreferencesStore& s) { return s.setText("app.theme_mode", "light"); },
                   ThemeMode::light},
        StoredCase{"dark", [](PreferencesStore& s) { return s.setText("app.theme_mode", "dark"); },
                   ThemeMode::dark},
        StoredCase{"system",
                   [](PreferencesStore& s) { return s.setText("app.theme_mode", "system"); },
                   ThemeMode::system},
        StoredCase{"otherCapitalisation",
                   [](PreferencesStore& s) { return s.setText("app.theme_mode", "Dark"); },
                   ThemeMode::system},
        StoredCase{"unknownText",
                   [](PreferencesStore& s) { return s.setText("app.theme_mode", "sepia"); },
                   ThemeMode::system},
        StoredCase{"notAText",
                   [](PreferencesStore& s) { return s.setBool("app.theme_mode", true); },
                   ThemeMode::system}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThemeModeControllerTest, aChoiceSwitchesAtOnceAndTheNextStartOpensWithIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        const auto container =
            containerWith(std::shared_ptr<PreferencesStore>(JsonFilePreferencesStore::open(path)));
        // Declared before the subscription, so it is destroyed after it and the callback never
        // writes to a dead vector.
        std::vector<ThemeMode> seen;
        // Firing immediately records the starting mode, which is why system is the first entry
        // expected below.
        const Subscription sub = container->listen(
            themeModeControllerProvider,
            [&seen](const auto&, ThemeMode mode) { seen.push_back(mode); }, FireImmediately::yes);

        auto task =
            container->read(themeModeControllerProvider.notifier()).setThemeMode(ThemeMode::dark);
        // The state changed before the write finished.
        EXPECT_EQ(seen, (std::vector<ThemeMode>{ThemeMode::system, ThemeMode::dark}));
        // The write has to finish before the file is reopened, or the second container might still
        // find the old content.
        syncAwait(std::move(task));
    }
    const auto reopened =
        containerWith(std::shared_ptr<PreferencesStore>(JsonFilePreferencesStore::open(path)));
    EXPECT_EQ(reopened->read(themeModeControllerProvider), ThemeMode::dark);
}

TEST(ThemeModeControllerTest, storesTheModeName)
{
    auto store = std::make_shared<MemoryPreferencesStore>();
    const auto container = containerWith(store);
    // Light comes first because an empty store already starts in system mode; this way every step
    // is a real change. Choosing system must store its name, not leave "light" behind.
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::system, ThemeMode::dark}) {
        syncAwait(container->read(themeModeControllerProvider.notifier()).setThemeMode(mode));
        EXPECT_EQ(store->getText(QStringLiteral("app.theme_mode")), themeModeName(mode));
    }
    EXPECT_EQ(themeModeName(ThemeMode::system), QStringLiteral("system"));
    EXPECT_EQ(themeModeName(ThemeMode::light), QStringLiteral("light"));
    EXPECT_EQ(themeModeName(ThemeMode::dark), QStringLiteral("dark"));
}

TEST(ThemeModeControllerTest, aFailedWriteKeepsTheChosenModeForThisRun)
{
    auto store = std::make_shared<MemoryPreferencesStore>();
    // Every write now fails. The task must still end without an exception, and the mode stays
    // changed in memory even though it was not stored.
    store->setFailWrites(true);
    const auto container = containerWith(store);
    EXPECT_NO_THROW(syncAwait(
        container->read(themeModeControllerProvider.notifier()).setThemeMode(ThemeMode::light)));
    EXPECT_EQ(container->read(themeModeControllerProvider), ThemeMode::light);
}

TEST(ThemeOptionsTest, menuOrderIconsAndLabels)
{
    const auto& options = themeOptions();
    // Stops the test before the indexing below if an option is missing. The positions are checked
    // one by one because they are the menu order.
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].mode, ThemeMode::system);
    EXPECT_EQ(options[0].icon, QStringLiteral("brightness_auto_outlined"));
    EXPECT_EQ(options[0].label, QStringLiteral("پیرو سیستم"));
    EXPECT_EQ(options[1].mode, ThemeMode::light);
    EXPECT_EQ(options[1].icon, QStringLiteral("light_mode_outlined"));
    EXPECT_EQ(options[1].label, QStringLiteral("روشن"));
    EXPECT_EQ(options[2].mode, ThemeMode::dark);
    EXPECT_EQ(options[2].icon, QStringLiteral("dark_mode_outlined"));
    EXPECT_EQ(options[2].label, QStringLiteral("تاریک"));
}

TEST(ThemeModeTest, systemFollowsTheDesktopAndTheOthersAreFixed)
{
    // The second argument is the desktop's own setting. It decides only in system mode; the fixed
    // modes are tested with the opposite value to show that they ignore it.
    EXPECT_TRUE(isDarkMode(ThemeMode::system, true));
    EXPECT_FALSE(isDarkMode(ThemeMode::system, false));
    EXPECT_TRUE(isDarkMode(ThemeMode::dark, false));
    EXPECT_FALSE(isDarkMode(ThemeMode::light, true));
#ifndef Q_OS_WIN
    // Outside Windows the desktop is expected to count as light, so system mode ends up light
    // there. Nothing is asserted on Windows.
    EXPECT_FALSE(systemPrefersDark());
#endif
}

} // namespace
} // namespace orvane
