#pragma once

// The parties area: its client, the party list, one party, its invoices, statement and
// insights, and the actions that change a party.

#include "platform/providers/provider_entries.h"

#include <QtGlobal>

#include <chrono>
#include <memory>

namespace orvane {

class PartyActions;
class PartyInvoicesController;
class PartyListController;
class PartyRepository;
class PartyStatementController;
struct Party;
struct PartyInsights;
struct PartyInsightsKey;
struct PartyStatementQuery;

// Kept alive; rebuilt whenever the general API client is.
extern const Provider<std::shared_ptr<PartyRepository>> partyRepositoryProvider;

// One per party id while its invoices tab is shown; showing the tab again starts from page 1.
extern const Family<qint64, NotifierProvider<PartyInvoicesController>>
    partyInvoicesControllerProvider;

// Kept for the whole scope. An invalidation builds the same controller again: its filters
// survive, a pending search does not.
extern const NotifierProvider<PartyListController> partyListControllerProvider;
// One party, freed when nothing watches it.
extern const Family<qint64, FutureProvider<Party>> partyDetailProvider;
extern const Provider<std::shared_ptr<PartyActions>> partyActionsProvider;
// The pause after typing before the party list searches; the root scope may override it.
extern const Provider<std::chrono::milliseconds> partySearchDebounceProvider;

// One statement per party and date range, freed when nothing watches it.
extern const Family<PartyStatementQuery, NotifierProvider<PartyStatementController>>
    partyStatementControllerProvider;
// One party's insights over one period, freed when nothing watches it.
extern const Family<PartyInsightsKey, FutureProvider<PartyInsights>> partyInsightsProvider;

} // namespace orvane
