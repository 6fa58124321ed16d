#pragma once

// What the application image does when the host starts it, apart from reading the build.

#include "app/app_startup.h"

#include <QString>

class QWidget;

namespace orvane {

class AppRoot;

struct StartOptions
{
    BuildSettings settings;
    QString preferencesPath; // the preferences file, opened before the root scope exists
    QString fontsDir;        // the asset bundle's font folder
};

// Opens the preferences store, checks the settings while making the root overrides, creates
// the root scope, registers the UI font, sets right-to-left Persian (Iran), applies the theme
// and puts the root into `window` (its central widget, or its only child). Throws StartupError
// before anything is shown when a setting cannot be used.
AppRoot* startApplication(QWidget& window, const StartOptions& options);

} // namespace orvane
