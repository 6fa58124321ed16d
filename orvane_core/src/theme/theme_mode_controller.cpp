/*
 * Converts the theme mode to and from its stored name, lists the menu entries and settles whether
 * a mode shows dark. The controller's build reads the name from the preferences and setThemeMode
 * writes it back under the same key, so themeModeName and themeModeFromName must stay inverses of
 * each other.
 */
#include "theme/theme_mode_controller.h"

#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"

#include <QSettings>

namespace orvane {

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

// An empty optional equals no string, so a missing name falls through to system without a check of
// its own. The comparison is case-sensitive: "Dark" is system too.
ThemeMode themeModeFromName(const std::optional<QString>& name)
{
    if (name == QStringLiteral("light"))
        return ThemeMode::light;
    if (name == QStringLiteral("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

// Built once on first use and kept until the program ends, so the references themeOptionFor hands
// out stay valid.
const std::vector<ThemeOption>& themeOptions()
{
    static const std::vector<ThemeOption> options{
        {ThemeMode::system, QStringLiteral("brightness_auto_outlined"),
         QStringLiteral("پیرو سیستم")},
        {ThemeMode::light, QStringLiteral("light_mode_outlined"), QStringLiteral("روشن")},
        {ThemeMode::dark, QStringLiteral("dark_mode_outlined"), QStringLiteral("تاریک")},
    };
    return options;
}

const ThemeOption& themeOptionFor(ThemeMode mode)
{
    for (const ThemeOption& option : themeOptions())
        if (option.mode == mode)
            return option;
    // The fallback is the system entry only as long as that entry stays first in the list.
    return themeOptions().front();
}

bool systemPrefersDark()
{
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                       "Themes\\Personalize"),
        QSettings::NativeFormat);
    // A missing value counts as 1, the light setting.
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
#else
    return false;
#endif
}

bool isDarkMode(ThemeMode mode, bool systemDark)
{
    return mode == ThemeMode::dark || (mode == ThemeMode::system && systemDark);
}

ThemeMode ThemeModeController::build(Ref& ref)
{
    const auto preferences = ref.watch(sharedPreferencesProvider);
    try {
        return themeModeFromName(preferences->getText(kStorageKey));
    } catch (const PreferencesTypeError&) {
        return ThemeMode::system;
    }
}

QCoro::Task<> ThemeModeController::setThemeMode(ThemeMode mode)
{
    // The state changes before the first suspension, so the switch never waits for storage. The
    // store is held in a local across the co_await, and nothing after it touches the controller.
    setState(mode);
    const auto preferences = ref().read(sharedPreferencesProvider);
    try {
        co_await preferences->setText(kStorageKey, themeModeName(mode));
    } catch (const PreferencesWriteError&) {
        // The mode stays in effect for this run.
    }
}

} // namespace orvane
