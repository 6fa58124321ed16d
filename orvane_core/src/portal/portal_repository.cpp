#include "portal/portal_repository.h"

#include "api/answer_data.h"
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
    const Json& data = json_read::answerData(response.data, "portal accounts answer",
                                             {.shape = json_read::AnswerDataRules::Shape::list});
    std::vector<PortalAccountSummary> accounts;
    accounts.reserve(data.size());
    for (const Json& item : data)
        accounts.push_back(PortalAccountSummary::fromJson(item));
    co_return accounts;
}

} // namespace orvane
