/*
 * Lists, activates and creates the user's businesses through the shared hub client. Each call
 * passes TenantException::fromFailure as its error mapper, and the answers are parsed outside it,
 * so parsing errors keep their own type.
 */
#include "tenant/tenant_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/json_read.h"

#include <stdexcept>

namespace orvane {

TenantRepository::TenantRepository(std::shared_ptr<HubApiClient> hub) : m_hub(std::move(hub)) {}

QCoro::Task<std::vector<Tenant>> TenantRepository::listTenants()
{
    const HttpResponse response = co_await sendApi(
        m_hub, apiRequest("GET", QStringLiteral("/api/tenants")), &TenantException::fromFailure);
    co_return json_read::answerList<Tenant>(response.data, "business list");
}

QCoro::Task<> TenantRepository::activateTenant(qint64 id)
{
    // Completing without an exception is the whole result; the caller gets no updated business
    // back.
    co_await sendApi(m_hub, apiRequest("POST", QStringLiteral("/api/tenants/%1/activate").arg(id)),
                     &TenantException::fromFailure);
}

QCoro::Task<Tenant> TenantRepository::createBusiness(QString name)
{
    Json body = Json::object();
    body["business_name"] = name.toStdString();
    const HttpResponse response = co_await sendApi(
        m_hub, apiRequest("POST", QStringLiteral("/api/auth/business"), {}, std::move(body)),
        &TenantException::fromFailure);
    // The new business sits under "tenant" and is copied out, so it can be completed before
    // parsing.
    Json tenant = json_read::requiredObject(response.data, "business answer", "tenant");
    // Tenant::fromJson requires a role and would throw without one. An answer with only id, name
    // and status gets "owner", while a role the server sent is left as it is.
    if (!json_read::present(tenant, "role"))
        tenant["role"] = "owner";
    co_return Tenant::fromJson(tenant);
}

} // namespace orvane
