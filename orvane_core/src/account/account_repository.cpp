#include "account/account_repository.h"

#include "api/connection_status.h"
#include "auth/auth_exception.h"

#include <string>

namespace orvane {

namespace {

enum class Answer { read, ignored };

QCoro::Task<HttpResponse> send(HttpClient& http, QString method, QString path, Json body,
                               Answer answer = Answer::read)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    if (request.method != u"GET")
        request.body = std::move(body);
    // An answer that is not read need not be JSON.
    if (answer == Answer::ignored)
        request.responseType = ResponseType::bytes;
    try {
        co_return co_await http.send(std::move(request));
    } catch (const HttpFailure& failure) {
        throw AuthException(accountErrorMessage(failure));
    }
}

Json channelBody(Json body, bool sms)
{
    if (sms)
        body["channel"] = "sms";
    return body;
}

UserAccount accountOf(const HttpResponse& response)
{
    return UserAccount::fromJson(response.data.at("data"));
}

// A field's first message "as text": a number or other value is written out as JSON.
QString asText(const Json& value)
{
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

} // namespace

QString accountErrorMessage(const HttpFailure& failure)
{
    if (!failure.response())
        return hubNoAnswerText();
    const HttpResponse& response = *failure.response();
    // A request that does not read its answer leaves the error body undecoded.
    const Json body =
        response.data.is_null() && !response.rawBody.isEmpty()
            ? Json::parse(response.rawBody.begin(), response.rawBody.end(), nullptr, false)
            : response.data;
    if (body.is_object()) {
        // Only the first field counts: an empty list there falls through to `message`.
        const auto errors = body.find("errors");
        if (errors != body.end() && errors->is_object() && !errors->empty()) {
            const Json& first = errors->begin().value();
            if (first.is_array() && !first.empty())
                return asText(first.front());
        }
        const auto message = body.find("message");
        if (message != body.end() && message->is_string())
            return QString::fromStdString(message->get<std::string>());
    }
    return genericFallbackText();
}

AccountRepository::AccountRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<UserAccount> AccountRepository::load() const
{
    const HttpResponse response = co_await send(m_client->http(), QStringLiteral("GET"),
                                                QStringLiteral("/api/account"), Json());
    co_return accountOf(response);
}

QCoro::Task<UserAccount> AccountRepository::updateName(QString name) const
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    const HttpResponse response = co_await send(m_client->http(), QStringLiteral("PATCH"),
                                                QStringLiteral("/api/account"), std::move(body));
    co_return accountOf(response);
}

QCoro::Task<OtpSent> AccountRepository::requestCurrentMobileCode(bool sms) const
{
    const HttpResponse response = co_await send(m_client->http(), QStringLiteral("POST"),
                                                QStringLiteral("/api/account/mobile/old/request"),
                                                channelBody(Json::object(), sms));
    co_return OtpSent::fromJson(response.data);
}

QCoro::Task<> AccountRepository::verifyCurrentMobile(QString code) const
{
    Json body = Json::object();
    body["code"] = code.toStdString();
    co_await send(m_client->http(), QStringLiteral("POST"),
                  QStringLiteral("/api/account/mobile/old/verify"), std::move(body),
                  Answer::ignored);
}

QCoro::Task<OtpSent> AccountRepository::requestMobileChange(QString mobile, bool sms) const
{
    Json body = Json::object();
    body["mobile"] = mobile.toStdString();
    const HttpResponse response = co_await send(m_client->http(), QStringLiteral("POST"),
                                                QStringLiteral("/api/account/mobile/request"),
                                                channelBody(std::move(body), sms));
    co_return OtpSent::fromJson(response.data);
}

QCoro::Task<UserAccount> AccountRepository::confirmMobileChange(QString mobile, QString code) const
{
    Json body = Json::object();
    body["mobile"] = mobile.toStdString();
    body["code"] = code.toStdString();
    const HttpResponse response =
        co_await send(m_client->http(), QStringLiteral("POST"),
                      QStringLiteral("/api/account/mobile/confirm"), std::move(body));
    co_return accountOf(response);
}

QCoro::Task<OtpSent> AccountRepository::requestPasswordCode(bool sms) const
{
    const HttpResponse response = co_await send(m_client->http(), QStringLiteral("POST"),
                                                QStringLiteral("/api/account/password/request"),
                                                channelBody(Json::object(), sms));
    co_return OtpSent::fromJson(response.data);
}

QCoro::Task<> AccountRepository::changePassword(QString code, QString password,
                                                QString confirmation) const
{
    Json body = Json::object();
    body["code"] = code.toStdString();
    body["password"] = password.toStdString();
    body["password_confirmation"] = confirmation.toStdString();
    co_await send(m_client->http(), QStringLiteral("PUT"), QStringLiteral("/api/account/password"),
                  std::move(body), Answer::ignored);
}

} // namespace orvane
