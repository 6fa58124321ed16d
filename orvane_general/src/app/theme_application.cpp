/*
 * Puts a theme on the whole application and follows the theme mode. ThemeBinding turns each mode
 * into a light or dark theme; applyOrvaneTheme stores it before setting font, palette and style
 * sheet, so code reacting to those changes already reads the new one.
 */
#include "app/theme_application.h"

#include "platform/ui/modal.h"
#include "providers/theme_providers.h"
#include "widgets/focus_ring.h"
#include "widgets/responsive_layout.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

namespace orvane {
namespace {

// Menus get rounded corners: their window must let the corners through.
class MenuSurfaces final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* menu = qobject_cast<QMenu*>(watched))
                menu->setAttribute(Qt::WA_TranslucentBackground);
        }
        // False lets the event continue; this filter sits on the application and sees the events
        // of other objects too.
        return false;
    }
};

// What every window of the program shares besides colours: focus rings, menu surfaces, and
// sheets as dialogs on wide windows.
void installDesktopConventions(QApplication& app)
{
    // Switching from light to dark comes through here again and must not add a second filter. The
    // QPointer clears itself when the application is destroyed, so a later one is set up anew.
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    FocusRing::install(app);
    app.installEventFilter(new MenuSurfaces(&app));
    setSheetDialogMinWindowWidth(kMediumWindowWidth);
}

OrvaneTheme& appliedTheme()
{
    // Built on first use, so the tokens can be read before any theme has been applied.
    static OrvaneTheme theme = buildOrvaneTheme();
    return theme;
}

} // namespace

void applyOrvaneTheme(QApplication& app, const OrvaneTheme& theme)
{
    appliedTheme() = theme;
    installDesktopConventions(app);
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
    // The first theme is applied during construction; app must outlive this subscription.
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
