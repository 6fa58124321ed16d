#include "portal/portal_repository.h"

#include "api/api_request.h"

namespace orvane {

PortalRepository::PortalRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<PortalAccountSummary>> PortalRepository::listAccounts() const
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("GET", QStringLiteral("/api/portal/accounts")), &portalFailure);
    const Json& body = response.data;
    const auto data = body.is_object() ? body.find("data") : body.end();
    if (!body.is_object() || data == body.end() || !data->is_array())
        throw MalformedAnswer("the answer has no data list");
    std::vector<PortalAccountSummary> accounts;
    accounts.reserve(data->size());
    for (const Json& item : *data)
        accounts.push_back(PortalAccountSummary::fromJson(item));
    co_return accounts;
}

} // namespace orvane
