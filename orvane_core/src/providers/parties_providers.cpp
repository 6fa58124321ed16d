#include "providers/parties_providers.h"

#include "parties/party_invoices_controller.h"
#include "parties/party_repository.h"
#include "providers/api_providers.h"

namespace orvane {

const Provider<std::shared_ptr<PartyRepository>> partyRepositoryProvider{[](Ref& ref) {
    return std::make_shared<PartyRepository>(ref.watch(generalApiClientProvider));
}};

const Family<qint64, NotifierProvider<PartyInvoicesController>> partyInvoicesControllerProvider{
    AutoDispose::yes};

} // namespace orvane
