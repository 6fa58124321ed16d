/*
 * Turns account operations into hub requests and their answers into typed results. Each public
 * method fills a JSON body where it needs one and returns the task of a helper chosen by the
 * answer it wants: accountExchange for a profile, codeExchange for a sent code, sendIgnoringAnswer
 * for success alone. The helpers end in the shared API senders, which get accountFailure to
 * translate a failed request. The class holds only the client, so its calls share no other state.
 */
#include "account/account_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "api/json_read.h"
#include "auth/auth_exception.h"

#include <string>

namespace orvane {

namespace {

AuthException accountFailure(const HttpFailure& failure)
{
    return AuthException(accountErrorMessage(failure));
}

QCoro::Task<HttpResponse> send(std::shared_ptr<HubApiClient> client, const char* method,
                               QString path, HttpBody body)
{
    return sendApi(std::move(client), apiRequest(method, std::move(path), {}, std::move(body)),
                   &accountFailure);
}

QCoro::Task<> sendIgnoringAnswer(std::shared_ptr<HubApiClient> client, const char* method,
                                 QString path, Json body)
{
    return sendApiIgnoringAnswer(std::move(client),
                                 apiRequest(method, std::move(path), {}, std::move(body)),
                                 &accountFailure);
}

// Without `sms` the body gets no "channel" key at all, rather than an empty one.
Json channelBody(Json body, bool sms)
{
    if (sms)
        body["channel"] = "sms";
    return body;
}

// The default empty body serves load(), whose GET sends none. The profile is read after send() has
// finished, so an error in reading it does not pass through accountFailure.
QCoro::Task<UserAccount> accountExchange(std::shared_ptr<HubApiClient> client, const char* method,
                                         QString path, HttpBody body = {})
{
    const HttpResponse response =
        co_await send(std::move(client), method, std::move(path), std::move(body));
    co_return UserAccount::fromJson(json_read::answerData(response.data, "account answer"));
}

// Unlike accountExchange, this reads the whole answer, without going through answerData.
QCoro::Task<OtpSent> codeExchange(std::shared_ptr<HubApiClient> client, QString path, Json body)
{
    const HttpResponse response =
        co_await send(std::move(client), "POST", std::move(path), std::move(body));
    co_return OtpSent::fromJson(response.data);
}

} // namespace

// Goes from the most specific text to the least: errors {"code": ["Expired"]} with message
// "Invalid" gives "Expired", {"code": []} with the same message gives "Invalid", and a body with
// neither gives the generic text.
QString accountErrorMessage(const HttpFailure& failure)
{
    if (!failure.response())
        return hubNoAnswerText();
    const ErrorBody body = readErrorBody(failure);
    // Only the first field counts: an empty list there falls through to `message`.
    if (const Json* field = body.firstFieldItem())
        return errorTextOf(*field);
    return body.message.value_or(genericFallbackText());
}

AccountRepository::AccountRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<UserAccount> AccountRepository::load() const
{
    return accountExchange(m_client, "GET", QStringLiteral("/api/account"));
}

QCoro::Task<UserAccount> AccountRepository::updateName(QString name) const
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    return accountExchange(m_client, "PATCH", QStringLiteral("/api/account"), std::move(body));
}

QCoro::Task<OtpSent> AccountRepository::requestCurrentMobileCode(bool sms) const
{
    return codeExchange(m_client, QStringLiteral("/api/account/mobile/old/request"),
                        channelBody(Json::object(), sms));
}

// The answer's content is dropped, so finishing without an exception is the only sign that the
// code was accepted.
QCoro::Task<> AccountRepository::verifyCurrentMobile(QString code) const
{
    Json body = Json::object();
    body["code"] = code.toStdString();
    return sendIgnoringAnswer(m_client, "POST", QStringLiteral("/api/account/mobile/old/verify"),
                              std::move(body));
}

QCoro::Task<OtpSent> AccountRepository::requestMobileChange(QString mobile, bool sms) const
{
    Json body = Json::object();
    body["mobile"] = mobile.toStdString();
    return codeExchange(m_client, QStringLiteral("/api/account/mobile/request"),
                        channelBody(std::move(body), sms));
}

// The number travels again beside the code, so the caller must keep the one it gave
// requestMobileChange.
QCoro::Task<UserAccount> AccountRepository::confirmMobileChange(QString mobile, QString code) const
{
    Json body = Json::object();
    body["mobile"] = mobile.toStdString();
    body["code"] = code.toStdString();
    return accountExchange(m_client, "POST", QStringLiteral("/api/account/mobile/confirm"),
                           std::move(body));
}

QCoro::Task<OtpSent> AccountRepository::requestPasswordCode(bool sms) const
{
    return codeExchange(m_client, QStringLiteral("/api/account/password/request"),
                        channelBody(Json::object(), sms));
}

// Both password texts are sent as given; they are not compared here.
QCoro::Task<> AccountRepository::changePassword(QString code, QString password,
                                                QString confirmation) const
{
    Json body = Json::object();
    body["code"] = code.toStdString();
    body["password"] = password.toStdString();
    body["password_confirmation"] = confirmation.toStdString();
    return sendIgnoringAnswer(m_client, "PUT", QStringLiteral("/api/account/password"),
                              std::move(body));
}

} // namespace orvane
