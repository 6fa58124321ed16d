/*
 * Reads the customer portal through one repository: the signed-in user's accounts, their count,
 * one account's detail and a party's portal. The count and the account list follow whether a
 * session exists and ignore other changes in the auth state. The count outlives its watchers,
 * while the list, the details and the party portals are disposed when unwatched.
 */
#include "portal/portal_providers.h"

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "portal/portal_account_key.h"
#include "portal/portal_exception.h"
#include "portal/portal_repository.h"

namespace orvane {

namespace {

// The length of the account list; 0 when the portal refuses (PortalException). Other failures
// pass on.
QCoro::Task<int> countPortalAccounts(std::shared_ptr<PortalRepository> repository)
{
    try {
        // The await has to stay inside the try, since the task's exception is rethrown here. A
        // list of three accounts gives 3, and a refusal gives the same 0 as an empty list.
        const auto accounts = co_await repository->listAccounts();
        co_return static_cast<int>(accounts.size());
    } catch (const PortalException&) {
        co_return 0;
    }
}

} // namespace

const Provider<std::shared_ptr<PortalRepository>> portalRepositoryProvider{[](Ref& ref) {
    return std::make_shared<PortalRepository>(ref.watch(generalApiClientProvider));
}};

const FutureProvider<int> portalAccountCountProvider{[](Ref& ref) -> QCoro::Task<int> {
    // Selecting a bool keeps this entry from rerunning on auth changes that leave the user signed
    // in, which would repeat the request.
    const bool signedIn = ref.watch(authControllerProvider.select(
        [](const AuthState& state) { return std::holds_alternative<AuthAuthenticated>(state); }));
    // Leaving before the repository is watched means that without a session no request is made.
    // This lambda is not a coroutine, so the 0 has to be wrapped in a finished task.
    if (!signedIn)
        return readyTask(0);
    return countPortalAccounts(ref.watch(portalRepositoryProvider));
}};

const Family<qint64, FutureProvider<PartyPortal>> partyPortalProvider{
    [](Ref& ref, qint64 partyId) -> QCoro::Task<PartyPortal> {
        const std::shared_ptr<PortalRepository> repository = ref.watch(portalRepositoryProvider);
        co_return co_await repository->getPortal(partyId);
    },
    AutoDispose::yes};

const FutureProvider<std::vector<PortalAccountSummary>> portalAccountsProvider{
    [](Ref& ref) -> QCoro::Task<std::vector<PortalAccountSummary>> {
        // Only the dependency is wanted, so the bool is dropped: the list is read anew when a
        // session starts or ends. Unlike the count, the request does not depend on the value.
        ref.watch(authControllerProvider.select([](const AuthState& state) {
            return std::holds_alternative<AuthAuthenticated>(state);
        }));
        const std::shared_ptr<PortalRepository> repository = ref.watch(portalRepositoryProvider);
        co_return co_await repository->listAccounts();
    },
    AutoDispose::yes};

// The key holds both account and days, so changing the days for the same account opens another
// entry and sends its own request.
const Family<PortalAccountKey, FutureProvider<PortalAccountDetail>> portalAccountDetailProvider{
    [](Ref& ref, PortalAccountKey key) -> QCoro::Task<PortalAccountDetail> {
        const std::shared_ptr<PortalRepository> repository = ref.watch(portalRepositoryProvider);
        co_return co_await repository->getAccount(key.id, key.days);
    },
    AutoDispose::yes};

} // namespace orvane
