#pragma once

// The treasury area: its clients, the cheque lists, the cheque writes, the treasury accounts and
// their balance summary.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class ChequeFormController;
class ChequeListController;
struct ChequeListQuery;
class ChequeRepository;
class TreasuryAccountListController;
class TreasuryAccountRepository;
class TreasuryBalanceSummaryController;

// Kept alive; rebuilt whenever the general API client is.
extern const Provider<std::shared_ptr<ChequeRepository>> chequeRepositoryProvider;
extern const Provider<std::shared_ptr<TreasuryAccountRepository>> treasuryAccountRepositoryProvider;

// One list per filter, kept for the whole root scope. An invalidation builds the same controller
// again, so the filters the user chose survive it.
extern const Family<ChequeListQuery, NotifierProvider<ChequeListController>>
    chequeListControllerProvider;
extern const NotifierProvider<ChequeFormController> chequeFormControllerProvider;
// Loaded on first use and never disposed.
extern const NotifierProvider<TreasuryAccountListController> treasuryAccountListControllerProvider;
extern const NotifierProvider<TreasuryBalanceSummaryController>
    treasuryBalanceSummaryControllerProvider;

} // namespace orvane
