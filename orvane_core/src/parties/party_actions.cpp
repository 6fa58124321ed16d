/*
 * Runs each change of a party against the server, then marks what it made stale. Saving,
 * activation and treasury erasure share one refresh, while deletion invalidates the list alone.
 * The refresh stands after the awaited call, so a throw skips it.
 */
#include "parties/party_actions.h"

#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "parties/parties_providers.h"
#include "parties/party_insights_key.h"
#include "parties/party_list_controller.h"
#include "parties/party_statement_controller.h"

namespace orvane {

// Static and handed the reference, so a resumed coroutine can pass its own copy and needs no
// member of an object that may be gone. The detail is invalidated for this party alone, the
// statements as a whole family, whatever their date range.
void PartyActions::refreshWith(Ref& ref, qint64 partyId)
{
    ref.read(dashboardRefresherProvider)->afterMoneyMovement();
    ref.invalidate(partyDetailProvider(partyId));
    ref.invalidate(partyStatementControllerProvider);
}

void PartyActions::refresh(qint64 partyId)
{
    refreshWith(m_ref, partyId);
}

// Each copies the reference first: the awaited call may outlast this object.
QCoro::Task<PartySaveResult> PartyActions::save(PartyDraft draft, std::optional<qint64> id)
{
    Ref ref = m_ref;
    const std::shared_ptr<PartyRepository> repository = ref.read(partyRepositoryProvider);
    PartySaveResult result = co_await repository->saveParty(std::move(draft), id);
    // Uses the id from the answer: on a create, `id` is empty.
    refreshWith(ref, result.party.id);
    co_return result;
}

QCoro::Task<Party> PartyActions::setActive(qint64 id, bool active)
{
    Ref ref = m_ref;
    const std::shared_ptr<PartyRepository> repository = ref.read(partyRepositoryProvider);
    Party party = co_await repository->setPartyActive(id, active);
    refreshWith(ref, id);
    co_return party;
}

QCoro::Task<> PartyActions::deleteParty(qint64 id)
{
    Ref ref = m_ref;
    const std::shared_ptr<PartyRepository> repository = ref.read(partyRepositoryProvider);
    co_await repository->deleteParty(id);
    ref.invalidate(partyListControllerProvider);
}

QCoro::Task<> PartyActions::eraseTreasuryTransaction(qint64 partyId, qint64 transactionId)
{
    Ref ref = m_ref;
    const TreasuryTransactionEraser erase = ref.read(treasuryTransactionEraserProvider);
    co_await erase(transactionId);
    refreshWith(ref, partyId);
}

} // namespace orvane
