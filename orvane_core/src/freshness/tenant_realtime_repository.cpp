#include "freshness/tenant_realtime_repository.h"

#include "api/api_request.h"
#include "api/json_read.h"

#include <stdexcept>
#include <string>

namespace orvane {

TenantRealtimeInfo TenantRealtimeInfo::fromJson(const Json& json)
{
    if (!json.is_object())
        throw MalformedAnswer("the realtime answer is not an object");
    const auto channel = json.find("channel");
    if (channel == json.end() || !channel->is_string())
        throw MalformedAnswer("the realtime answer has no channel");
    TenantRealtimeInfo info;
    info.channel = QString::fromStdString(channel->get<std::string>());
    const auto realtime = json.find("realtime");
    if (realtime != json.end())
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
    const Json& answer = response.data;
    const auto auth = answer.is_object() ? answer.find("auth") : answer.end();
    if (!answer.is_object() || auth == answer.end() || !auth->is_string())
        throw MalformedAnswer("the channel authorisation has no signature");
    co_return QString::fromStdString(auth->get<std::string>());
}

} // namespace orvane
