/*
 * Builds the home page notice naming the other platforms the program runs on. The constructor
 * subscribes to the intro flag and to the device report, then draws once; a change of either draws
 * again. build() reads the current values from the container each time and returns a finished
 * card, or null when there is nothing to show. The buttons keep no state here: one pushes a route,
 * the other passes the dismissal to the flag's notifier.
 */
#include "features/home/platform_intro_card.h"

#include "handoff/handoff_providers.h"
#include "handoff/models/handoff_models.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "version/platform_intro_controller.h"
#include "version/version_providers.h"
#include "widgets/material_icons.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

QString PlatformIntroCard::textFor(AppPlatform platform)
{
    switch (platform) {
    case AppPlatform::windows:
        return QStringLiteral(
            "اوروان روی اندروید و وب هم هست؛ هر جا بودید به حساب‌هایتان سر بزنید.");
    case AppPlatform::android:
        return QStringLiteral(
            "اوروان روی ویندوز و وب هم هست؛ برای کارهای پشت میز راحت‌تر است.");
    case AppPlatform::web:
        return QStringLiteral(
            "اوروان نسخه‌ی ویندوز و اندروید هم دارد؛ بدون نیاز به مرورگر، مستقیم از "
            "دستگاهتان باز می‌شود.");
    case AppPlatform::ios:
        return QStringLiteral("اوروان روی ویندوز، اندروید و وب در دسترس است.");
    case AppPlatform::other:
        // Falls through to the empty string below, which build() takes as a reason to show no
        // card.
        break;
    }
    return {};
}

PlatformIntroCard::PlatformIntroCard(ProviderContainer& container, QWidget* parent)
    : HomeNoticeCard(container, kKey, parent)
{
    // Both callbacks ignore the values they are handed, because build() reads them from the
    // container itself.
    m_subscriptions.push_back(
        m_container.listen(platformIntroProvider, [this](const auto&, const bool&) { render(); }));
    m_subscriptions.push_back(m_container.listen(
        deviceSeenProvider,
        [this](const auto&, const AsyncValue<std::optional<DeviceSeen>>&) { render(); }));
    // Drawn here and not from the base constructor: during that one a virtual call would not yet
    // reach this class's build().
    render();
}

SoftCard* PlatformIntroCard::build()
{
    bool shows = m_container.read(platformIntroProvider);
    // A user who already runs an installed client elsewhere needs no introduction; while the
    // report is unknown the card shows.
    const AsyncValue<std::optional<DeviceSeen>> seen = m_container.read(deviceSeenProvider);
    // Three tests in a row: the report has loaded, it holds a device, and that device is native. A
    // loaded but empty report therefore leaves the flag's answer standing.
    if (const auto* value = seen.valueOrNull(); value && *value && (*value)->native)
        shows = false;
    const QString text = textFor(m_container.read(currentAppPlatformProvider));
    if (!shows || text.isEmpty())
        return nullptr;
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor ink = theme.scheme.onSecondaryContainer;
    auto* body = new QWidget;
    QVBoxLayout* column = iconColumn(body, QStringLiteral("devices"), ink, 4);
    auto* label = homeText(text, TextRole::bodyMedium, ink, false, body);
    label->setWordWrap(true);
    column->addWidget(label);
    auto* open = new QPushButton(QStringLiteral("دانلود و نسخه‌ها"), body);
    open->setObjectName(kOpenKey);
    open->setProperty("orvaneVariant", QStringLiteral("text"));
    // The click handlers capture this pointer and not the card, so the container has to outlive
    // the buttons.
    ProviderContainer* container = &m_container;
    connect(open, &QPushButton::clicked, open, [container] {
        runDetached(container->read(routerProvider)->push(routes::kSettingsAppVersions));
    });
    column->addWidget(open, 0, Qt::AlignLeading);
    auto* close = new QToolButton(body);
    close->setObjectName(kDismissKey);
    close->setIcon(materialIcon(QStringLiteral("close"), ink, 20));
    close->setToolTip(QStringLiteral("بستن"));
    close->setAccessibleName(QStringLiteral("بستن"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, close,
            [container] { container->read(platformIntroProvider.notifier()).dismiss(); });
    // The row iconColumn laid out on the body: the close button ends it.
    static_cast<QHBoxLayout*>(body->layout())->addWidget(close, 0, Qt::AlignTop);
    return card(body, theme.scheme.secondaryContainer, QMargins(16, 12, 12, 12));
}

} // namespace orvane
