#pragma once

#include "auth/auth_state.h"
#include "auth/otp_sent.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>

namespace orvane {

class AuthRepository;
struct AuthSession;

// The one session state of the program: who is signed in, their businesses and the active one.
// Reaches the sign-in client, the token storage and the business client through the container
// when it needs them. Operations may overlap; the last one to set the state wins.
class AuthController : public Notifier<AuthState>
{
public:
    static constexpr std::chrono::seconds kRestoreTimeout{20};

    // AuthUnauthenticated; sends nothing.
    AuthState build(Ref& ref) override;

    // Restores the stored session and resolves the business within kRestoreTimeout. Never
    // fails: every failure ends in AuthError or AuthUnauthenticated.
    QCoro::Task<> bootstrap();
    // Sign-in then business resolution; never fails, a failure ends in AuthError.
    QCoro::Task<> login(QString username, QString password);
    QCoro::Task<> loginWithOtp(QString mobile, QString code);
    // Forwards to the sign-in client; its AuthException reaches the caller; no state change.
    QCoro::Task<OtpSent> requestOtp(QString mobile, bool sms);
    // Signs out on the server (its failure ignored), wipes the stored session, forgets the
    // reported device and ends in AuthUnauthenticated. Never fails.
    QCoro::Task<> logout();
    // Only while signed in; a failure reaches the caller and leaves the state as it was. A switch
    // overtaken by a later one stores and sets nothing.
    QCoro::Task<> switchTenant(qint64 id);
    QCoro::Task<> refreshTenants();

    // The server rejected the stored refresh token and the storage is already wiped: the
    // session is over, so the user is sent to sign in instead of meeting 401s until restart.
    void sessionRejected();

private:
    // Lists the businesses, activates the one to work in and stores its id; sets no state.
    QCoro::Task<AuthAuthenticated> resolve();
    using SignInRequest = std::function<QCoro::Task<AuthSession>(AuthRepository&)>;
    QCoro::Task<> signIn(SignInRequest signInRequest);
    void setFailure(std::exception_ptr error);
    void endSession();

    // Counts rejected sessions, so a restore that fails because of one leaves the user signed out.
    quint64 m_rejections = 0;
    // Counts business switches, so only the latest one takes effect.
    quint64 m_switches = 0;
};

} // namespace orvane
