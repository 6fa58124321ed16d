#pragma once

// List freshness and the business's realtime connection.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class ListFreshness;
class TenantRealtime;

extern const Provider<std::shared_ptr<ListFreshness>> listFreshnessProvider;

// A started realtime connection while signed in with an active business, else none. Every change
// of the session state stops the old one (its socket starts closing at once) and starts a new one
// where due; any failure while setting up gives none.
extern const Provider<std::shared_ptr<TenantRealtime>> tenantRealtimeProvider;

} // namespace orvane
