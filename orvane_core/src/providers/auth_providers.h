#pragma once

// The sign-in client and the session controller.

#include "auth/auth_controller.h"
#include "auth/auth_repository.h"
#include "providers/api_providers.h"

#include <memory>

namespace orvane {

inline const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{[](Ref& ref) {
    return std::make_shared<AuthRepository>(
        ref.watch(hubApiClientProvider), ref.watch(tokenStorageProvider),
        ref.watch(oauthClientIdProvider), ref.watch(clockProvider));
}};

// The session state; building it sets AuthUnauthenticated and sends nothing.
inline const NotifierProvider<AuthController> authControllerProvider;

} // namespace orvane
