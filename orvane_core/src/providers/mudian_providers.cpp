/*
 * Builds the Mudian client on the general API client and reads its settings and overview through
 * it. Both reads are disposed when unwatched and tied to the active tenant id, so one tenant's
 * values are not kept for the next.
 */
#include "mudian/mudian_providers.h"

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "mudian/mudian_repository.h"

namespace orvane {

const Provider<std::shared_ptr<MudianRepository>> mudianRepositoryProvider{[](Ref& ref) {
    return std::make_shared<MudianRepository>(ref.watch(generalApiClientProvider));
}};

const FutureProvider<MudianSettings> mudianSettingsProvider{
    [](Ref& ref) -> QCoro::Task<MudianSettings> {
        // The result is dropped on purpose: the watch alone makes the entry rerun when the
        // selected id changes, say from 7 to 9. A state change that leaves the id at 7 causes no
        // new request.
        ref.watch(authControllerProvider.select(&activeTenantIdOf));
        const auto repository = ref.watch(mudianRepositoryProvider);
        co_return co_await repository->getSettings();
    },
    AutoDispose::yes};

const FutureProvider<MudianOverview> mudianOverviewProvider{
    [](Ref& ref) -> QCoro::Task<MudianOverview> {
        ref.watch(authControllerProvider.select(&activeTenantIdOf));
        const auto repository = ref.watch(mudianRepositoryProvider);
        co_return co_await repository->getOverview();
    },
    AutoDispose::yes};

} // namespace orvane
