/*
 * Turns the general API client into accounting data in two steps: repositories wrap the client,
 * and the reports and bootstrap options watch a repository and await one call on it. Because each
 * step watches the one before, a replaced client reaches the reports as a new fetch. List and
 * ledger state lives in notifier controllers, while journal operations sit in an object that is
 * handed the Ref.
 */
#include "accounting/accounting_providers.h"

#include "accounting/account_ledger_controller.h"
#include "accounting/accounting_tools_repository.h"
#include "accounting/chart_of_accounts_controller.h"
#include "accounting/chart_of_accounts_repository.h"
#include "accounting/fiscal_year_controller.h"
#include "accounting/fiscal_year_repository.h"
#include "accounting/journal_actions.h"
#include "accounting/journal_list_controller.h"
#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"

namespace orvane {

const Provider<std::shared_ptr<FiscalYearRepository>> fiscalYearRepositoryProvider{[](Ref& ref) {
    return std::make_shared<FiscalYearRepository>(ref.watch(generalApiClientProvider));
}};

const Provider<std::shared_ptr<ChartOfAccountsRepository>> chartOfAccountsRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<ChartOfAccountsRepository>(ref.watch(generalApiClientProvider));
    }};

const Provider<std::shared_ptr<AccountingToolsRepository>> accountingToolsRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<AccountingToolsRepository>(ref.watch(generalApiClientProvider));
    }};

const NotifierProvider<FiscalYearController> fiscalYearControllerProvider;
const NotifierProvider<ChartOfAccountsController> chartOfAccountsControllerProvider;

const NotifierProvider<JournalListController> journalListControllerProvider{AutoDispose::yes};

// Keyed by a 64-bit id, so two ledgers open at once do not share a controller.
const Family<qint64, NotifierProvider<AccountLedgerController>> accountLedgerControllerProvider{
    AutoDispose::yes};

// Passes the Ref itself rather than a repository, so what the actions depend on is decided inside
// JournalActions.
const Provider<std::shared_ptr<JournalActions>> journalActionsProvider{
    [](Ref& ref) { return std::make_shared<JournalActions>(ref); }};

// The optional year is the key: nullopt and 5 are two separate entries, each with its own fetch
// and result.
const Family<std::optional<qint64>, FutureProvider<TrialBalance>> trialBalanceProvider{
    [](Ref& ref, std::optional<qint64> year) -> QCoro::Task<TrialBalance> {
        // This local shared_ptr lives in the coroutine frame and keeps the repository alive until
        // the reply, even if its provider is rebuilt meanwhile.
        const auto repository = ref.watch(accountingToolsRepositoryProvider);
        co_return co_await repository->trialBalance(year);
    },
    AutoDispose::yes};

const Family<std::optional<qint64>, FutureProvider<IncomeStatement>> incomeStatementProvider{
    [](Ref& ref, std::optional<qint64> year) -> QCoro::Task<IncomeStatement> {
        const auto repository = ref.watch(accountingToolsRepositoryProvider);
        co_return co_await repository->incomeStatement(year);
    },
    AutoDispose::yes};

const Family<std::optional<qint64>, FutureProvider<BalanceSheet>> balanceSheetProvider{
    [](Ref& ref, std::optional<qint64> year) -> QCoro::Task<BalanceSheet> {
        const auto repository = ref.watch(accountingToolsRepositoryProvider);
        co_return co_await repository->balanceSheet(year);
    },
    AutoDispose::yes};

// The select narrows the session to its tenant id: going from business 3 to 7 fetches again, while
// a session change that keeps 3 does not.
const FutureProvider<ChartOfAccountsBootstrapOptions> chartOfAccountsBootstrapOptionsProvider{
    [](Ref& ref) -> QCoro::Task<ChartOfAccountsBootstrapOptions> {
        // Whether a chart exists is the active business's own answer.
        ref.watch(authControllerProvider.select(&activeTenantIdOf));
        const auto repository = ref.watch(chartOfAccountsRepositoryProvider);
        co_return co_await repository->fetchBootstrapOptions();
    }};

} // namespace orvane
