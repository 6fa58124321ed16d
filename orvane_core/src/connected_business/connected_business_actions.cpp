/*
 * Runs the buyer's changes as coroutines that all follow one path: get the repository from the
 * container, await the server call, then invalidate the providers whose data the call made stale.
 * An exception from the await leaves the coroutine before any invalidation. The container is held
 * by reference across the suspension, so it must outlive each task.
 */
#include "connected_business/connected_business_actions.h"

#include "connected_business/connected_business_providers.h"
#include "connected_business/connected_business_repository.h"

namespace orvane {

namespace {

std::shared_ptr<ConnectedBusinessRepository> connectedRepositoryOf(ProviderContainer& container)
{
    return container.read(connectedBusinessRepositoryProvider);
}

} // namespace

void refreshConnectedInbox(ProviderContainer& container)
{
    container.invalidate(incomingConnectionsProvider);
    container.invalidate(receivedInvoicesProvider);
}

QCoro::Task<> acceptIncomingConnection(ProviderContainer& container, QString id,
                                       std::optional<qint64> partyId)
{
    // The temporary shared_ptr lives until the whole co_await expression ends, which keeps the
    // repository alive while the request is pending.
    co_await connectedRepositoryOf(container)->accept(std::move(id), partyId);
    refreshConnectedInbox(container);
}

QCoro::Task<> declineIncomingConnection(ProviderContainer& container, QString id)
{
    co_await connectedRepositoryOf(container)->decline(std::move(id));
    refreshConnectedInbox(container);
}

QCoro::Task<> endIncomingConnection(ProviderContainer& container, QString id)
{
    co_await connectedRepositoryOf(container)->endIncoming(std::move(id));
    refreshConnectedInbox(container);
}

QCoro::Task<qint64> importReceivedInvoice(ProviderContainer& container, QString id,
                                          std::vector<std::pair<qint64, qint64>> lines)
{
    // Unlike in the other actions, id is not moved here: it is needed again below as the key of
    // the single-invoice provider.
    const qint64 purchaseId =
        co_await connectedRepositoryOf(container)->import(id, std::move(lines));
    refreshConnectedInbox(container);
    container.invalidate(receivedInvoiceProvider(id));
    co_return purchaseId;
}

QCoro::Task<> dismissReceivedInvoice(ProviderContainer& container, QString id)
{
    co_await connectedRepositoryOf(container)->dismiss(std::move(id));
    refreshConnectedInbox(container);
}

} // namespace orvane
