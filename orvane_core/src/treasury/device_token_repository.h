#pragma once

#include "api/hub_api_client.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace orvane {

// This device's push token on the general API. A failed request throws TreasuryException with
// the body's `message`, else the generic text; anything else passes unchanged.
class DeviceTokenRepository
{
public:
    explicit DeviceTokenRepository(std::shared_ptr<HubApiClient> general);

    QCoro::Task<> registerToken(QString token, QString platform);
    QCoro::Task<> unregisterToken(QString token);

private:
    std::shared_ptr<HubApiClient> m_general;
};

} // namespace orvane
