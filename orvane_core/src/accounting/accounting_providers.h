#pragma once

// The books the server keeps: fiscal years, the chart of accounts and the accounting tools.
// Every entry lives as long as the root scope.

#include "platform/providers/provider_entries.h"

#include <memory>
#include <optional>

namespace orvane {

class AccountLedgerController;
class AccountingToolsRepository;
class JournalActions;
class JournalListController;
class ChartOfAccountsController;
class ChartOfAccountsRepository;
class FiscalYearController;
class FiscalYearRepository;
struct BalanceSheet;
struct ChartOfAccountsBootstrapOptions;
struct IncomeStatement;
struct TrialBalance;

// Each on the general API client, rebuilt with it.
extern const Provider<std::shared_ptr<FiscalYearRepository>> fiscalYearRepositoryProvider;
extern const Provider<std::shared_ptr<ChartOfAccountsRepository>> chartOfAccountsRepositoryProvider;
extern const Provider<std::shared_ptr<AccountingToolsRepository>> accountingToolsRepositoryProvider;

// Both follow the active business.
extern const NotifierProvider<FiscalYearController> fiscalYearControllerProvider;
extern const NotifierProvider<ChartOfAccountsController> chartOfAccountsControllerProvider;

// The journal as one screen shows it: it starts empty each time that screen opens.
extern const NotifierProvider<JournalListController> journalListControllerProvider;
// The ledger of one account, for as long as a screen shows it.
extern const Family<qint64, NotifierProvider<AccountLedgerController>>
    accountLedgerControllerProvider;
// Posting and reversing entries.
extern const Provider<std::shared_ptr<JournalActions>> journalActionsProvider;

// The three statements of a fiscal year (none: the server's choice), while a screen shows them.
extern const Family<std::optional<qint64>, FutureProvider<TrialBalance>> trialBalanceProvider;
extern const Family<std::optional<qint64>, FutureProvider<IncomeStatement>> incomeStatementProvider;
extern const Family<std::optional<qint64>, FutureProvider<BalanceSheet>> balanceSheetProvider;

// Read once per business; not refreshed after a bootstrap.
extern const FutureProvider<ChartOfAccountsBootstrapOptions>
    chartOfAccountsBootstrapOptionsProvider;

} // namespace orvane
