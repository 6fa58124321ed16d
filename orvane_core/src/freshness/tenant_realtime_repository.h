#pragma once

#include "api/hub_api_client.h"
#include "pos_remote/pos_realtime_config.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

// The business's realtime channel and where its socket server is.
struct TenantRealtimeInfo
{
    QString channel; // the business's private channel
    std::optional<PosRealtimeConfig> config;

    // A bare object: "channel" (text) is required, "realtime" is read as a socket configuration
    // and may be missing or unusable. Throws MalformedAnswer otherwise.
    static TenantRealtimeInfo fromJson(const Json& json);

    friend bool operator==(const TenantRealtimeInfo&, const TenantRealtimeInfo&) = default;
};

// The realtime endpoints of the general API; its requests carry the session's token and the
// active business. Failures reach the caller as they come.
class TenantRealtimeRepository
{
public:
    explicit TenantRealtimeRepository(std::shared_ptr<HubApiClient> general);

    QCoro::Task<TenantRealtimeInfo> info();
    // The signature of a private channel for one socket connection.
    QCoro::Task<QString> auth(QString socketId, QString channelName);

private:
    std::shared_ptr<HubApiClient> m_general;
};

} // namespace orvane
