#include "treasury/treasury_balance_summary_controller.h"

#include "api/connection_status.h"
#include "providers/treasury_providers.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_exception.h"
#include "auth/auth_controller.h"
#include "providers/auth_providers.h"

namespace orvane {

TreasuryBalanceSummaryState TreasuryBalanceSummaryController::build(Ref& ref)
{
    // Another business has other balances: a switch loads them again.
    ref.watch(authControllerProvider.select(&activeTenantIdOf));
    // A rebuild supersedes whatever load is still on its way.
    ++m_generation;
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            reloadUnawaited();
    });
    return TreasuryBalanceSummaryLoading{};
}

QCoro::Task<> TreasuryBalanceSummaryController::reload()
{
    const quint64 generation = ++m_generation;
    setState(TreasuryBalanceSummaryLoading{});
    const std::shared_ptr<TreasuryAccountRepository> repository =
        ref().read(treasuryAccountRepositoryProvider);
    TreasuryBalanceSummary summary;
    try {
        summary = co_await guarded(repository->getBalanceSummary());
    } catch (const TreasuryException& error) {
        if (generation == m_generation)
            setState(TreasuryBalanceSummaryError{error.message()});
        co_return;
    }
    if (generation == m_generation)
        setState(TreasuryBalanceSummaryLoaded{summary});
}

QCoro::Task<> TreasuryBalanceSummaryController::reloadUnawaited()
{
    QCoro::Task<> loading = reload();
    const quint64 generation = m_generation;
    try {
        co_await guarded(std::move(loading));
    } catch (...) {
        if (generation != m_generation)
            co_return;
        try {
            setState(TreasuryBalanceSummaryError{genericFallbackText()});
        } catch (...) {
            // A listener threw; nobody awaits this load.
        }
    }
}

} // namespace orvane
