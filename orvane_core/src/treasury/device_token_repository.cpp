/*
 * Registers and removes a push token by sending it in a JSON body to one path, with POST to add
 * and DELETE to remove. Both calls share the failure mapping and keep no record of the token, so
 * the caller must supply it again to remove it.
 */
#include "treasury/device_token_repository.h"

#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "platform/http/json.h"
#include "treasury/treasury_exception.h"

namespace orvane {

namespace {

const QString kPath = QStringLiteral("/api/device-tokens");

// Only the body's `message`: these clients have no text of their own for a lost connection.
TreasuryException treasuryFailure(const HttpFailure& failure)
{
    return TreasuryException(readErrorBody(failure).message.value_or(genericFallbackText()));
}

} // namespace

DeviceTokenRepository::DeviceTokenRepository(std::shared_ptr<HubApiClient> general)
    : m_general(std::move(general))
{
}

// The answer's content is ignored: finishing without an exception is the only sign of success.
QCoro::Task<> DeviceTokenRepository::registerToken(QString token, QString platform)
{
    Json body = Json::object();
    body["token"] = token.toStdString();
    body["platform"] = platform.toStdString();
    co_await sendApi(m_general, apiRequest("POST", kPath, {}, std::move(body)), &treasuryFailure);
}

// The token travels in the DELETE body, not in the path, and no platform is sent with it.
QCoro::Task<> DeviceTokenRepository::unregisterToken(QString token)
{
    Json body = Json::object();
    body["token"] = token.toStdString();
    co_await sendApi(m_general, apiRequest("DELETE", kPath, {}, std::move(body)), &treasuryFailure);
}

} // namespace orvane
