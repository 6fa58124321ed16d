/*
 * A text button that asks for the accounting view and reports the outcome in a snack bar. A press
 * starts switchAppView() as detached work and returns at once, handing it a callback for the
 * message. That callback holds the snack bar host and not the button, so it does not depend on the
 * button still existing.
 */
#include "widgets/go_to_accounting_view_button.h"

#include "onboarding/switch_app_view.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QPointer>

namespace orvane {
namespace {

constexpr int kIconSize = 18;

} // namespace

GoToAccountingViewButton::GoToAccountingViewButton(ProviderContainer& container, QWidget* parent)
    : QPushButton(kLabel, parent), m_container(container)
{
    setObjectName(kObjectName);
    setProperty("orvaneVariant", QStringLiteral("text"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSize, kIconSize));
    // The icon is made in the theme's primary colour, so it has to be made again on each palette
    // change.
    refreshIcon();
    connect(this, &QPushButton::clicked, this, &GoToAccountingViewButton::press);
    onPaletteChange(this, [this] { refreshIcon(); });
}

void GoToAccountingViewButton::press()
{
    // The host is taken now: the notice holding the button may be gone when the answer comes.
    QPointer<SnackBarHost> host(SnackBarHost::of(this));
    ShowMessage show = [host](const QString& message) {
        // The QPointer turns null if the host is destroyed first, and the message is then dropped.
        if (host)
            host->show(SnackBar{.text = message});
    };
    runDetached(switchAppView(m_container, AppView::accounting, std::move(show)));
}

void GoToAccountingViewButton::refreshIcon()
{
    setIcon(
        materialIcon(QStringLiteral("swap_horiz"), currentOrvaneTheme().scheme.primary, kIconSize));
}

} // namespace orvane
