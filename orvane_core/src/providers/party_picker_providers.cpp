#include "providers/party_picker_providers.h"

#include "providers/parties_providers.h"

namespace orvane {

const Provider<PartyPageSource> partyPageSourceProvider{[](Ref& ref) {
    const std::shared_ptr<PartyRepository> repository = ref.watch(partyRepositoryProvider);
    return PartyPageSource([repository](PartyListRequest request) {
        return repository->listParties(std::move(request));
    });
}};

} // namespace orvane
