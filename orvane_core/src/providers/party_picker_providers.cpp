/*
 * Gives the party picker two functions over the shared party client: one loads a page, the other
 * creates a party. Creation turns exceptions into text the picker can show, while page failures
 * pass through to the caller.
 */
#include "parties/party_picker_providers.h"

#include "foundation/invoicing_exception.h"
#include "parties/parties_providers.h"
#include "parties/party_picker_controller.h"

namespace orvane {

const Provider<PartyPageSource> partyPageSourceProvider{[](Ref& ref) {
    const std::shared_ptr<PartyRepository> repository = ref.watch(partyRepositoryProvider);
    return PartyPageSource([repository](PartyListRequest request) {
        return repository->listParties(std::move(request));
    });
}};

// Yields the created party, or a text when creation fails: the refusal's own message for an
// InvoicingException, a fixed text for anything else. The parameters are taken by value because a
// coroutine may outlive its caller's arguments.
QCoro::Task<PartyQuickAddResult> quickAddParty(std::shared_ptr<PartyRepository> parties,
                                               QString name, PartyType type,
                                               std::optional<QString> phone)
{
    try {
        // Awaiting inside the try matters: returning the task unawaited would let its exception
        // escape both handlers.
        co_return co_await parties->createParty(std::move(name), type, std::move(phone));
    } catch (const InvoicingException& refused) {
        co_return refused.message();
    } catch (...) {
        co_return PartyPickerController::kUnexpectedText;
    }
}

const Provider<PartyQuickAdd> partyQuickAddProvider{[](Ref& ref) {
    std::shared_ptr<PartyRepository> parties = ref.watch(partyRepositoryProvider);
    return PartyQuickAdd([parties](QString name, PartyType type, std::optional<QString> phone) {
        return quickAddParty(parties, std::move(name), type, std::move(phone));
    });
}};

} // namespace orvane
