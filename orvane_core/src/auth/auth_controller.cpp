#include "auth/auth_controller.h"

#include "api/api_providers.h"
#include "auth/auth_exception.h"
#include "auth/auth_providers.h"
#include "auth/auth_repository.h"
#include "auth/models/auth_session.h"
#include "auth/token_storage.h"
#include "foundation/foundation_providers.h"
#include "handoff/handoff_providers.h"
#include "handoff/models/handoff_models.h"
#include "platform/storage/secure_storage.h"
#include "platform/time/timeout.h"
#include "tenant/tenant_exception.h"
#include "tenant/tenant_providers.h"
#include "tenant/tenant_repository.h"

namespace orvane {

namespace {

QString restoreFailedText()
{
    return QStringLiteral("خطا در برقراری ارتباط با سرور. لطفاً دوباره تلاش کنید.");
}

// The keyring refused (its password prompt cancelled, or locked): the server is not to blame.
QString secureStorageFailedText()
{
    return QStringLiteral(
        "دسترسی به حافظه‌ی امن سیستم (دسته‌کلید) ممکن نشد. اگر سیستم رمز "
        "دسته‌کلید را خواست، آن را وارد کنید و دوباره تلاش کنید.");
}

// Business resolution. Touches no controller, so it may outlive one (a restore that ran past
// its limit keeps running detached and its result is dropped).
QCoro::Task<AuthAuthenticated> resolveBusiness(std::shared_ptr<TenantRepository> tenants,
                                               std::shared_ptr<TokenStorage> storage)
{
    AuthAuthenticated resolved;
    resolved.tenants = co_await tenants->listTenants();
    std::optional<qint64> active;
    if (resolved.tenants.size() == 1) {
        active = resolved.tenants.front().id;
    } else if (const auto stored = co_await storage->readActiveTenantId()) {
        for (const Tenant& tenant : resolved.tenants)
            if (tenant.id == *stored)
                active = tenant.id;
    }
    if (active) {
        co_await tenants->activateTenant(*active);
        co_await storage->saveActiveTenantId(*active);
    }
    resolved.activeTenantId = active;
    co_return resolved;
}

} // namespace

AuthState AuthController::build(Ref&)
{
    return AuthUnauthenticated{};
}

QCoro::Task<AuthAuthenticated> AuthController::resolve()
{
    return resolveBusiness(ref().read(tenantRepositoryProvider), ref().read(tokenStorageProvider));
}

void AuthController::setFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthException& failure) {
        setState(AuthError{failure.message()});
    } catch (const TenantException& failure) {
        setState(AuthError{failure.message()});
    } catch (const SecureStorageError&) {
        setState(AuthError{secureStorageFailedText()});
    } catch (...) {
        setState(AuthError{restoreFailedText()});
    }
}

QCoro::Task<> AuthController::bootstrap()
{
    const quint64 rejectionsBefore = m_rejections;
    try {
        setState(AuthRestoring{});
        const auto storage = ref().read(tokenStorageProvider);
        Clock* clock = ref().read(clockProvider);
        // Failures come as values here: without a keyring service both the read and the clear
        // fail at every start.
        const StoredSessionRead stored = co_await guarded(storage->tryReadSession());
        if (stored.failure) {
            // A session that cannot be read will not become readable: start clean. Nothing more
            // can be done about a keyring that refuses to clear; the user signs in anew.
            co_await guarded(storage->tryClear());
            setState(AuthUnauthenticated{});
            co_return;
        }
        if (!stored.session) {
            setState(AuthUnauthenticated{});
            co_return;
        }
        std::optional<AuthAuthenticated> resolved;
        std::exception_ptr failure;
        try {
            resolved = co_await guarded(withTimeout(*clock, resolve(), kRestoreTimeout));
        } catch (...) {
            failure = std::current_exception();
        }
        // A refresh token rejected on the way already signed the user out; keep it so.
        if (m_rejections != rejectionsBefore && !resolved)
            co_return;
        if (failure)
            setFailure(failure);
        else if (resolved)
            setState(std::move(*resolved));
        else
            setState(AuthError{restoreFailedText()});
    } catch (...) {
        setFailure(std::current_exception());
    }
}

// The request is a named object and the task is awaited apart: g++ 12 destroys a lambda
// temporary that stands inside a co_await expression twice.
QCoro::Task<> AuthController::login(QString username, QString password)
{
    SignInRequest request = [username, password](AuthRepository& repository) {
        return repository.login(username, password);
    };
    auto signingIn = signIn(std::move(request));
    co_await guarded(std::move(signingIn));
}

QCoro::Task<> AuthController::loginWithOtp(QString mobile, QString code)
{
    SignInRequest request = [mobile, code](AuthRepository& repository) {
        return repository.loginWithOtp(mobile, code);
    };
    auto signingIn = signIn(std::move(request));
    co_await guarded(std::move(signingIn));
}

QCoro::Task<> AuthController::signIn(SignInRequest signInRequest)
{
    try {
        setState(AuthAuthenticating{});
        const auto repository = ref().read(authRepositoryProvider);
        co_await guarded(signInRequest(*repository));
        AuthAuthenticated resolved = co_await guarded(resolve());
        setState(std::move(resolved));
    } catch (...) {
        setFailure(std::current_exception());
    }
}

QCoro::Task<OtpSent> AuthController::requestOtp(QString mobile, bool sms)
{
    const auto repository = ref().read(authRepositoryProvider);
    co_return co_await repository->requestOtp(std::move(mobile), sms);
}

QCoro::Task<> AuthController::logout()
{
    try {
        const auto repository = ref().read(authRepositoryProvider);
        co_await guarded(repository->logout());
    } catch (...) {
        // Signing out ends the session here whatever the server or the keyring did.
    }
    endSession();
}

void AuthController::sessionRejected()
{
    const AuthState& current = state();
    if (!std::holds_alternative<AuthAuthenticated>(current) &&
        !std::holds_alternative<AuthRestoring>(current))
        return;
    ++m_rejections;
    endSession();
}

void AuthController::endSession()
{
    // The next user's session reports the device again.
    ref().invalidate(deviceSeenProvider);
    setState(AuthUnauthenticated{});
}

QCoro::Task<> AuthController::switchTenant(qint64 id)
{
    if (!std::holds_alternative<AuthAuthenticated>(state()))
        co_return;
    // Only the latest choice is applied, whichever answer comes last.
    const quint64 choice = ++m_switches;
    const auto tenants = ref().read(tenantRepositoryProvider);
    const auto storage = ref().read(tokenStorageProvider);
    co_await guarded(tenants->activateTenant(id));
    if (choice != m_switches)
        co_return;
    co_await guarded(storage->saveActiveTenantId(id));
    if (choice != m_switches)
        co_return;
    // Signed out meanwhile: switching must not sign the user back in.
    const auto* signedIn = std::get_if<AuthAuthenticated>(&state());
    if (!signedIn)
        co_return;
    setState(AuthAuthenticated{signedIn->tenants, id});
}

QCoro::Task<> AuthController::refreshTenants()
{
    if (!std::holds_alternative<AuthAuthenticated>(state()))
        co_return;
    AuthAuthenticated resolved = co_await guarded(resolve());
    if (!std::holds_alternative<AuthAuthenticated>(state()))
        co_return;
    setState(std::move(resolved));
}

} // namespace orvane
