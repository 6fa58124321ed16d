#include "treasury/device_token_repository.h"

#include "api/connection_status.h"
#include "treasury/treasury_exception.h"

namespace orvane {

namespace {

const QString kPath = QStringLiteral("/api/device-tokens");

TreasuryException treasuryFailure(const HttpFailure& failure)
{
    const Json body = failure.response() ? failure.response()->data : Json();
    if (body.is_object()) {
        const auto message = body.find("message");
        if (message != body.end() && message->is_string())
            return TreasuryException(QString::fromStdString(message->get<std::string>()));
    }
    return TreasuryException(genericFallbackText());
}

} // namespace

DeviceTokenRepository::DeviceTokenRepository(std::shared_ptr<HubApiClient> general)
    : m_general(std::move(general))
{
}

QCoro::Task<> DeviceTokenRepository::send(QString method, Json body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = kPath;
    request.body = std::move(body);
    try {
        co_await m_general->http().send(std::move(request));
    } catch (const HttpFailure& failure) {
        throw treasuryFailure(failure);
    }
}

QCoro::Task<> DeviceTokenRepository::registerToken(QString token, QString platform)
{
    Json body = Json::object();
    body["token"] = token.toStdString();
    body["platform"] = platform.toStdString();
    co_await send(QStringLiteral("POST"), std::move(body));
}

QCoro::Task<> DeviceTokenRepository::unregisterToken(QString token)
{
    Json body = Json::object();
    body["token"] = token.toStdString();
    co_await send(QStringLiteral("DELETE"), std::move(body));
}

} // namespace orvane
