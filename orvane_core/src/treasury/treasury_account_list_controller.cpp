/*
 * Keeps the list of treasury accounts as provider state and passes account writes, transactions
 * and transfers to the repository. Each write is awaited first and then followed by a reload, so
 * the state comes from the server's list and is not patched locally. The creating and money-moving
 * calls then tell the dashboard refresher. An exception from the write skips the steps after it.
 */
#include "treasury/treasury_account_list_controller.h"

#include "api/connection_status.h"
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"

namespace orvane {

TreasuryAccountList TreasuryAccountListController::build(Ref& ref)
{
    // The callback captures a raw this, so it checks the guard before touching the controller,
    // which may be gone by the time it runs.
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            reloadUnawaited();
    });
    return {};
}

std::shared_ptr<TreasuryAccountRepository> TreasuryAccountListController::repository()
{
    return ref().read(treasuryAccountRepositoryProvider);
}

QCoro::Task<> TreasuryAccountListController::reload()
{
    // Declared outside the try so that the success setState can sit outside it too; an exception
    // thrown there is then not mistaken for a failed load.
    std::vector<TreasuryAccount> accounts;
    try {
        accounts = co_await guarded(repository()->listTreasuryAccounts());
    } catch (const TreasuryException& error) {
        // The whole state is replaced, so accounts from an earlier successful load go as well.
        setState({{}, error.message()});
        co_return;
    }
    setState({std::move(accounts), std::nullopt});
}

QCoro::Task<> TreasuryAccountListController::reloadUnawaited()
{
    // No caller sees an exception from this load. A TreasuryException has already become state
    // inside reload, so what arrives here is some other failure, shown with the generic text.
    try {
        co_await guarded(reload());
    } catch (...) {
        try {
            setState({{}, genericFallbackText()});
        } catch (...) {
            // A listener threw; nobody awaits this load.
        }
    }
}

QCoro::Task<TreasuryAccount> TreasuryAccountListController::create(TreasuryAccountDraft account)
{
    TreasuryAccount created =
        co_await guarded(repository()->createTreasuryAccount(std::move(account)));
    // A TreasuryException during this reload ends up in loadError and is not thrown, so the caller
    // still receives the account that was created.
    co_await guarded(reload());
    // A new account, with its opening balance, changes the business's cash and bank figures.
    ref().read(dashboardRefresherProvider)->afterMoneyMovement({.refreshTreasuryAccounts = false});
    co_return created;
}

QCoro::Task<TreasuryAccount> TreasuryAccountListController::update(qint64 id,
                                                                   TreasuryAccountChange change)
{
    TreasuryAccount updated =
        co_await guarded(repository()->updateTreasuryAccount(id, std::move(change)));
    // An edit carries no amount, so no money refresh follows.
    co_await guarded(reload());
    co_return updated;
}

QCoro::Task<> TreasuryAccountListController::recordTransaction(TreasuryTransactionDraft transaction)
{
    co_await guarded(repository()->recordTransaction(std::move(transaction)));
    // The list is reloaded here, which is why the refresher is told to leave the treasury accounts
    // out; otherwise they would be loaded twice.
    co_await guarded(reload());
    ref().read(dashboardRefresherProvider)->afterMoneyMovement({.refreshTreasuryAccounts = false});
}

QCoro::Task<> TreasuryAccountListController::transfer(TreasuryTransferDraft transfer)
{
    co_await guarded(repository()->transfer(std::move(transfer)));
    co_await guarded(reload());
    ref().read(dashboardRefresherProvider)->afterMoneyMovement({.refreshTreasuryAccounts = false});
}

} // namespace orvane
