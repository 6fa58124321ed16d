#pragma once

// The business client.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class TenantRepository;

extern const Provider<std::shared_ptr<TenantRepository>> tenantRepositoryProvider;

} // namespace orvane
