#pragma once

#include "api/hub_api_client.h"
#include "auth/auth_exception.h"
#include "auth/otp_sent.h"
#include "auth/token_storage.h"
#include "platform/time/clock.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvane {

// Sign-in on the hub API: password and one-time-code sign-in, token renewal and sign-out. Holds
// no state besides its collaborators. Every HTTP failure becomes an AuthException with a ready
// message; every other error passes through (a token or code answer of a successful request
// that lacks a field, or has it of another type, is a MalformedAnswer).
class AuthRepository
{
public:
    AuthRepository(std::shared_ptr<HubApiClient> hub, std::shared_ptr<TokenStorage> storage,
                   QString clientId, Clock* clock);

    // The password may also be a one-time ticket. The new session is stored before it returns.
    QCoro::Task<AuthSession> login(QString username, QString password);
    // Renews the stored session. Throws RefreshTokenRejected (storage wiped) when the server
    // refuses the refresh token, AuthException for any other HTTP failure.
    QCoro::Task<AuthSession> refresh();
    QCoro::Task<OtpSent> requestOtp(QString mobile, bool sms);
    // Verifies the code, then signs in with the ticket the server gave for it.
    QCoro::Task<AuthSession> loginWithOtp(QString mobile, QString code);
    // Never fails because of the server: the stored session is wiped whatever the request did.
    QCoro::Task<> logout();
    QCoro::Task<std::optional<AuthSession>> loadStoredSession();

private:
    std::shared_ptr<HubApiClient> m_hub;
    std::shared_ptr<TokenStorage> m_storage;
    QString m_clientId;
    Clock* m_clock;
};

// The OAuth `error` of a failure's body when the body is an object.
std::optional<QString> authErrorCode(const HttpFailure& failure);
// The message of a failed token request (password sign-in, renewal, ticket step).
QString authErrorMessage(const HttpFailure& failure);
// The message of a failed code request or code verification.
QString otpErrorMessage(const HttpFailure& failure);

} // namespace orvane
