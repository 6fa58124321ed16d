/*
 * Supplies what a payment on a remote POS terminal needs: the client, the terminal list,
 * unresolved requests, the device's channel and its status, and a factory for payment flows.
 * Failures while listing terminals or unresolved requests become empty results, so screens treat
 * them as nothing to show. Availability is derived from the terminal list and therefore turns
 * false after such a failure.
 */
#include "pos_remote/pos_remote_providers.h"

#include "api/api_providers.h"
#include "foundation/foundation_providers.h"
#include "pos_remote/pos_remote_channel.h"
#include "pos_remote/pos_remote_repository.h"
#include "pos_remote/pos_remote_terminal_id_controller.h"

namespace orvane {

const Provider<std::shared_ptr<PosRemoteRepository>> posRemoteRepositoryProvider{[](Ref& ref) {
    return std::make_shared<PosRemoteRepository>(ref.watch(generalApiClientProvider));
}};

const FutureProvider<PosTerminalList> posTerminalsProvider{
    [](Ref& ref) -> QCoro::Task<PosTerminalList> {
        // Watched outside the try, so an error in building the client is not turned into an empty
        // list; only the request's own failure is.
        const std::shared_ptr<PosRemoteRepository> repository =
            ref.watch(posRemoteRepositoryProvider);
        try {
            co_return co_await repository->listTerminals();
        } catch (...) {
            co_return PosTerminalList{};
        }
    },
    AutoDispose::yes};

const FutureProvider<std::vector<PosPaymentRequest>> posRemoteUnresolvedProvider{
    [](Ref& ref) -> QCoro::Task<std::vector<PosPaymentRequest>> {
        const std::shared_ptr<PosRemoteRepository> repository =
            ref.watch(posRemoteRepositoryProvider);
        try {
            // Awaited here so that the handler below catches a failed request. Watchers cannot
            // tell that failure from having no unresolved requests.
            co_return co_await repository->listUnresolved();
        } catch (...) {
            co_return std::vector<PosPaymentRequest>{};
        }
    },
    AutoDispose::yes};

const Provider<bool> posRemoteAvailableProvider{
    [](Ref& ref) {
        const AsyncValue<PosTerminalList>& terminals = ref.watch(posTerminalsProvider);
        // Loading is tested first, so a value that might remain from an earlier read does not
        // count during a reload. A null list, from loading or from an error without a value, gives
        // false; a loaded list with one terminal gives true.
        const PosTerminalList* list = terminals.isLoading() ? nullptr : terminals.valueOrNull();
        return list && !list->terminals.empty();
    },
    AutoDispose::yes};

const NotifierProvider<PosRemoteTerminalIdController> posRemoteTerminalIdProvider;

const Provider<std::shared_ptr<const PosRemoteChannel>> posRemoteChannelProvider{
    [](Ref&) -> std::shared_ptr<const PosRemoteChannel> {
        return std::make_shared<DesktopPosRemoteChannel>();
    }};

const FutureProvider<PosRemoteStatus> posRemoteStatusProvider{
    [](Ref& ref) { return ref.watch(posRemoteChannelProvider)->status(); }, AutoDispose::yes};

// Watching the dependencies here rebuilds the factory when one of them changes. A factory obtained
// earlier keeps the repository and channel it captured.
const Provider<PosRemoteFlowFactory> posRemoteFlowFactoryProvider{[](Ref& ref) {
    std::shared_ptr<PosRemoteRepository> repository = ref.watch(posRemoteRepositoryProvider);
    std::shared_ptr<const PosRemoteChannel> channel = ref.watch(posRemoteChannelProvider);
    Clock* clock = ref.watch(clockProvider);
    // Each call makes a new flow that the caller owns. The clock is captured as a raw pointer, so
    // it must still exist whenever the factory is called.
    return PosRemoteFlowFactory([repository, channel, clock](PosRemoteFlow::Setup setup) {
        // These two fields are overwritten, so whatever the caller put in them is lost; the rest
        // of the setup passes through as given.
        setup.repository = repository;
        setup.terminalChannel = channel;
        return std::make_unique<PosRemoteFlow>(std::move(setup), *clock);
    });
}};

} // namespace orvane
