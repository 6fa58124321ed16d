/*
 * Connects the parties area to its client: party details and insights are read through one shared
 * repository, while lists and statements are run by controllers. Erasing a treasury transaction is
 * passed in as a plain function, so its users need not know the treasury client. Entries keyed by
 * a party, a query or an insights key are disposed when nothing watches them.
 */
#include "parties/parties_providers.h"

#include "api/api_providers.h"
#include "parties/party_actions.h"
#include "parties/party_insights_key.h"
#include "parties/party_list_controller.h"
#include "parties/party_repository.h"
#include "parties/party_statement_controller.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"

namespace orvane {

using namespace std::chrono_literals;

const Provider<std::shared_ptr<PartyRepository>> partyRepositoryProvider{[](Ref& ref) {
    return std::make_shared<PartyRepository>(ref.watch(generalApiClientProvider));
}};

const NotifierProvider<PartyListController> partyListControllerProvider;

const Family<qint64, FutureProvider<Party>> partyDetailProvider{
    [](Ref& ref, qint64 id) -> QCoro::Task<Party> {
        // The local shared pointer lives in the coroutine frame, so the repository survives until
        // the request finishes even if its provider is rebuilt meanwhile.
        const std::shared_ptr<PartyRepository> repository = ref.watch(partyRepositoryProvider);
        co_return co_await repository->getParty(id);
    },
    AutoDispose::yes};

// The actions object receives the Ref itself; this builder watches no client on its behalf.
const Provider<std::shared_ptr<PartyActions>> partyActionsProvider{
    [](Ref& ref) { return std::make_shared<PartyActions>(ref); }};

const Provider<TreasuryTransactionEraser> treasuryTransactionEraserProvider{[](Ref& ref) {
    std::shared_ptr<TreasuryAccountRepository> treasury =
        ref.watch(treasuryAccountRepositoryProvider);
    // The closure shares ownership of the treasury client, so an eraser kept by a caller stays
    // usable after this builder returns. The erase task goes back to the caller, who sees its
    // outcome.
    return TreasuryTransactionEraser(
        [treasury](qint64 transactionId) { return treasury->eraseTransaction(transactionId); });
}};

// As an entry instead of a constant, the wait can be overridden without touching the code that
// reads it.
const Provider<std::chrono::milliseconds> partySearchDebounceProvider{[](Ref&) { return 350ms; }};

const Family<PartyStatementQuery, NotifierProvider<PartyStatementController>>
    partyStatementControllerProvider{AutoDispose::yes};

// The key joins party and period, so the same party viewed over two periods gives two entries with
// separate requests.
const Family<PartyInsightsKey, FutureProvider<PartyInsights>> partyInsightsProvider{
    [](Ref& ref, PartyInsightsKey key) -> QCoro::Task<PartyInsights> {
        const std::shared_ptr<PartyRepository> repository = ref.watch(partyRepositoryProvider);
        co_return co_await repository->getInsights(key.partyId, key.period);
    },
    AutoDispose::yes};

} // namespace orvane
