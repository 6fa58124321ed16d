/*
 * Shows a bell with the number of unread announcements and opens the what's-new route when
 * pressed. showCount turns a number into icon, tooltip, accessible name and badge; the constructor
 * calls it for the present count, the subscription for a new one, and the palette hook to repaint
 * the last one, kept in m_unread.
 */
#include "features/announcements/announcement_bell_button.h"

#include "announcements/announcements_controller.h"
#include "announcements/announcements_providers.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/icon_count_badge.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>

namespace orvane {

QString AnnouncementBellButton::badgeText(int unread)
{
    if (unread <= 0)
        return {};
    return unread >= 10 ? QStringLiteral("9+") : QString::number(unread);
}

// Gives the exact number where the badge is capped: 25 unread show as "9+" on the bell and as 25
// here.
QString AnnouncementBellButton::tooltipFor(int unread)
{
    if (unread <= 0)
        return QStringLiteral("تازه‌ها");
    return QStringLiteral("تازه‌ها، ") + QString::number(unread) +
           QStringLiteral(" مورد خوانده‌نشده");
}

AnnouncementBellButton::AnnouncementBellButton(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), m_container(container)
{
    setObjectName(kKey);
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this,
            [this] { runDetached(m_container.read(routerProvider)->push(routes::kWhatsNew)); });
    // Selecting the count keeps the listener to that number instead of the whole announcements
    // state.
    m_subscription =
        m_container.listen(announcementsControllerProvider.select(
                               [](const AnnouncementsState& state) { return state.unreadCount(); }),
                           [this](const auto&, const int& next) { showCount(next); });
    showCount(m_container.read(announcementsControllerProvider).unreadCount());
    // The icon and the badge are made with fixed theme colours, so a palette change has to build
    // them again for the same count.
    onPaletteChange(this, [this] { showCount(m_unread); });
}

void AnnouncementBellButton::showCount(int unread)
{
    m_unread = unread;
    const OrvaneTheme& theme = currentOrvaneTheme();
    setIcon(materialIcon(unread > 0 ? QStringLiteral("notifications_active_outlined")
                                    : QStringLiteral("notifications_none_outlined"),
                         theme.scheme.onSurface, 24));
    setToolTip(tooltipFor(unread));
    setAccessibleName(tooltipFor(unread));
    // The badge is replaced, not updated. The pointer is cleared at once because placeBadge tests
    // it, and at a count of 0 no new badge follows.
    delete m_badge;
    m_badge = nullptr;
    if (unread > 0) {
        auto* badge =
            new IconCountBadge(badgeText(unread), theme.scheme.error, theme.scheme.onError, this);
        badge->setObjectName(kBadgeKey);
        m_badge = badge;
        placeBadge();
        // A child added to a parent that is already visible stays hidden until it is shown.
        badge->show();
    }
}

void AnnouncementBellButton::placeBadge()
{
    if (m_badge)
        m_badge->place();
}

void AnnouncementBellButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    placeBadge();
}

} // namespace orvane
