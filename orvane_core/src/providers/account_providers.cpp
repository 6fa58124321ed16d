#include "providers/account_providers.h"

#include "account/account_repository.h"
#include "providers/api_providers.h"

namespace orvane {

const Provider<std::shared_ptr<AccountRepository>> accountRepositoryProvider{
    [](Ref& ref) { return std::make_shared<AccountRepository>(ref.watch(hubApiClientProvider)); }};

const FutureProvider<UserAccount> accountProvider{
    [](Ref& ref) { return ref.watch(accountRepositoryProvider)->load(); }, AutoDispose::yes};

} // namespace orvane
