#include "providers/accounting_providers.h"

#include "accounting/accounting_tools_repository.h"
#include "accounting/chart_of_accounts_controller.h"
#include "accounting/chart_of_accounts_repository.h"
#include "accounting/fiscal_year_controller.h"
#include "accounting/fiscal_year_repository.h"
#include "auth/auth_controller.h"
#include "auth/auth_state.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"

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

const FutureProvider<ChartOfAccountsBootstrapOptions> chartOfAccountsBootstrapOptionsProvider{
    [](Ref& ref) -> QCoro::Task<ChartOfAccountsBootstrapOptions> {
        // Whether a chart exists is the active business's own answer.
        ref.watch(authControllerProvider.select(&activeTenantIdOf));
        const auto repository = ref.watch(chartOfAccountsRepositoryProvider);
        co_return co_await repository->fetchBootstrapOptions();
    }};

} // namespace orvane
