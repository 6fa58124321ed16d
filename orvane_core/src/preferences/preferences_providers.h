#pragma once

// The user's preferences in the active business, which every area reads, and where forms
// remember their last choices.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class LastChoiceStore;
class UserPreferencesController;
class UserPreferencesRepository;

extern const Provider<std::shared_ptr<UserPreferencesRepository>> userPreferencesRepositoryProvider;

// Follows the active business id of the session and nothing else of it.
extern const NotifierProvider<UserPreferencesController> userPreferencesControllerProvider;

// A test or another store can take its place.
extern const Provider<std::shared_ptr<LastChoiceStore>> lastChoiceStoreProvider;

} // namespace orvane
