#pragma once

// The signed-in user's own account.

#include "platform/providers/provider_entries.h"

#include <QObject>

#include <functional>
#include <memory>

namespace orvane {

class AccountRepository;
class CodeSendingController;
struct UserAccount;

extern const Provider<std::shared_ptr<AccountRepository>> accountRepositoryProvider;

// The profile; the account screen invalidates it after every successful change so it is read
// again, and it is dropped when no screen watches it.
extern const FutureProvider<UserAccount> accountProvider;

// A code sending on the account client and the clock, answering while `wanted` says yes; it
// belongs to `parent`.
using CodeSendingFactory =
    std::function<CodeSendingController*(std::function<bool()> wanted, QObject* parent)>;
extern const Provider<CodeSendingFactory> codeSendingFactoryProvider;

} // namespace orvane
