/*
 * Carries out two server changes and then refreshes what depends on them. Each request is awaited
 * first, so an exception that escapes it also skips the refresh.
 */
#include "portal/portal_account_actions.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "portal/portal_account_key.h"
#include "portal/portal_providers.h"
#include "portal/portal_repository.h"
#include "tenant/tenant_exception.h"
#include "tenant/tenant_providers.h"
#include "tenant/tenant_repository.h"

namespace orvane {

QCoro::Task<> answerPortalAccount(ProviderContainer& container, PortalAccountKey key,
                                  QString status, std::optional<QString> note)
{
    const std::shared_ptr<PortalRepository> repository = container.read(portalRepositoryProvider);
    co_await repository->confirm(key.id, std::move(status), std::move(note));
    // The key includes the statement window, so the same account read with another number of days
    // is a different entry that this call does not name.
    container.invalidate(portalAccountDetailProvider(key));
    container.invalidate(portalAccountsProvider);
}

QCoro::Task<> startOwnBusiness(ProviderContainer& container, QString name)
{
    const std::shared_ptr<TenantRepository> repository = container.read(tenantRepositoryProvider);
    try {
        co_await repository->createBusiness(std::move(name));
    } catch (const TenantException& refusal) {
        // Swallowing this one refusal lets control reach the refresh, which stands outside the
        // handler because C++ forbids co_await inside one.
        if (!refusal.alreadyHasBusiness())
            throw;
    }
    co_await container.read(authControllerProvider.notifier()).refreshTenants();
}

} // namespace orvane
