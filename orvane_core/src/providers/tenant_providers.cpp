/*
 * Builds the business repository over the watched hub API client and hands it out as a shared
 * pointer.
 */
#include "tenant/tenant_providers.h"

#include "api/api_providers.h"
#include "tenant/tenant_repository.h"

namespace orvane {

const Provider<std::shared_ptr<TenantRepository>> tenantRepositoryProvider{
    [](Ref& ref) { return std::make_shared<TenantRepository>(ref.watch(hubApiClientProvider)); }};

} // namespace orvane
