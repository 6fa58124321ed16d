/*
 * Each request runs in a free coroutine that holds its own copies of the shared collaborators, and
 * the class methods only hand their members over. Password sign-in and renewal read the same token
 * answer and save the session before returning it; code sign-in trades the code for a ticket and
 * then goes through password sign-in. HTTP failures turn into user messages through two mappers,
 * one for token requests and one for code requests. Renewal alone looks at the failure first,
 * because a refused refresh token must also wipe the storage.
 */
#include "auth/auth_repository.h"

#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "api/json_read.h"

namespace orvane {

namespace {

// Password sign-in and renewal both post here; grant_type in the body tells them apart.
const QString kTokenPath = QStringLiteral("/oauth/token");

QString requireAnswerText(const Json& body, const char* key)
{
    return json_read::requiredText(body, "hub answer", key);
}

// The lifetime counts in seconds from the moment the answer is read: 3600 read at 10:00:00 expires
// at 11:00:00. Both tokens are required, so an answer lacking one throws before anything is saved
// and the stored session stays as it was.
AuthSession sessionFromTokenResponse(const Json& body, Clock* clock)
{
    AuthSession session;
    session.accessToken = requireAnswerText(body, "access_token");
    session.refreshToken = requireAnswerText(body, "refresh_token");
    session.expiresAt =
        clock->now().addSecs(json_read::requiredInteger(body, "hub answer", "expires_in"));
    return session;
}

AuthException tokenFailure(const HttpFailure& failure)
{
    return AuthException(authErrorMessage(failure));
}

AuthException otpFailure(const HttpFailure& failure)
{
    return AuthException(otpErrorMessage(failure));
}

// What the sign-in steps use, copied into each coroutine: the repository may be gone before the
// answer comes.
struct AuthContext
{
    std::shared_ptr<HubApiClient> hub;
    std::shared_ptr<TokenStorage> storage;
    QString clientId;
    // Not owned, unlike the shared pointers above: the clock must outlive every sign-in or renewal
    // still running.
    Clock* clock;
};

QCoro::Task<AuthSession> passwordLogin(AuthContext context, QString username, QString password)
{
    Json body = Json::object();
    body["grant_type"] = "password";
    body["client_id"] = context.clientId.toStdString();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    const HttpResponse response = co_await sendApi(
        context.hub, apiRequest("POST", kTokenPath, {}, std::move(body)), &tokenFailure);
    AuthSession session = sessionFromTokenResponse(response.data, context.clock);
    co_await context.storage->saveSession(session);
    co_return session;
}

QCoro::Task<AuthSession> refreshSession(AuthContext context)
{
    // Read at each renewal rather than remembered, so the request carries the refresh token saved
    // last.
    const std::optional<AuthSession> stored = co_await context.storage->readSession();
    if (!stored)
        throw AuthException(QStringLiteral("نشست فعالی برای تمدید وجود ندارد."));

    Json body = Json::object();
    body["grant_type"] = "refresh_token";
    body["client_id"] = context.clientId.toStdString();
    body["refresh_token"] = stored->refreshToken.toStdString();
    HttpResponse response;
    // A catch handler cannot contain co_await, so the refusal is carried out of it as a text and
    // the storage is wiped below.
    std::optional<QString> rejected;
    try {
        // No failure mapper is passed here: the handler needs the raw HttpFailure to read its
        // error code.
        response =
            co_await sendApi(context.hub, apiRequest("POST", kTokenPath, {}, std::move(body)));
    } catch (const HttpFailure& failure) {
        // Any other failure, such as no answer at all, leaves the stored session in place, so a
        // later renewal can still succeed.
        if (authErrorCode(failure) != QStringLiteral("invalid_grant"))
            throw tokenFailure(failure);
        rejected = authErrorMessage(failure);
    }
    if (rejected) {
        // The refresh token is dead: keeping it would only make every start fail the same way.
        co_await context.storage->clear();
        throw RefreshTokenRejected(*rejected);
    }
    AuthSession session = sessionFromTokenResponse(response.data, context.clock);
    // Replaces the whole stored pair, so the next renewal sends the refresh token from this
    // answer.
    co_await context.storage->saveSession(session);
    co_return session;
}

QCoro::Task<OtpSent> requestCode(std::shared_ptr<HubApiClient> hub, QString mobile, bool sms)
{
    Json body = Json::object();
    body["mobile"] = mobile.toStdString();
    // Without sms the key is left out altogether, not sent with another value.
    if (sms)
        body["channel"] = "sms";
    const HttpResponse response = co_await sendApi(
        std::move(hub),
        apiRequest("POST", QStringLiteral("/api/auth/otp/request"), {}, std::move(body)),
        &otpFailure);
    co_return OtpSent::fromJson(response.data);
}

QCoro::Task<AuthSession> codeLogin(AuthContext context, QString mobile, QString code)
{
    Json body = Json::object();
    body["mobile"] = mobile.toStdString();
    body["code"] = code.toStdString();
    const HttpResponse response = co_await sendApi(
        context.hub,
        apiRequest("POST", QStringLiteral("/api/auth/otp/verify"), {}, std::move(body)),
        &otpFailure);
    // The ticket takes the place of the password, with the mobile number as username. A failure
    // from here on gets the token request's message, not the code request's.
    const QString ticket = requireAnswerText(response.data, "ticket");
    co_return co_await passwordLogin(std::move(context), std::move(mobile), ticket);
}

QCoro::Task<> signOut(std::shared_ptr<HubApiClient> hub, std::shared_ptr<TokenStorage> storage)
{
    try {
        co_await sendApi(std::move(hub), apiRequest("POST", QStringLiteral("/api/auth/logout")));
    } catch (...) {
        // Signing out must not depend on the server: the local session goes either way.
    }
    // Outside the try block, so a storage failure does reach the caller; AuthController::logout
    // swallows it.
    co_await storage->clear();
}

// A coroutine of its own, so its frame keeps the storage alive until the read ends.
QCoro::Task<std::optional<AuthSession>> readStoredSession(std::shared_ptr<TokenStorage> storage)
{
    co_return co_await storage->readSession();
}

} // namespace

std::optional<QString> authErrorCode(const HttpFailure& failure)
{
    return readErrorBody(failure).textCode();
}

QString authErrorMessage(const HttpFailure& failure)
{
    if (!failure.response())
        return hubNoAnswerText();
    if (authErrorCode(failure) == QStringLiteral("invalid_grant"))
        return QStringLiteral("شماره موبایل یا رمز عبور اشتباه است.");
    return genericFallbackText();
}

// The first field's text wins over the body's general message, and the generic text serves when
// the body has neither.
QString otpErrorMessage(const HttpFailure& failure)
{
    if (!failure.response())
        return hubNoAnswerText();
    const ErrorBody body = readErrorBody(failure);
    if (std::optional<QString> fieldMessage = body.firstFieldText())
        return *fieldMessage;
    return body.message.value_or(genericFallbackText());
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
    return passwordLogin({m_hub, m_storage, m_clientId, m_clock}, std::move(username),
                         std::move(password));
}

QCoro::Task<AuthSession> AuthRepository::refresh()
{
    return refreshSession({m_hub, m_storage, m_clientId, m_clock});
}

QCoro::Task<OtpSent> AuthRepository::requestOtp(QString mobile, bool sms)
{
    return requestCode(m_hub, std::move(mobile), sms);
}

QCoro::Task<AuthSession> AuthRepository::loginWithOtp(QString mobile, QString code)
{
    return codeLogin({m_hub, m_storage, m_clientId, m_clock}, std::move(mobile), std::move(code));
}

QCoro::Task<> AuthRepository::logout()
{
    return signOut(m_hub, m_storage);
}

QCoro::Task<std::optional<AuthSession>> AuthRepository::loadStoredSession()
{
    return readStoredSession(m_storage);
}

} // namespace orvane
