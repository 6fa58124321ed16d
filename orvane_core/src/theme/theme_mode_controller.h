#pragma once

// The appearance the user chose (follow the system, light or dark), kept on the device.

#include "platform/providers/providers.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <vector>

namespace orvane {

enum class ThemeMode { system, light, dark };

// The stored name: "system", "light" or "dark".
QString themeModeName(ThemeMode mode);
// Exactly "light" or "dark"; anything else, or nothing, is system.
ThemeMode themeModeFromName(const std::optional<QString>& name);

// One item of the appearance menu; the icon is named by the Material icon set.
struct ThemeOption
{
    ThemeMode mode;
    QString icon;
    QString label;
};

// Follow the system, light, dark: in this order.
const std::vector<ThemeOption>& themeOptions();
const ThemeOption& themeOptionFor(ThemeMode mode);

// True when the desktop asks for dark applications: Windows' AppsUseLightTheme is 0. Qt 6.4 has
// no colour-scheme hint, so elsewhere this is false.
bool systemPrefersDark();

// Whether `mode` shows the dark theme, given the system's appearance.
bool isDarkMode(ThemeMode mode, bool systemDark);

class ThemeModeController : public Notifier<ThemeMode>
{
public:
    static inline const QString kStorageKey = QStringLiteral("app.theme_mode");

    // The stored mode; a missing, unknown or unreadable value is system.
    ThemeMode build(Ref& ref) override;

    // Switches at once, then stores the choice. A failed write keeps the mode for this run and
    // is not reported.
    QCoro::Task<> setThemeMode(ThemeMode mode);
};

} // namespace orvane
