#pragma once

// The signed-in user's own account.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class AccountRepository;
struct UserAccount;

extern const Provider<std::shared_ptr<AccountRepository>> accountRepositoryProvider;

// The profile; the account screen invalidates it after every successful change so it is read
// again, and it is dropped when no screen watches it.
extern const FutureProvider<UserAccount> accountProvider;

} // namespace orvane
