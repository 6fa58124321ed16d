#pragma once

// Where forms remember their last choices; a test or another store can take its place.

#include "preferences/shared_preferences_last_choice_store.h"
#include "providers/core_providers.h"

#include <memory>

namespace orvane {

inline const Provider<std::shared_ptr<LastChoiceStore>> lastChoiceStoreProvider{
    [](Ref& ref) -> std::shared_ptr<LastChoiceStore> {
        return std::make_shared<SharedPreferencesLastChoiceStore>(
            ref.watch(sharedPreferencesProvider));
    }};

} // namespace orvane
