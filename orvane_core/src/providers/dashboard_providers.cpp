/*
 * Connects the dashboard to its client and names the entries a refresh covers. The fetching
 * entries go through businessRepository, so a new client or a switch of business reads them again,
 * and they are dropped once unwatched. The three controller entries use default options and have
 * no build code here. The refresher is given pointers to entries of this area, of parties and of
 * treasury.
 */
#include "dashboard/dashboard_providers.h"

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "dashboard/dashboard_controllers.h"
#include "dashboard/dashboard_repository.h"
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "parties/parties_providers.h"
#include "parties/party_list_controller.h"
#include "treasury/cheque_list_controller.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_balance_summary_controller.h"
#include "treasury/treasury_providers.h"

namespace orvane {

// Collects the addresses of the entries handed to the refresher. They are namespace-scope objects,
// so the pointers stay valid while the program runs. An entry not listed here, such as
// atRiskCustomersProvider, is not passed on.
DashboardRefreshTargets dashboardRefreshTargets()
{
    DashboardRefreshTargets targets;
    targets.receivablesPayables = &receivablesPayablesControllerProvider;
    targets.dashboardTrends = &dashboardTrendsControllerProvider;
    targets.lowStock = &lowStockProvider;
    targets.treasuryBalanceSummary = &treasuryBalanceSummaryControllerProvider;
    targets.partyList = &partyListControllerProvider;
    targets.treasuryAccountList = &treasuryAccountListControllerProvider;
    targets.chequeLists = &chequeListControllerProvider;
    return targets;
}

namespace {

// The repository, watched together with the active business so that a switch reads again.
std::shared_ptr<DashboardRepository> businessRepository(Ref& ref)
{
    // Registers the dependency only; select keeps session changes that leave the business id alone
    // from causing a new read.
    ref.watch(authControllerProvider.select(&activeTenantIdOf));
    return ref.watch(dashboardRepositoryProvider);
}

} // namespace

const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider{[](Ref& ref) {
    return std::make_shared<DashboardRepository>(ref.watch(generalApiClientProvider));
}};

const NotifierProvider<DashboardPeriodController> dashboardPeriodControllerProvider;
const NotifierProvider<DashboardTrendsController> dashboardTrendsControllerProvider;
const NotifierProvider<ReceivablesPayablesController> receivablesPayablesControllerProvider;

const FutureProvider<LowStockSummary> lowStockProvider{
    [](Ref& ref) -> QCoro::Task<LowStockSummary> {
        // Both dependencies are registered before the coroutine suspends, and the local shared_ptr
        // keeps the client alive until the reply arrives, even if the entry is rebuilt meanwhile.
        const auto repository = businessRepository(ref);
        co_return co_await repository->getLowStock();
    },
    AutoDispose::yes};

const FutureProvider<AtRiskCustomers> atRiskCustomersProvider{
    [](Ref& ref) -> QCoro::Task<AtRiskCustomers> {
        const auto repository = businessRepository(ref);
        co_return co_await repository->getAtRiskCustomers();
    },
    AutoDispose::yes};

const FutureProvider<ProductSnapshot> productSnapshotProvider{
    [](Ref& ref) -> QCoro::Task<ProductSnapshot> {
        const auto repository = businessRepository(ref);
        co_return co_await repository->getProductSnapshot();
    },
    AutoDispose::yes};

// One member per period: each holds its own result, and a switch of business makes those in use
// read again.
const Family<DashboardPeriod, FutureProvider<ProductInsights>> productInsightsProvider{
    [](Ref& ref, DashboardPeriod period) -> QCoro::Task<ProductInsights> {
        const auto repository = businessRepository(ref);
        co_return co_await repository->getProductInsights(period);
    },
    AutoDispose::yes};

// The targets are gathered when this entry is built in a scope, not during static initialisation.
const Provider<std::shared_ptr<DashboardRefresher>> dashboardRefresherProvider{
    [](Ref& ref) { return std::make_shared<DashboardRefresher>(ref, dashboardRefreshTargets()); }};

} // namespace orvane
