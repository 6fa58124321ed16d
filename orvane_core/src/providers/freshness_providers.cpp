/*
 * Creates the list refresher and the realtime connection that drives it. startTenantRealtime needs
 * a session with an active business; the callback it hands to the connection calls
 * refreshEverything on the shared ListFreshness.
 */
#include "freshness/freshness_providers.h"

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/foundation_providers.h"
#include "freshness/list_freshness.h"
#include "freshness/tenant_realtime.h"
#include "freshness/tenant_realtime_repository.h"
#include "platform/time/clock.h"

namespace orvane {

namespace {

std::shared_ptr<TenantRealtime> startTenantRealtime(Ref& ref)
{
    if (!activeTenantIdOf(ref.watch(authControllerProvider)))
        return nullptr;
    try {
        auto repository =
            std::make_shared<TenantRealtimeRepository>(ref.watch(generalApiClientProvider));
        Clock& clock = *ref.watch(clockProvider);
        auto realtime = std::make_shared<TenantRealtime>(
            std::move(repository),
            [freshness = ref]() mutable {
                // Looked up with read at call time, so a rebuilt freshness entry does not restart
                // the connection. The lambda holds its own copy of the ref because it runs after
                // this function has returned.
                freshness.read(listFreshnessProvider)->refreshEverything();
            },
            clock);
        realtime->start();
        // Registered only once start has succeeded, so a throw there leaves no stop to run; the
        // captured pointer keeps the connection alive until disposal.
        ref.onDispose([realtime] { realtime->stop(); });
        return realtime;
    } catch (...) {
        // Same result as having no active business, so readers need a single null check for both.
        return nullptr;
    }
}

} // namespace

const Provider<std::shared_ptr<ListFreshness>> listFreshnessProvider{[](Ref& ref) {
    return std::make_shared<ListFreshness>(ref, *ref.watch(clockProvider), invoiceLists());
}};

const Provider<std::shared_ptr<TenantRealtime>> tenantRealtimeProvider{
    [](Ref& ref) { return startTenantRealtime(ref); }};

} // namespace orvane
