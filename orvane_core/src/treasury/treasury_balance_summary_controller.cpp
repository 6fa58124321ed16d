/*
 * Fetches the balance summary through the shared repository. The local shared_ptr keeps that
 * repository alive while the request is awaited, even if its provider is rebuilt.
 */
#include "treasury/treasury_balance_summary_controller.h"

#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"

namespace orvane {

QCoro::Task<TreasuryBalanceSummaryLoaded> TreasuryBalanceSummaryController::fetch()
{
    const std::shared_ptr<TreasuryAccountRepository> repository =
        ref().read(treasuryAccountRepositoryProvider);
    co_return TreasuryBalanceSummaryLoaded{co_await guarded(repository->getBalanceSummary())};
}

} // namespace orvane
