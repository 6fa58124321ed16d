#pragma once

// List freshness and the business's realtime connection.

#include "freshness/list_freshness.h"
#include "freshness/tenant_realtime.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"

#include <memory>

namespace orvane {

inline const Provider<std::shared_ptr<ListFreshness>> listFreshnessProvider{[](Ref& ref) {
    return std::make_shared<ListFreshness>(ref, *ref.watch(clockProvider), invoiceLists());
}};

namespace detail {
std::shared_ptr<TenantRealtime> startTenantRealtime(Ref& ref);
} // namespace detail

// A started realtime connection while signed in with an active business, else none. Every change
// of the session state stops the old one (its socket starts closing at once) and starts a new one
// where due; any failure while setting up gives none.
inline const Provider<std::shared_ptr<TenantRealtime>> tenantRealtimeProvider{
    [](Ref& ref) { return detail::startTenantRealtime(ref); }};

} // namespace orvane
