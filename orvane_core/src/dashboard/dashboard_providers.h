#pragma once

// The home dashboard's figures, the catalog's product insights, and what money and stock
// movements make stale.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class DashboardPeriodController;
class DashboardRefresher;
struct DashboardRefreshTargets;
class DashboardRepository;
class DashboardTrendsController;
class ReceivablesPayablesController;
enum class DashboardPeriod;
struct AtRiskCustomers;
struct LowStockSummary;
struct ProductInsights;
struct ProductSnapshot;

// On the general API client, rebuilt with it.
extern const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider;

// Kept while the root scope lives; the two controllers follow the active business.
extern const NotifierProvider<DashboardPeriodController> dashboardPeriodControllerProvider;
extern const NotifierProvider<DashboardTrendsController> dashboardTrendsControllerProvider;
extern const NotifierProvider<ReceivablesPayablesController> receivablesPayablesControllerProvider;

// Read when first watched and dropped when nothing watches them; a failure is the future's
// error (a DashboardException). Each reads again for another business.
extern const FutureProvider<LowStockSummary> lowStockProvider;
extern const FutureProvider<AtRiskCustomers> atRiskCustomersProvider;
extern const FutureProvider<ProductSnapshot> productSnapshotProvider;
extern const Family<DashboardPeriod, FutureProvider<ProductInsights>> productInsightsProvider;

extern const Provider<std::shared_ptr<DashboardRefresher>> dashboardRefresherProvider;

// The program's own entries that a movement of money or stock makes stale.
DashboardRefreshTargets dashboardRefreshTargets();

} // namespace orvane
