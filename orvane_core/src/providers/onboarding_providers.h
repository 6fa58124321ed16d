#pragma once

// The user's preferences in the active business and the business setup.

#include "onboarding/business_setup_repository.h"
#include "onboarding/user_preferences_controller.h"
#include "onboarding/user_preferences_repository.h"
#include "providers/api_providers.h"

#include <memory>

namespace orvane {

inline const Provider<std::shared_ptr<UserPreferencesRepository>> userPreferencesRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<UserPreferencesRepository>(ref.watch(generalApiClientProvider));
    }};

// Follows the active business id of the session and nothing else of it.
inline const NotifierProvider<UserPreferencesController> userPreferencesControllerProvider;

inline const Provider<std::shared_ptr<BusinessSetupRepository>> businessSetupRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<BusinessSetupRepository>(ref.watch(generalApiClientProvider));
    }};

// Read afresh on every visit of the wizard: disposed when no screen watches it.
inline const FutureProvider<BusinessSetupData> businessSetupDataProvider{
    [](Ref& ref) { return ref.watch(businessSetupRepositoryProvider)->getSetup(); },
    AutoDispose::yes};

} // namespace orvane
