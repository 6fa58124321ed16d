/*
 * Supplies the chart to the base class and carries out changes to it. A change goes to the
 * repository first and is followed by a reload; the state is not patched here from what a write
 * returns. What the screens see therefore comes from fetch alone, through the base class.
 */
#include "accounting/chart_of_accounts_controller.h"

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_repository.h"

namespace orvane {

// Only yields the loaded value and sets no state itself, which leaves the choice of the latest
// load to the base class.
QCoro::Task<ChartOfAccountsLoaded> ChartOfAccountsController::fetch()
{
    const auto repository = ref().read(chartOfAccountsRepositoryProvider);
    co_return ChartOfAccountsLoaded{co_await guarded(repository->listAccounts())};
}

QCoro::Task<> ChartOfAccountsController::createAccount(QString code, QString name,
                                                       std::optional<QString> nameEn,
                                                       std::optional<qint64> parentId,
                                                       std::optional<AccountType> type)
{
    // The local shared pointer keeps this repository alive across the await, even if the provider
    // is rebuilt with another one meanwhile.
    const auto repository = ref().read(chartOfAccountsRepositoryProvider);
    co_await guarded(repository->createAccount(std::move(code), std::move(name), std::move(nameEn),
                                               parentId, type));
    // The created account returned above is not used; it appears in the list through this reload.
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
    // Runs only after the update has succeeded, since an exception from the await above leaves the
    // method first.
    co_await guarded(reload());
}

QCoro::Task<> ChartOfAccountsController::deleteAccount(qint64 id)
{
    const auto repository = ref().read(chartOfAccountsRepositoryProvider);
    co_await guarded(repository->deleteAccount(id));
    // Nothing is taken out of the list locally: the deleted account disappears when the fresh list
    // arrives.
    co_await guarded(reload());
}

QCoro::Task<> ChartOfAccountsController::bootstrapAccounts(std::optional<BusinessCategory> category,
                                                           std::optional<QDate> fiscalYearStart)
{
    const auto repository = ref().read(chartOfAccountsRepositoryProvider);
    // The accounts in this answer are dropped in favour of the reload, so they cannot bypass the
    // rule that the latest load sets the state.
    co_await guarded(repository->bootstrapAccounts(category, fiscalYearStart));
    co_await guarded(reload());
}

} // namespace orvane
