#pragma once

// Puts the theme on the whole application and keeps it in step with the chosen theme mode.

#include "foundation/module_api.h"
#include "theme/orvane_theme.h"
#include "theme/theme_mode_controller.h"

#include <functional>

class QApplication;

namespace orvane {

// Palette, style sheet and font of the application; widgets repaint with it at once. The first
// call also sets up the desktop conventions every window shares: keyboard focus rings, Enter on
// buttons, pop-ups inside their window, and sheets shown as dialogs on medium and expanded
// windows.
void applyOrvaneTheme(QApplication& app, const OrvaneTheme& theme);

// The theme last applied, the light one before any: what custom painting reads its colours
// and tokens from.
ORVANE_MODULE_API const OrvaneTheme& currentOrvaneTheme();
const OrvaneTokens& orvaneTokens();

// Applies the light or the dark theme whenever the theme mode changes. The system appearance is
// read on each change; the switch is instant.
class ThemeBinding
{
public:
    ThemeBinding(ProviderContainer& container, QApplication& app,
                 std::function<bool()> systemDark = systemPrefersDark);

private:
    Subscription m_subscription;
};

} // namespace orvane
