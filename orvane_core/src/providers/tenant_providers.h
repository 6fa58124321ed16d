/*
 * Defines the business repository provider inline, so several sources can include the definition
 * and still share one object.
 */
#pragma once

// The business client.

#include "providers/api_providers.h"
#include "tenant/tenant_repository.h"

#include <memory>

namespace orvane {

inline const Provider<std::shared_ptr<TenantRepository>> tenantRepositoryProvider{
    [](Ref& ref) { return std::make_shared<TenantRepository>(ref.watch(hubApiClientProvider)); }};

} // namespace orvane
