/*
 * Loads the home page's dashboard cards, with the chosen period driving the trends but not the
 * receivables.
 */
#include "dashboard/dashboard_controllers.h"

#include "dashboard/dashboard_providers.h"
#include "dashboard/dashboard_repository.h"

namespace orvane {

DashboardPeriod DashboardPeriodController::build(Ref&)
{
    return DashboardPeriod::month;
}

DashboardTrendsState DashboardTrendsController::build(Ref& ref)
{
    // Watched only for the rebuild on a change of period; the value is read in fetch.
    ref.watch(dashboardPeriodControllerProvider);
    return loadForActiveBusiness(ref);
}

QCoro::Task<DashboardTrendsLoaded> DashboardTrendsController::fetch()
{
    const auto repository = ref().read(dashboardRepositoryProvider);
    // Read at each fetch, before suspending, so a retry uses the current period.
    const DashboardPeriod period = ref().read(dashboardPeriodControllerProvider);
    co_return DashboardTrendsLoaded{co_await guarded(repository->getTrends(period))};
}

QCoro::Task<ReceivablesPayablesLoaded> ReceivablesPayablesController::fetch()
{
    const auto repository = ref().read(dashboardRepositoryProvider);
    co_return ReceivablesPayablesLoaded{co_await guarded(repository->getReceivablesPayables())};
}

} // namespace orvane
