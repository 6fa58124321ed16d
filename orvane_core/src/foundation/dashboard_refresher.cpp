/*
 * Turns one report of moved money or stock into invalidations of the configured entries, with the
 * movement's flags deciding on the treasury account list and the low-stock entry.
 */
#include "foundation/dashboard_refresher.h"

#include <utility>

namespace orvane {

DashboardRefresher::DashboardRefresher(Ref ref, DashboardRefreshTargets targets)
    : m_ref(std::move(ref)), m_targets(targets)
{
}

void DashboardRefresher::afterMoneyMovement(MoneyMovement movement)
{
    invalidateIfRead(m_targets.receivablesPayables);
    invalidateIfRead(m_targets.dashboardTrends);
    invalidateIfRead(m_targets.treasuryBalanceSummary);
    invalidateIfRead(m_targets.partyList);
    if (movement.refreshTreasuryAccounts)
        invalidateIfRead(m_targets.treasuryAccountList);
    if (movement.stockChanged)
        invalidateIfRead(m_targets.lowStock);
    // Whatever query each cheque list holds.
    if (m_targets.chequeLists)
        m_ref.invalidate(*m_targets.chequeLists);
}

void DashboardRefresher::invalidateIfRead(const AnyEntry* entry)
{
    // The null test must come first, because the pointer is dereferenced for exists().
    if (entry && m_ref.exists(*entry))
        m_ref.invalidate(*entry);
}

} // namespace orvane
