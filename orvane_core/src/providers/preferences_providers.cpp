/*
 * Supplies the user preferences client with its controller, and the store where forms keep their
 * last choices. The client goes through the general API client, while the last choices rest on
 * shared preferences.
 */
#include "preferences/preferences_providers.h"

#include "api/api_providers.h"
#include "foundation/foundation_providers.h"
#include "preferences/shared_preferences_last_choice_store.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_repository.h"

namespace orvane {

const Provider<std::shared_ptr<UserPreferencesRepository>> userPreferencesRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<UserPreferencesRepository>(ref.watch(generalApiClientProvider));
    }};

const NotifierProvider<UserPreferencesController> userPreferencesControllerProvider;

// The return type is spelled out so that the lambda yields a pointer to the LastChoiceStore
// interface; otherwise it would deduce the concrete store's type.
const Provider<std::shared_ptr<LastChoiceStore>> lastChoiceStoreProvider{
    [](Ref& ref) -> std::shared_ptr<LastChoiceStore> {
        return std::make_shared<SharedPreferencesLastChoiceStore>(
            ref.watch(sharedPreferencesProvider));
    }};

} // namespace orvane
