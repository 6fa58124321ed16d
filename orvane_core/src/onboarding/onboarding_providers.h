#pragma once

// The user's preferences in the active business and the business setup.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

struct BusinessSetupData;
class BusinessSetupRepository;
class UserPreferencesController;
class UserPreferencesRepository;

extern const Provider<std::shared_ptr<UserPreferencesRepository>> userPreferencesRepositoryProvider;

// Follows the active business id of the session and nothing else of it.
extern const NotifierProvider<UserPreferencesController> userPreferencesControllerProvider;

extern const Provider<std::shared_ptr<BusinessSetupRepository>> businessSetupRepositoryProvider;

// Read afresh on every visit of the wizard: disposed when no screen watches it.
extern const FutureProvider<BusinessSetupData> businessSetupDataProvider;

} // namespace orvane
