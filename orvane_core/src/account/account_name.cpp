/*
 * Sends the name through the account repository and turns a refusal into a value the caller can
 * show.
 */
#include "account/account_name.h"

#include "account/account_providers.h"
#include "account/account_repository.h"
#include "auth/auth_exception.h"

namespace orvane {

QCoro::Task<std::optional<QString>> saveAccountName(ProviderContainer& container, QString name)
{
    std::optional<QString> refused;
    try {
        const std::shared_ptr<AccountRepository> account =
            container.read(accountRepositoryProvider);
        co_await account->updateName(std::move(name));
    } catch (const AuthException& failure) {
        refused = failure.message();
    }
    // Only a successful save makes the profile that was read earlier out of date.
    if (!refused)
        container.invalidate(accountProvider);
    co_return refused;
}

} // namespace orvane
