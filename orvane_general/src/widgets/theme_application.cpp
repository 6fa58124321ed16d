#include "widgets/theme_application.h"

#include "platform/ui/desktop_style.h"
#include "platform/ui/enter_presses_buttons.h"
#include "platform/ui/focus_return.h"
#include "platform/ui/modal.h"
#include "platform/ui/popup_placement.h"
#include "platform/ui/text_follows_its_direction.h"
#include "platform/ui/wheel_scrolls_pages.h"
#include "platform/ui/wrapped_labels.h"
#include "theme/theme_providers.h"
#include "widgets/focus_ring.h"
#include "widgets/responsive_layout.h"

#include <QApplication>
#include <QPointer>

namespace orvane {
namespace {

// What every window of the program shares besides colours: its style (no shortcut letters
// underlined in right-to-left text), focus rings, Enter on buttons, the focus back where it was
// after a menu or a busy control, a focused field kept in view, the wheel on pages rather than on
// fields passed over, pop-ups kept inside their window, multi-line fields set by their text's
// direction, wrapped lines kept whole, and sheets as dialogs on wide windows.
void installDesktopConventions(QApplication& app)
{
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    installDesktopStyle(app);
    FocusRing::install(app);
    pressFocusedButtonsOnEnter(app);
    giveFocusBackOnClose(app);
    giveFocusBackWhenEnabled(app);
    keepFocusedFieldsInView(app);
    wheelScrollsPastUnfocusedFields(app);
    keepPopupsInsideWindows(app);
    textFieldsFollowTheirText(app);
    wrappedLabelsKeepTheirLineEnds(app);
    setSheetDialogMinWindowWidth(kMediumWindowWidth);
}

OrvaneTheme& appliedTheme()
{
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
