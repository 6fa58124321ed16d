#include "auth/auth_repository.h"

#include "api/connection_status.h"

namespace orvane {

namespace {

const QString kTokenPath = QStringLiteral("/oauth/token");

QString requireAnswerText(const Json& body, const char* key)
{
    if (body.is_object()) {
        const auto it = body.find(key);
        if (it != body.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    throw MalformedAuthAnswer(std::string("the answer lacks the text ") + key);
}

} // namespace

std::optional<QString> authErrorCode(const HttpFailure& failure)
{
    const auto& response = failure.response();
    if (!response || !response->data.is_object())
        return std::nullopt;
    const auto error = response->data.find("error");
    if (error == response->data.end() || !error->is_string())
        return std::nullopt;
    return QString::fromStdString(error->get<std::string>());
}

QString authErrorMessage(const HttpFailure& failure)
{
    if (!failure.response())
        return hubNoAnswerText();
    if (authErrorCode(failure) == QStringLiteral("invalid_grant"))
        return QStringLiteral("شماره موبایل یا رمز عبور اشتباه است.");
    return genericFallbackText();
}

QString otpErrorMessage(const HttpFailure& failure)
{
    const auto& response = failure.response();
    if (!response)
        return hubNoAnswerText();
    if (const auto fieldMessage = firstFieldErrorMessage(response->data))
        return *fieldMessage;
    const Json& body = response->data;
    if (body.is_object())
        if (const auto message = body.find("message");
            message != body.end() && message->is_string())
            return QString::fromStdString(message->get<std::string>());
    return genericFallbackText();
}

AuthRepository::AuthRepository(std::shared_ptr<HubApiClient> hub,
                               std::shared_ptr<TokenStorage> storage, QString clientId,
                               Clock* clock)
    : m_hub(std::move(hub)), m_storage(std::move(storage)), m_clientId(std::move(clientId)),
      m_clock(clock)
{
}

QCoro::Task<AuthSession> AuthRepository::login(QString username, QString password)
{
    Json body = Json::object();
    body["grant_type"] = "password";
    body["client_id"] = m_clientId.toStdString();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    HttpResponse response;
    try {
        response = co_await m_hub->http().post(kTokenPath, std::move(body));
    } catch (const HttpFailure& failure) {
        throw AuthException(authErrorMessage(failure));
    }
    AuthSession session = sessionFromTokenResponse(response.data);
    co_await m_storage->saveSession(session);
    co_return session;
}

QCoro::Task<AuthSession> AuthRepository::refresh()
{
    const std::optional<AuthSession> stored = co_await m_storage->readSession();
    if (!stored)
        throw AuthException(QStringLiteral("نشست فعالی برای تمدید وجود ندارد."));

    Json body = Json::object();
    body["grant_type"] = "refresh_token";
    body["client_id"] = m_clientId.toStdString();
    body["refresh_token"] = stored->refreshToken.toStdString();
    HttpResponse response;
    std::optional<HttpFailure> failed;
    try {
        response = co_await m_hub->http().post(kTokenPath, std::move(body));
    } catch (const HttpFailure& failure) {
        failed = failure;
    }
    if (failed) {
        if (authErrorCode(*failed) == QStringLiteral("invalid_grant")) {
            // The refresh token is dead: keeping it would only make every start fail the same way.
            co_await m_storage->clear();
            throw RefreshTokenRejected(authErrorMessage(*failed));
        }
        throw AuthException(authErrorMessage(*failed));
    }
    AuthSession session = sessionFromTokenResponse(response.data);
    co_await m_storage->saveSession(session);
    co_return session;
}

QCoro::Task<OtpSent> AuthRepository::requestOtp(QString mobile, bool sms)
{
    Json body = Json::object();
    body["mobile"] = mobile.toStdString();
    if (sms)
        body["channel"] = "sms";
    try {
        const HttpResponse response =
            co_await m_hub->http().post(QStringLiteral("/api/auth/otp/request"), std::move(body));
        co_return OtpSent::fromJson(response.data);
    } catch (const HttpFailure& failure) {
        throw AuthException(otpErrorMessage(failure));
    }
}

QCoro::Task<AuthSession> AuthRepository::loginWithOtp(QString mobile, QString code)
{
    Json body = Json::object();
    body["mobile"] = mobile.toStdString();
    body["code"] = code.toStdString();
    HttpResponse response;
    try {
        response =
            co_await m_hub->http().post(QStringLiteral("/api/auth/otp/verify"), std::move(body));
    } catch (const HttpFailure& failure) {
        throw AuthException(otpErrorMessage(failure));
    }
    const QString ticket = requireAnswerText(response.data, "ticket");
    co_return co_await login(std::move(mobile), ticket);
}

QCoro::Task<> AuthRepository::logout()
{
    try {
        co_await m_hub->http().post(QStringLiteral("/api/auth/logout"));
    } catch (...) {
        // Signing out must not depend on the server: the local session goes either way.
    }
    co_await m_storage->clear();
}

QCoro::Task<std::optional<AuthSession>> AuthRepository::loadStoredSession()
{
    co_return co_await m_storage->readSession();
}

AuthSession AuthRepository::sessionFromTokenResponse(const Json& body) const
{
    AuthSession session;
    session.accessToken = requireAnswerText(body, "access_token");
    session.refreshToken = requireAnswerText(body, "refresh_token");
    const auto expiresIn = body.find("expires_in");
    if (expiresIn == body.end() || !expiresIn->is_number_integer())
        throw MalformedAuthAnswer("the answer lacks the integer expires_in");
    session.expiresAt = m_clock->now().addSecs(expiresIn->get<qint64>());
    return session;
}

} // namespace orvane
