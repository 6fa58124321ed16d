#pragma once

#include "api/hub_api_client.h"
#include "tenant/models/tenant.h"
#include "tenant/tenant_exception.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace orvane {

// The user's businesses on the hub API. Every HTTP failure becomes a TenantException; every
// other error, such as a malformed business, passes through.
class TenantRepository
{
public:
    explicit TenantRepository(std::shared_ptr<HubApiClient> hub);

    // In the server's order.
    QCoro::Task<std::vector<Tenant>> listTenants();
    // The server records the user's active business; its answer is ignored.
    QCoro::Task<> activateTenant(qint64 id);
    // A business created without a role in the answer is owned by the user.
    QCoro::Task<Tenant> createBusiness(QString name);

private:
    std::shared_ptr<HubApiClient> m_hub;
};

} // namespace orvane
