#include "providers/freshness_providers.h"

namespace orvane::detail {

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
                freshness.read(listFreshnessProvider)->refreshEverything();
            },
            clock);
        realtime->start();
        ref.onDispose([realtime] { realtime->stop(); });
        return realtime;
    } catch (...) {
        return nullptr;
    }
}

} // namespace orvane::detail
