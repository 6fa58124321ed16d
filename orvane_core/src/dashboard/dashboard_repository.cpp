/*
 * Fetches each group of dashboard figures with one GET and parses the answer into its model. The
 * public methods only pick a path, a model type and, for two of them, a period; readDashboard does
 * the sending, unwrapping and translation of errors. Nothing is cached, so each call sends a new
 * request.
 */
#include "dashboard/dashboard_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/json_read.h"
#include "dashboard/dashboard_exception.h"

namespace orvane {

namespace {

QueryParameters periodQuery(DashboardPeriod period)
{
    // The period travels as its wire text, so sevenDays is sent as period=7d.
    return {{QStringLiteral("period"), toWire(period)}};
}

// Sends the GET and reads the answer's `data` object as a T.
template<typename T>
QCoro::Task<T> readDashboard(std::shared_ptr<HubApiClient> client, QString path,
                             QueryParameters query = {})
{
    // This await stays outside the try block, so whatever sendApi throws reaches the caller
    // unchanged; only reading the answer is translated below. Client, path and query are taken by
    // value because the coroutine may outlive the caller's own variables.
    const HttpResponse response =
        co_await sendApi(std::move(client), apiRequest("GET", std::move(path), std::move(query)),
                         &DashboardException::fromFailure);
    try {
        constexpr const char* record = "dashboard answer";
        // Both the unwrapping and the model's fromJson run inside the try, so a malformed envelope
        // and a malformed field are handled alike.
        co_return T::fromJson(json_read::answerData(
            response.data, record, {.shape = json_read::AnswerDataRules::Shape::object}));
    } catch (const MalformedAnswer& malformed) {
        // A missing key or a wrong type is the server's fault the user can only retry; a date
        // text that does not read is passed on as it is.
        if (malformed.fault() == MalformedAnswer::Fault::shape)
            throw DashboardException(genericFallbackText());
        // A bare throw passes on the same exception object, with its fault intact.
        throw;
    }
}

} // namespace

DashboardRepository::DashboardRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<LowStockSummary> DashboardRepository::getLowStock()
{
    // This method is no coroutine itself: it hands back the task of readDashboard, which holds its
    // own copy of the client pointer. The task therefore does not need the repository to stay
    // alive, and the same goes for the methods below.
    return readDashboard<LowStockSummary>(m_client, QStringLiteral("/api/dashboard/low-stock"));
}

QCoro::Task<DashboardTrends> DashboardRepository::getTrends(DashboardPeriod period)
{
    return readDashboard<DashboardTrends>(m_client, QStringLiteral("/api/dashboard/trends"),
                                          periodQuery(period));
}

QCoro::Task<ReceivablesPayablesSummary> DashboardRepository::getReceivablesPayables()
{
    return readDashboard<ReceivablesPayablesSummary>(
        m_client, QStringLiteral("/api/dashboard/receivables-payables"));
}

QCoro::Task<AtRiskCustomers> DashboardRepository::getAtRiskCustomers()
{
    return readDashboard<AtRiskCustomers>(m_client,
                                          QStringLiteral("/api/dashboard/at-risk-customers"));
}

QCoro::Task<ProductSnapshot> DashboardRepository::getProductSnapshot()
{
    return readDashboard<ProductSnapshot>(m_client,
                                          QStringLiteral("/api/products/insights/summary"));
}

QCoro::Task<ProductInsights> DashboardRepository::getProductInsights(DashboardPeriod period)
{
    return readDashboard<ProductInsights>(m_client, QStringLiteral("/api/products/insights"),
                                          periodQuery(period));
}

} // namespace orvane
