#pragma once

// The home dashboard's figures and the catalog's product insights.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class DashboardPeriodController;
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

} // namespace orvane
