/*
 * Builds the team repository from the watched hub API client and shares it through a provider.
 */
#include "team/team_providers.h"

#include "api/api_providers.h"
#include "team/team_repository.h"

namespace orvane {

const Provider<std::shared_ptr<TeamRepository>> teamRepositoryProvider{
    [](Ref& ref) { return std::make_shared<TeamRepository>(ref.watch(hubApiClientProvider)); }};

} // namespace orvane
