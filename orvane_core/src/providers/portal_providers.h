#pragma once

// The customer portal: its client and what the shell reads of it.

#include "portal/portal_repository.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"

#include <memory>

namespace orvane {

namespace detail {
// The length of the account list; 0 when the portal refuses (PortalException). Other failures
// pass on.
QCoro::Task<int> countPortalAccounts(std::shared_ptr<PortalRepository> repository);
} // namespace detail

inline const Provider<std::shared_ptr<PortalRepository>> portalRepositoryProvider{[](Ref& ref) {
    return std::make_shared<PortalRepository>(ref.watch(generalApiClientProvider));
}};

// How many accounts the signed-in user holds at other businesses: 0 without a session (nothing
// is sent) and 0 when the portal refuses; any other failure leaves it in error. Kept for the
// whole run and counted again only when the session starts or ends.
inline const FutureProvider<int> portalAccountCountProvider{[](Ref& ref) -> QCoro::Task<int> {
    const bool signedIn = ref.watch(authControllerProvider.select(
        [](const AuthState& state) { return std::holds_alternative<AuthAuthenticated>(state); }));
    if (!signedIn)
        return readyTask(0);
    return detail::countPortalAccounts(ref.watch(portalRepositoryProvider));
}};

} // namespace orvane
