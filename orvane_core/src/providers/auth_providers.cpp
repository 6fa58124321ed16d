/*
 * Assembles the sign-in repository from the hub client, token storage, client id and clock, and
 * declares the session controller.
 */
#include "auth/auth_providers.h"

#include "api/api_providers.h"
#include "api/hub_api_client.h"
#include "auth/auth_controller.h"
#include "auth/auth_repository.h"
#include "foundation/foundation_providers.h"

namespace orvane {

const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{[](Ref& ref) {
    // The hub client's refresher reads this provider only at call time, so watching the client
    // here closes no cycle.
    return std::make_shared<AuthRepository>(
        ref.watch(hubApiClientProvider), ref.watch(tokenStorageProvider),
        ref.watch(oauthClientIdProvider), ref.watch(clockProvider));
}};

const NotifierProvider<AuthController> authControllerProvider;

} // namespace orvane
