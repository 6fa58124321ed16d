#pragma once

#include "dashboard/models/dashboard_models.h"
#include "dashboard/models/product_insights.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace orvane {

class HubApiClient;

// The home dashboard's figures and the catalog's product insights, each one GET whose `data`
// object is read into its model. A failed request, and an answer of the wrong shape, throw
// DashboardException (the answer's case with the generic text); a date text that does not parse
// passes on as MalformedAnswer. Stateless.
class DashboardRepository
{
public:
    explicit DashboardRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<LowStockSummary> getLowStock();
    QCoro::Task<DashboardTrends> getTrends(DashboardPeriod period);
    QCoro::Task<ReceivablesPayablesSummary> getReceivablesPayables();
    QCoro::Task<AtRiskCustomers> getAtRiskCustomers();
    QCoro::Task<ProductSnapshot> getProductSnapshot();
    QCoro::Task<ProductInsights> getProductInsights(DashboardPeriod period);

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
