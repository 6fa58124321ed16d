#include "accounting/chart_of_accounts_controller.h"

#include "accounting/chart_of_accounts_exception.h"
#include "accounting/chart_of_accounts_repository.h"
#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_state.h"
#include "providers/accounting_providers.h"
#include "providers/auth_providers.h"

namespace orvane {

ChartOfAccountsState ChartOfAccountsController::build(Ref& ref)
{
    m_hasBusiness = ref.watch(authControllerProvider.select(&activeTenantIdOf)).has_value();
    ++m_ticket;
    ref.onDispose([this] { ++m_ticket; });
    if (m_hasBusiness) {
        ref.afterBuild([this, alive = guard()] {
            if (!alive.expired())
                reload();
        });
    }
    return ChartOfAccountsLoading{};
}

QCoro::Task<> ChartOfAccountsController::reload()
{
    if (!m_hasBusiness)
        co_return;
    const quint64 ticket = ++m_ticket;
    setState(ChartOfAccountsLoading{});
    ChartOfAccountsState next = ChartOfAccountsLoading{};
    try {
        const auto repository = ref().read(chartOfAccountsRepositoryProvider);
        next = ChartOfAccountsLoaded{co_await guarded(repository->listAccounts())};
    } catch (const ChartOfAccountsException& error) {
        next = ChartOfAccountsError{error.message()};
    } catch (...) {
        // An answer that does not read must not leave every account field loading.
        next = ChartOfAccountsError{genericFallbackText()};
    }
    if (ticket != m_ticket)
        co_return;
    setState(std::move(next));
}

QCoro::Task<> ChartOfAccountsController::createAccount(QString code, QString name,
                                                       std::optional<QString> nameEn,
                                                       std::optional<qint64> parentId,
                                                       std::optional<AccountType> type)
{
    const auto repository = ref().read(chartOfAccountsRepositoryProvider);
    co_await guarded(repository->createAccount(std::move(code), std::move(name), std::move(nameEn),
                                               parentId, type));
    co_await guarded(reload());
}

QCoro::Task<> ChartOfAccountsController::updateAccount(qint64 id, std::optional<QString> code,
                                                       std::optional<bool> isActive,
                                                       std::optional<QString> name,
                                                       std::optional<QString> nameEn)
{
    const auto repository = ref().read(chartOfAccountsRepositoryProvider);
    co_await guarded(repository->updateAccount(id, std::move(code), isActive, std::move(name),
                                               std::move(nameEn)));
    co_await guarded(reload());
}

QCoro::Task<> ChartOfAccountsController::deleteAccount(qint64 id)
{
    const auto repository = ref().read(chartOfAccountsRepositoryProvider);
    co_await guarded(repository->deleteAccount(id));
    co_await guarded(reload());
}

QCoro::Task<> ChartOfAccountsController::bootstrapAccounts(std::optional<BusinessCategory> category,
                                                           std::optional<QDate> fiscalYearStart)
{
    const auto repository = ref().read(chartOfAccountsRepositoryProvider);
    co_await guarded(repository->bootstrapAccounts(category, fiscalYearStart));
    co_await guarded(reload());
}

} // namespace orvane
