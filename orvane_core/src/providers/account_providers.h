#pragma once

// The signed-in user's own account.

#include "account/account_repository.h"
#include "providers/api_providers.h"

#include <memory>

namespace orvane {

inline const Provider<std::shared_ptr<AccountRepository>> accountRepositoryProvider{
    [](Ref& ref) { return std::make_shared<AccountRepository>(ref.watch(hubApiClientProvider)); }};

// The profile; the account screen invalidates it after every successful change so it is read
// again, and it is dropped when no screen watches it.
inline const FutureProvider<UserAccount> accountProvider{
    [](Ref& ref) { return ref.watch(accountRepositoryProvider)->load(); }, AutoDispose::yes};

} // namespace orvane
