/*
 * Implements a header button with a count badge. A change in either watched provider calls
 * recount(), which reads both and hands the total to showCount(); that stores it and rebuilds icon
 * and badge.
 */
#include "features/invoicing/received_inbox_action.h"

#include "connected_business/connected_business_models.h"
#include "connected_business/connected_business_providers.h"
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

ReceivedInboxAction::ReceivedInboxAction(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), m_container(container)
{
    setObjectName(kKey);
    setToolTip(kTooltip);
    setAccessibleName(kTooltip);
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] {
        runDetached(m_container.read(routerProvider)->push(routes::kPurchasesReceived));
    });
    // Watching keeps both lists loaded while the button is shown; either answer recounts.
    m_received = m_container.listen(receivedInvoicesProvider,
                                    [this](const auto&, const auto&) { recount(); });
    m_incoming = m_container.listen(incomingConnectionsProvider,
                                    [this](const auto&, const auto&) { recount(); });
    // Shows a count from what the providers hold now, without waiting for a change.
    recount();
    // Icon and badge take their colours when made, so a palette change rebuilds them from the
    // stored count.
    onPaletteChange(this, [this] { showCount(m_count); });
}

void ReceivedInboxAction::recount()
{
    showCount(pendingInboxCount(m_container.read(receivedInvoicesProvider),
                                m_container.read(incomingConnectionsProvider)));
}

void ReceivedInboxAction::showCount(qint64 count)
{
    m_count = count;
    const OrvaneTheme& theme = currentOrvaneTheme();
    setIcon(materialIcon(QStringLiteral("inbox_outlined"), theme.scheme.onSurface, 24));
    // Replaced on every call. The pointer is cleared at once because resizeEvent() tests it, and a
    // count of 0 returns with no badge: going from 3 to 0 removes it.
    delete m_badge;
    m_badge = nullptr;
    if (count <= 0)
        return;
    m_badge =
        new IconCountBadge(QString::number(count), theme.scheme.error, theme.scheme.onError, this);
    m_badge->setObjectName(kBadgeKey);
    m_badge->place();
    // A child created after its parent is visible stays hidden until shown.
    m_badge->show();
}

void ReceivedInboxAction::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    if (m_badge)
        m_badge->place();
}

} // namespace orvane
