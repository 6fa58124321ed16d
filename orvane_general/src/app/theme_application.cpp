#include "app/theme_application.h"

#include "providers/theme_providers.h"

#include <QApplication>

namespace orvane {
namespace {

OrvaneTheme& appliedTheme()
{
    static OrvaneTheme theme = buildOrvaneTheme();
    return theme;
}

} // namespace

void applyOrvaneTheme(QApplication& app, const OrvaneTheme& theme)
{
    appliedTheme() = theme;
    QApplication::setFont(theme.font(TextRole::bodyMedium));
    QApplication::setPalette(theme.palette());
    app.setStyleSheet(theme.styleSheet());
}

const OrvaneTheme& currentOrvaneTheme()
{
    return appliedTheme();
}

const OrvaneTokens& orvaneTokens()
{
    return appliedTheme().tokens;
}

ThemeBinding::ThemeBinding(ProviderContainer& container, QApplication& app,
                           std::function<bool()> systemDark)
{
    m_subscription = container.listen(
        themeModeControllerProvider,
        [&app, systemDark = std::move(systemDark)](const auto&, ThemeMode mode) {
            const bool dark = isDarkMode(mode, systemDark());
            applyOrvaneTheme(
                app, buildOrvaneTheme(dark ? orvaneDarkColorScheme() : orvaneLightColorScheme()));
        },
        FireImmediately::yes);
}

} // namespace orvane
