/*
 * Sends the portal invitation for one party and folds a reply, a refusal or an unexpected failure
 * into a single outcome for the caller. send() raises the sending flag before its first
 * suspension, awaits the repository through guarded, and lowers the flag after the try block,
 * where the normal path and both handlers meet.
 */
#include "portal/party_debt_reminder_controller.h"

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "platform/async/guarded.h"
#include "portal/portal_exception.h"
#include "portal/portal_invite.h"
#include "portal/portal_providers.h"
#include "portal/portal_repository.h"

namespace orvane {

PartyDebtReminderController::PartyDebtReminderController(ProviderContainer& container,
                                                         qint64 partyId, QObject* parent)
    : QObject(parent), m_container(container), m_partyId(partyId)
{
}

void PartyDebtReminderController::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    emit sendingChanged(sending);
}

QCoro::Task<PartyDebtReminderOutcome> PartyDebtReminderController::send()
{
    using Kind = PartyDebtReminderOutcome::Kind;
    // The flag is tested here and raised below with no suspension in between, so a call made while
    // another awaits gets the default outcome: ignored, with an empty message.
    if (m_sending)
        co_return PartyDebtReminderOutcome{};
    setSending(true);
    PartyDebtReminderOutcome outcome;
    try {
        const std::shared_ptr<PortalRepository> repository =
            m_container.read(portalRepositoryProvider);
        const QString shopName = portalShopName(m_container.read(authControllerProvider));
        const PartyPortal portal = co_await guarded(this, repository->invite(m_partyId, shopName));
        // Reached only once an answer has been parsed; an exception from the await jumps past it.
        m_container.invalidate(partyPortalProvider(m_partyId));
        // The server answers 200 for a send it tried: only "sent" means the message went.
        const QString status = portal.lastInviteStatus.value_or(QString());
        // A missing status has become an empty string, so it takes the else branch and gets the
        // general failure text.
        if (status == kPortalInviteSentStatus)
            outcome = {Kind::sent, QStringLiteral("یادآوری با ") +
                                       portalChannelWord(portal.lastInviteChannel) +
                                       QStringLiteral(" فرستاده شد.")};
        else
            outcome = {Kind::notSent, portalInviteFailureText(status)};
    } catch (const PortalException& error) {
        outcome = {Kind::notSent, error.message()};
    } catch (...) {
        // An answer of another shape: the user still hears that it did not go.
        outcome = {Kind::notSent, genericFallbackText()};
    }
    // Lowered before the outcome is returned, so listeners of sendingChanged hear of the end
    // before the awaiting caller resumes.
    setSending(false);
    co_return outcome;
}

PartyDebtReminderController* makePartyDebtReminderController(ProviderContainer& container,
                                                             qint64 partyId, QObject* parent)
{
    return new PartyDebtReminderController(container, partyId, parent);
}

} // namespace orvane
