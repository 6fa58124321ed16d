#pragma once

// The parties area: its client, the party list, one party, its statement and insights, and the
// actions that change a party.

#include "platform/providers/provider_entries.h"

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

namespace orvane {

class PartyActions;
class PartyListController;
class PartyRepository;
class PartyStatementController;
struct Party;
struct PartyInsights;
struct PartyInsightsKey;
struct PartyStatementQuery;

// Kept alive; rebuilt whenever the general API client is.
extern const Provider<std::shared_ptr<PartyRepository>> partyRepositoryProvider;

// Kept for the whole scope. An invalidation builds the same controller again: its filters
// survive, a pending search does not.
extern const NotifierProvider<PartyListController> partyListControllerProvider;
// One party, freed when nothing watches it.
extern const Family<qint64, FutureProvider<Party>> partyDetailProvider;
extern const Provider<std::shared_ptr<PartyActions>> partyActionsProvider;

// Erases one treasury transaction of a party's records. The treasury sits above the parties, so
// its client comes in through this entry, filled where the program is composed.
using TreasuryTransactionEraser = std::function<QCoro::Task<>(qint64 transactionId)>;
extern const Provider<TreasuryTransactionEraser> treasuryTransactionEraserProvider;
// The pause after typing before the party list searches; the root scope may override it.
extern const Provider<std::chrono::milliseconds> partySearchDebounceProvider;

// One statement per party and date range, freed when nothing watches it.
extern const Family<PartyStatementQuery, NotifierProvider<PartyStatementController>>
    partyStatementControllerProvider;
// One party's insights over one period, freed when nothing watches it.
extern const Family<PartyInsightsKey, FutureProvider<PartyInsights>> partyInsightsProvider;

} // namespace orvane
