#include "api/api_providers.h"

#include "api/auth_interceptor.h"
#include "api/connection_status.h"
#include "api/hub_api_client.h"
#include "api/idempotency.h"
#include "api/retry_on_unavailable_interceptor.h"
#include "api/tenant_header_interceptor.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_repository.h"
#include "auth/secure_token_storage.h"
#include "foundation/foundation_providers.h"
#include "platform/time/clock.h"

namespace orvane {

namespace {

QCoro::Task<std::optional<QString>> readAccessToken(std::shared_ptr<TokenStorage> storage)
{
    // An unreadable session sends the request without a token: the server's 401 then reaches
    // the caller, and the session controller wipes the storage on its next restore.
    const StoredSessionRead read = co_await storage->tryKeptSession();
    if (!read.failure && read.session)
        co_return read.session->accessToken;
    co_return std::nullopt;
}

QCoro::Task<> probe(std::weak_ptr<HubApiClient> generalClient)
{
    const auto client = generalClient.lock();
    if (client)
        co_await client->http().get(QStringLiteral("/up"));
}

QCoro::Task<bool> refreshSession(Ref ref)
{
    try {
        const auto repository = ref.read(authRepositoryProvider);
        co_await repository->refresh();
        co_return true;
    } catch (const RefreshTokenRejected&) {
        // The storage is already wiped; without this the user would meet a 401 on every request
        // until the next start.
        try {
            ref.read(authControllerProvider.notifier()).sessionRejected();
        } catch (...) {
            // The container is going away: nobody is left to sign out.
        }
    } catch (...) {
        // No connection or an odd answer: the session and its state stay as they are.
    }
    co_return false;
}

QCoro::Task<> noWait()
{
    co_return;
}

// Both keep the entry's reference and use it at call time; once the entry is gone they answer
// no renewal and no business.
TokenRefresher sessionRefresher(Ref ref)
{
    return [ref] { return refreshSession(ref); };
}

ActiveTenantReader sessionActiveTenant(Ref ref)
{
    return [ref]() mutable -> std::optional<qint64> {
        try {
            return activeTenantIdOf(ref.read(authControllerProvider));
        } catch (...) {
            return std::nullopt;
        }
    };
}

// The access token of the session the storage keeps in memory.
TokenReader accessTokenReader(std::shared_ptr<TokenStorage> storage)
{
    return [storage] { return readAccessToken(storage); };
}

TokenRefresher sharedRefresher(std::shared_ptr<SharedTokenRefresh> refresh)
{
    return [refresh] { return (*refresh)(); };
}

RetryOnUnavailableInterceptor::Wait waitOn(Clock* clock, std::weak_ptr<const void> scopeAlive)
{
    // A request can still be answered after its scope (and a clock it was handed) is gone:
    // its retry then goes at once instead of waiting on a dead clock.
    return [clock, scopeAlive](std::chrono::milliseconds delay) -> QCoro::Task<> {
        if (scopeAlive.expired())
            return noWait();
        return clock->sleep(delay);
    };
}

RetryOnUnavailableInterceptor::Now readingOf(Clock* clock, std::weak_ptr<const void> scopeAlive)
{
    return [clock, scopeAlive] { return scopeAlive.expired() ? QDateTime() : clock->nowUtc(); };
}

ConnectionProbe upProbe(std::weak_ptr<HubApiClient> generalClient)
{
    return [generalClient] { return probe(generalClient); };
}

} // namespace

const Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider{
    [](Ref& ref) -> std::shared_ptr<TokenStorage> {
        return std::make_shared<SecureTokenStorage>(ref.watch(secureStorageProvider));
    }};

const Provider<TokenRefresher> tokenRefresherProvider{
    [](Ref& ref) { return sessionRefresher(ref); }};

const Provider<std::shared_ptr<SharedTokenRefresh>> sharedTokenRefreshProvider{[](Ref& ref) {
    return std::make_shared<SharedTokenRefresh>(ref.watch(tokenRefresherProvider));
}};

const Provider<ActiveTenantReader> activeTenantReaderProvider{
    [](Ref& ref) { return sessionActiveTenant(ref); }};

const Provider<std::shared_ptr<HubApiClient>> hubApiClientProvider{[](Ref& ref) {
    auto client = std::make_shared<HubApiClient>(ref.watch(hubBaseUrlProvider));
    client->addInterceptor(std::make_shared<AuthInterceptor>(
        client->http().sender(), accessTokenReader(ref.watch(tokenStorageProvider)),
        sharedRefresher(ref.watch(sharedTokenRefreshProvider))));
    return client;
}};

const NotifierProvider<ConnectionStatusController> connectionStatusProvider{[] {
    return std::make_shared<ConnectionStatusController>(ConnectionStatusController::Reads{
        [](Ref& ref) { return ref.read(clockProvider); },
        [](Ref& ref) { return ref.read(connectionProbeProvider); }});
}};

const Provider<std::shared_ptr<HubApiClient>> generalApiClientProvider{[](Ref& ref) {
    // The controller object only: watching its state would rebuild the client on every flip.
    ConnectionStatusController* status = &ref.watch(connectionStatusProvider.notifier());
    auto client = std::make_shared<HubApiClient>(ref.watch(generalApiBaseUrlProvider));
    HttpClient& http = client->http();
    client->addInterceptor(std::make_shared<AuthInterceptor>(
        http.sender(), accessTokenReader(ref.watch(tokenStorageProvider)),
        sharedRefresher(ref.watch(sharedTokenRefreshProvider))));
    client->addInterceptor(
        std::make_shared<TenantHeaderInterceptor>(ref.watch(activeTenantReaderProvider)));
    client->addInterceptor(std::make_shared<IdempotencyKeyInterceptor>());
    auto scopeAlive = std::make_shared<char>();
    ref.onDispose([scopeAlive]() mutable { scopeAlive.reset(); });
    Clock* clock = ref.watch(clockProvider);
    client->addInterceptor(std::make_shared<RetryOnUnavailableInterceptor>(
        http.sender(), waitOn(clock, scopeAlive), readingOf(clock, scopeAlive)));
    // A request may outlive the controller (a repository holding the client in a task still
    // running when the scope goes): it then reports to nobody.
    const std::weak_ptr<const void> statusAlive = status->lifetime();
    client->addInterceptor(std::make_shared<ConnectionStatusInterceptor>(
        [status, statusAlive] {
            if (!statusAlive.expired())
                status->reportReachable();
        },
        [status, statusAlive] {
            if (!statusAlive.expired())
                status->reportUnreachable();
        }));
    return client;
}};

const Provider<ConnectionProbe> connectionProbeProvider{
    [](Ref& ref) { return upProbe(ref.watch(generalApiClientProvider)); }};

} // namespace orvane
