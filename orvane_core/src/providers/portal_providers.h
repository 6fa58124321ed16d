#pragma once

// The customer portal: its client and what the shell reads of it.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class PortalRepository;

extern const Provider<std::shared_ptr<PortalRepository>> portalRepositoryProvider;

// How many accounts the signed-in user holds at other businesses: 0 without a session (nothing
// is sent) and 0 when the portal refuses; any other failure leaves it in error. Kept for the
// whole run and counted again only when the session starts or ends.
extern const FutureProvider<int> portalAccountCountProvider;

} // namespace orvane
