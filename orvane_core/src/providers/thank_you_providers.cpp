/*
 * Wires the thank-you settings: a repository over the general API client, and an auto-disposed
 * future that loads the settings through it.
 */
#include "thank_you/thank_you_providers.h"

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "thank_you/thank_you_repository.h"

namespace orvane {

const Provider<std::shared_ptr<ThankYouRepository>> thankYouRepositoryProvider{[](Ref& ref) {
    return std::make_shared<ThankYouRepository>(ref.watch(generalApiClientProvider));
}};

const FutureProvider<ThankYouSettings> thankYouSettingsProvider{
    [](Ref& ref) -> QCoro::Task<ThankYouSettings> {
        // Watched only for its effect, with the value dropped: the settings belong to the active
        // business and must load again when it changes.
        ref.watch(authControllerProvider.select(&activeTenantIdOf));
        const auto repository = ref.watch(thankYouRepositoryProvider);
        co_return co_await repository->getSettings();
    },
    AutoDispose::yes};

} // namespace orvane
