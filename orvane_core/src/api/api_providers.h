#pragma once

// The two API clients, their interceptor chains and what the chains read.

#include "api/api_hooks.h"
#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class ConnectionStatusController;
class HubApiClient;
class SharedTokenRefresh;
class TokenStorage;

extern const Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider;

// How the stored session is renewed after a 401: the sign-in client's refresh, true when it
// returns and false when it fails in any way. A rejected refresh token also ends the session in
// the session controller. The client is read at call time: watching it would close a cycle
// through the hub client.
extern const Provider<TokenRefresher> tokenRefresherProvider;

// One renewal at a time for both clients.
extern const Provider<std::shared_ptr<SharedTokenRefresh>> sharedTokenRefreshProvider;

// The active business of the session controller, read once per request; nothing unless signed
// in with one. Read, not watched, so a change of business does not rebuild the general client.
extern const Provider<ActiveTenantReader> activeTenantReaderProvider;

extern const Provider<std::shared_ptr<HubApiClient>> hubApiClientProvider;

extern const NotifierProvider<ConnectionStatusController> connectionStatusProvider;

extern const Provider<std::shared_ptr<HubApiClient>> generalApiClientProvider;

// GET "/up" on the general client; the answer's body is ignored.
extern const Provider<ConnectionProbe> connectionProbeProvider;

} // namespace orvane
