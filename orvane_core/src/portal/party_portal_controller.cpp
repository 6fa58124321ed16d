/*
 * Runs the three changes to a party's portal through one shared coroutine, run(), which holds the
 * busy flag, the error handling and the refresh. The public methods only pick the action. Since
 * all three share that flag, a revoke asked for while an invite awaits is turned away as well, not
 * just a second invite.
 */
#include "portal/party_portal_controller.h"

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "platform/async/guarded.h"
#include "portal/portal_exception.h"
#include "portal/portal_invite.h"
#include "portal/portal_providers.h"
#include "portal/portal_repository.h"

namespace orvane {

// An absent status never equals the sent status, so it goes on as an empty string and reads as the
// general failure.
QString partyPortalInviteText(const std::optional<QString>& status,
                              const std::optional<QString>& channel)
{
    // The server answers 200 for every send it tried: only "sent" means the link went.
    if (status == kPortalInviteSentStatus)
        return QStringLiteral("لینک با ") + portalChannelWord(channel) +
               QStringLiteral(" فرستاده شد.");
    return portalInviteFailureText(status.value_or(QString()));
}

PartyPortalController::PartyPortalController(ProviderContainer& container, qint64 partyId,
                                             QObject* parent)
    : QObject(parent), m_container(container), m_partyId(partyId)
{
}

void PartyPortalController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

QCoro::Task<PartyPortalActionOutcome> PartyPortalController::enable()
{
    return run(Action::enable);
}

QCoro::Task<PartyPortalActionOutcome> PartyPortalController::invite()
{
    return run(Action::invite);
}

QCoro::Task<PartyPortalActionOutcome> PartyPortalController::revoke()
{
    return run(Action::revoke);
}

QCoro::Task<PartyPortalActionOutcome> PartyPortalController::run(Action action)
{
    // The default outcome has ran false and no message, which lets the caller tell a turned-away
    // call from one that finished quietly.
    if (m_busy)
        co_return PartyPortalActionOutcome{};
    setBusy(true);
    // Set before anything can throw, so a refused or failed action still reports that it ran.
    PartyPortalActionOutcome outcome{.ran = true};
    try {
        const std::shared_ptr<PortalRepository> repository =
            m_container.read(portalRepositoryProvider);
        const QString shopName = portalShopName(m_container.read(authControllerProvider));
        switch (action) {
        case Action::enable:
            co_await guarded(this, repository->enable(m_partyId, shopName));
            outcome.message = QStringLiteral("پورتال فعال شد. لینک را برای مشتری بفرستید.");
            break;
        case Action::invite: {
            const PartyPortal portal =
                co_await guarded(this, repository->invite(m_partyId, shopName));
            outcome.message =
                partyPortalInviteText(portal.lastInviteStatus, portal.lastInviteChannel);
            break;
        }
        // Revoke leaves the message empty on success; it gets a text only if one of the handlers
        // below supplies it.
        case Action::revoke:
            co_await guarded(this, repository->revoke(m_partyId));
            break;
        }
        // Each case breaks instead of returning so that all of them arrive here; an exception
        // skips this step and goes to its handler.
        m_container.invalidate(partyPortalProvider(m_partyId));
    } catch (const PortalException& error) {
        outcome.message = error.message();
    } catch (...) {
        // An answer of another shape: the user still hears that it did not work.
        outcome.message = genericFallbackText();
    }
    // Both handlers end without rethrowing, so this line follows success and failure alike.
    setBusy(false);
    co_return outcome;
}

PartyPortalController* makePartyPortalController(ProviderContainer& container, qint64 partyId,
                                                 QObject* parent)
{
    return new PartyPortalController(container, partyId, parent);
}

} // namespace orvane
