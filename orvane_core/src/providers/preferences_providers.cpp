#include "providers/preferences_providers.h"

#include "preferences/shared_preferences_last_choice_store.h"
#include "providers/core_providers.h"

namespace orvane {

const Provider<std::shared_ptr<LastChoiceStore>> lastChoiceStoreProvider{
    [](Ref& ref) -> std::shared_ptr<LastChoiceStore> {
        return std::make_shared<SharedPreferencesLastChoiceStore>(
            ref.watch(sharedPreferencesProvider));
    }};

} // namespace orvane
