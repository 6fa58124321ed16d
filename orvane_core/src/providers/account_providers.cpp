/*
 * Wires the account repository to the hub API client, and builds on it an asynchronous profile
 * load and a factory for code-sending controllers.
 */
#include "account/account_providers.h"

#include "account/account_repository.h"
#include "account/code_sending_controller.h"
#include "api/api_providers.h"
#include "foundation/foundation_providers.h"

namespace orvane {

const Provider<std::shared_ptr<AccountRepository>> accountRepositoryProvider{
    [](Ref& ref) { return std::make_shared<AccountRepository>(ref.watch(hubApiClientProvider)); }};

const FutureProvider<UserAccount> accountProvider{
    [](Ref& ref) { return ref.watch(accountRepositoryProvider)->load(); }, AutoDispose::yes};

const Provider<CodeSendingFactory> codeSendingFactoryProvider{[](Ref& ref) {
    std::shared_ptr<AccountRepository> account = ref.watch(accountRepositoryProvider);
    Clock* clock = ref.watch(clockProvider);
    // Repository and clock are fixed when the factory is built; each call makes a new controller
    // with the caller's own wanted check and parent.
    return CodeSendingFactory([account, clock](std::function<bool()> wanted, QObject* parent) {
        return new CodeSendingController(account, *clock, std::move(wanted), parent);
    });
}};

} // namespace orvane
