/*
 * Serves the inbox of connected businesses. The two list entries fetch through
 * connectedRepository, which ties them to the active business, while the entries keyed by party or
 * invoice id take the client directly. The fetching entries are auto-disposed, so their results
 * last only while something watches them. pendingInboxCount works purely on the two list states
 * and makes no request.
 */
#include "connected_business/connected_business_providers.h"

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "connected_business/connected_business_repository.h"

#include <algorithm>

namespace orvane {

namespace {

// The repository, watched together with the active business so that a switch reads again.
std::shared_ptr<ConnectedBusinessRepository> connectedRepository(Ref& ref)
{
    // The returned id is not needed: the call only registers the dependency, and select narrows it
    // to the business id so that other session changes do not fetch again.
    ref.watch(authControllerProvider.select(&activeTenantIdOf));
    return ref.watch(connectedBusinessRepositoryProvider);
}

} // namespace

const Provider<std::shared_ptr<ConnectedBusinessRepository>> connectedBusinessRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<ConnectedBusinessRepository>(ref.watch(generalApiClientProvider));
    }};

const FutureProvider<std::vector<IncomingConnection>> incomingConnectionsProvider{
    [](Ref& ref) -> QCoro::Task<std::vector<IncomingConnection>> {
        // Taken before the first suspension; the shared_ptr then lives in the coroutine frame and
        // keeps the client alive until the request ends.
        const auto repository = connectedRepository(ref);
        co_return co_await repository->listIncoming();
    },
    AutoDispose::yes};

const FutureProvider<ReceivedInvoiceList> receivedInvoicesProvider{
    [](Ref& ref) -> QCoro::Task<ReceivedInvoiceList> {
        const auto repository = connectedRepository(ref);
        co_return co_await repository->listReceived();
    },
    AutoDispose::yes};

// Adds pending invoices and pending connections, leaving out a side that is not settled: 3 pending
// invoices and 2 pending among 5 connections give 5, but only 3 while the connections are
// reloading.
qint64 pendingInboxCount(const AsyncValue<ReceivedInvoiceList>& received,
                         const AsyncValue<std::vector<IncomingConnection>>& incoming)
{
    // A loading or failed state may still carry the value read for the business before a
    // switch; only a settled value counts.
    const auto settled = [](const auto& value) {
        return value.hasValue() && !value.isLoading() && !value.hasError();
    };
    qint64 count = 0;
    if (settled(received))
        count += received.value().pendingCount;
    if (settled(incoming))
        count += std::ranges::count_if(incoming.value(), &IncomingConnection::isPending);
    return count;
}

const Family<qint64, FutureProvider<PartyConnection>> partyConnectionProvider{
    [](Ref& ref, qint64 partyId) -> QCoro::Task<PartyConnection> {
        const std::shared_ptr<ConnectedBusinessRepository> repository =
            ref.watch(connectedBusinessRepositoryProvider);
        co_return co_await repository->getConnection(partyId);
    },
    AutoDispose::yes};

// The id is taken by value so that the coroutine frame owns the string across the suspension.
const Family<QString, FutureProvider<ReceivedInvoice>> receivedInvoiceProvider{
    [](Ref& ref, QString id) -> QCoro::Task<ReceivedInvoice> {
        const auto repository = ref.watch(connectedBusinessRepositoryProvider);
        co_return co_await repository->getReceived(id);
    },
    AutoDispose::yes};

} // namespace orvane
