/*
 * Asks the general API for the realtime channel and for channel signatures, and checks the answers
 * before handing them on. TenantRealtime calls info() once at its start and passes auth() to the
 * socket as its signing callback.
 */
#include "freshness/tenant_realtime_repository.h"

#include "api/api_request.h"
#include "api/json_read.h"

#include <stdexcept>
#include <string>

namespace orvane {

TenantRealtimeInfo TenantRealtimeInfo::fromJson(const Json& json)
{
    constexpr const char* record = "realtime answer";
    json_read::requireObject(json, record);
    TenantRealtimeInfo info;
    // Read before the configuration, so an answer without a channel fails even when it carries no
    // "realtime" at all.
    info.channel = json_read::requiredText(json, record, "channel");
    // When the key is absent, config stays empty and TenantRealtime::start() opens no socket.
    if (const Json* realtime = json_read::present(json, "realtime"))
        info.config = PosRealtimeConfig::fromJson(*realtime);
    return info;
}

TenantRealtimeRepository::TenantRealtimeRepository(std::shared_ptr<HubApiClient> general)
    : m_general(std::move(general))
{
}

QCoro::Task<TenantRealtimeInfo> TenantRealtimeRepository::info()
{
    const HttpResponse response =
        co_await sendApi(m_general, apiRequest("GET", QStringLiteral("/api/realtime")));
    co_return TenantRealtimeInfo::fromJson(response.data);
}

QCoro::Task<QString> TenantRealtimeRepository::auth(QString socketId, QString channelName)
{
    Json body = Json::object();
    body["socket_id"] = socketId.toStdString();
    body["channel_name"] = channelName.toStdString();
    const HttpResponse response = co_await sendApi(
        m_general, apiRequest("POST", QStringLiteral("/api/realtime/auth"), {}, std::move(body)));
    co_return json_read::requiredText(response.data, "channel authorisation", "auth");
}

} // namespace orvane
