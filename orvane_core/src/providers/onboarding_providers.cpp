/*
 * Builds the business setup client and reads the setup through it.
 */
#include "onboarding/onboarding_providers.h"

#include "api/api_providers.h"
#include "onboarding/business_setup_repository.h"

namespace orvane {

const Provider<std::shared_ptr<BusinessSetupRepository>> businessSetupRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<BusinessSetupRepository>(ref.watch(generalApiClientProvider));
    }};

// The builder hands on the repository's task unchanged, so a failed read surfaces as this entry's
// error.
const FutureProvider<BusinessSetupData> businessSetupDataProvider{
    [](Ref& ref) { return ref.watch(businessSetupRepositoryProvider)->getSetup(); },
    AutoDispose::yes};

} // namespace orvane
