/*
 * Runs the seller's two connection actions through one shared coroutine, run, which holds the busy
 * flag from before the request until its outcome is settled. Failures become message text in the
 * outcome, and a success invalidates the party's provider so that watchers load the new state.
 */
#include "connected_business/party_connection_controller.h"

#include "api/connection_status.h"
#include "connected_business/connected_business_exception.h"
#include "connected_business/connected_business_providers.h"
#include "connected_business/connected_business_repository.h"
#include "platform/async/guarded.h"

namespace orvane {

PartyConnectionController::PartyConnectionController(ProviderContainer& container, qint64 partyId,
                                                     QObject* parent)
    : QObject(parent), m_container(container), m_partyId(partyId)
{
}

void PartyConnectionController::setBusy(bool busy)
{
    // The signal fires only on a real change.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

QCoro::Task<PartyConnectionActionOutcome> PartyConnectionController::offer()
{
    return run(true);
}

QCoro::Task<PartyConnectionActionOutcome> PartyConnectionController::end()
{
    return run(false);
}

QCoro::Task<PartyConnectionActionOutcome> PartyConnectionController::run(bool offering)
{
    // No suspension lies between this test and setBusy, so a second click cannot slip in; it gets
    // ran = false and no message.
    if (m_busy)
        co_return PartyConnectionActionOutcome{};
    setBusy(true);
    PartyConnectionActionOutcome outcome{.ran = true};
    // Reading the provider is inside the try too, so its failure also ends as text.
    try {
        const std::shared_ptr<ConnectedBusinessRepository> repository =
            m_container.read(connectedBusinessRepositoryProvider);
        if (offering) {
            co_await guarded(this, repository->offer(m_partyId));
            outcome.message =
                QStringLiteral("پیشنهاد ثبت شد. لینک پورتال را برای مشتری بفرستید تا تأیید کند.");
        } else {
            // Ending leaves the message empty, so a success shows nothing.
            co_await guarded(this, repository->end(m_partyId));
        }
        // Reached only after success; a failed request jumps past it and the shown connection
        // stays.
        m_container.invalidate(partyConnectionProvider(m_partyId));
    } catch (const ConnectedBusinessException& error) {
        outcome.message = error.message();
    } catch (...) {
        // An answer of another shape: the block keeps its state and the user hears it failed.
        outcome.message = genericFallbackText();
    }
    // Both handlers fall through to here, so the flag clears after a failure as well.
    setBusy(false);
    co_return outcome;
}

PartyConnectionController* makePartyConnectionController(ProviderContainer& container,
                                                         qint64 partyId, QObject* parent)
{
    return new PartyConnectionController(container, partyId, parent);
}

} // namespace orvane
