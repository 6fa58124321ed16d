#include "preferences/preferences_providers.h"

#include "foundation/foundation_providers.h"
#include "preferences/shared_preferences_last_choice_store.h"

namespace orvane {

const Provider<std::shared_ptr<LastChoiceStore>> lastChoiceStoreProvider{
    [](Ref& ref) -> std::shared_ptr<LastChoiceStore> {
        return std::make_shared<SharedPreferencesLastChoiceStore>(
            ref.watch(sharedPreferencesProvider));
    }};

} // namespace orvane
