#include "providers/dashboard_providers.h"

#include "dashboard/dashboard_refresher.h"

namespace orvane {

const Provider<std::shared_ptr<DashboardRefresher>> dashboardRefresherProvider{
    [](Ref& ref) { return std::make_shared<DashboardRefresher>(ref, dashboardRefreshTargets()); }};

} // namespace orvane
