#pragma once

// The two API clients, their interceptor chains and what the chains read.

#include "api/auth_interceptor.h"
#include "api/connection_status.h"
#include "api/hub_api_client.h"
#include "api/idempotency.h"
#include "api/retry_on_unavailable_interceptor.h"
#include "api/tenant_header_interceptor.h"
#include "auth/secure_token_storage.h"
#include "providers/core_providers.h"

#include <memory>

namespace orvane {

namespace detail {
// The access token of the stored session, read afresh for every request.
TokenReader accessTokenReader(std::shared_ptr<TokenStorage> storage);
TokenRefresher sharedRefresher(std::shared_ptr<SharedTokenRefresh> refresh);
RetryOnUnavailableInterceptor::Wait waitOn(Clock* clock, std::weak_ptr<const void> scopeAlive);
ConnectionProbe upProbe(std::weak_ptr<HubApiClient> generalClient);
// Both keep the entry's reference and use it at call time; once the entry is gone they answer
// no renewal and no business.
TokenRefresher sessionRefresher(Ref ref);
ActiveTenantReader sessionActiveTenant(Ref ref);
} // namespace detail

inline const Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider{
    [](Ref& ref) -> std::shared_ptr<TokenStorage> {
        return std::make_shared<SecureTokenStorage>(ref.watch(secureStorageProvider));
    }};

// How the stored session is renewed after a 401: the sign-in client's refresh, true when it
// returns and false when it fails in any way. A rejected refresh token also ends the session in
// the session controller. The client is read at call time: watching it would close a cycle
// through the hub client.
inline const Provider<TokenRefresher> tokenRefresherProvider{
    [](Ref& ref) { return detail::sessionRefresher(ref); }};

// One renewal at a time for both clients.
inline const Provider<std::shared_ptr<SharedTokenRefresh>> sharedTokenRefreshProvider{
    [](Ref& ref) {
        return std::make_shared<SharedTokenRefresh>(ref.watch(tokenRefresherProvider));
    }};

// The active business of the session controller, read once per request; nothing unless signed
// in with one. Read, not watched, so a change of business does not rebuild the general client.
inline const Provider<ActiveTenantReader> activeTenantReaderProvider{
    [](Ref& ref) { return detail::sessionActiveTenant(ref); }};

inline const Provider<std::shared_ptr<HubApiClient>> hubApiClientProvider{[](Ref& ref) {
    auto client = std::make_shared<HubApiClient>(ref.watch(hubBaseUrlProvider));
    client->addInterceptor(std::make_shared<AuthInterceptor>(
        client->http().sender(), detail::accessTokenReader(ref.watch(tokenStorageProvider)),
        detail::sharedRefresher(ref.watch(sharedTokenRefreshProvider))));
    return client;
}};

inline const NotifierProvider<ConnectionStatusController> connectionStatusProvider;

inline const Provider<std::shared_ptr<HubApiClient>> generalApiClientProvider{[](Ref& ref) {
    // The controller object only: watching its state would rebuild the client on every flip.
    ConnectionStatusController* status = &ref.watch(connectionStatusProvider.notifier());
    auto client = std::make_shared<HubApiClient>(ref.watch(generalApiBaseUrlProvider));
    HttpClient& http = client->http();
    client->addInterceptor(std::make_shared<AuthInterceptor>(
        http.sender(), detail::accessTokenReader(ref.watch(tokenStorageProvider)),
        detail::sharedRefresher(ref.watch(sharedTokenRefreshProvider))));
    client->addInterceptor(
        std::make_shared<TenantHeaderInterceptor>(ref.watch(activeTenantReaderProvider)));
    client->addInterceptor(std::make_shared<IdempotencyKeyInterceptor>());
    auto scopeAlive = std::make_shared<char>();
    ref.onDispose([scopeAlive]() mutable { scopeAlive.reset(); });
    client->addInterceptor(std::make_shared<RetryOnUnavailableInterceptor>(
        http.sender(), detail::waitOn(ref.watch(clockProvider), scopeAlive)));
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

// GET "/up" on the general client; the answer's body is ignored.
inline const Provider<ConnectionProbe> connectionProbeProvider{
    [](Ref& ref) { return detail::upProbe(ref.watch(generalApiClientProvider)); }};

} // namespace orvane
