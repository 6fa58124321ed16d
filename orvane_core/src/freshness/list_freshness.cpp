/*
 * Limits how often refreshes run by keeping one time stamp for the lists and another for the full
 * refresh. A full refresh goes through the list refresh and then hands the rest to the dashboard
 * refresher.
 */
#include "freshness/list_freshness.h"

#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoicing_providers.h"

#include <utility>

namespace orvane {

std::vector<RefreshableList> invoiceLists()
{
    return {refreshableList(invoiceListControllerProvider),
            refreshableList(purchaseListControllerProvider),
            refreshableList(purchaseReturnListControllerProvider),
            refreshableList(salesReturnListControllerProvider)};
}

ListFreshness::ListFreshness(Ref ref, Clock& clock, std::vector<RefreshableList> lists,
                             std::chrono::milliseconds minimumGap)
    : m_ref(std::move(ref)), m_clock(clock), m_lists(std::move(lists)), m_minimumGap(minimumGap)
{
}

bool ListFreshness::due(const std::optional<QDateTime>& last) const
{
    // With a gap of 2000 ms, a call 1999 ms after the last is refused and one at 2000 ms passes.
    return !last || last->msecsTo(m_clock.now()) >= m_minimumGap.count();
}

void ListFreshness::refreshLists()
{
    if (!due(m_lastListsRefresh))
        return;
    // Stamped before the loop, so a list that fails to reload still uses up the gap.
    m_lastListsRefresh = m_clock.now();
    for (const RefreshableList& list : m_lists) {
        if (!m_ref.exists(*list.entry))
            continue;
        try {
            list.refresh(m_ref);
        } catch (...) {
            // One list that cannot reload keeps its state; the others still refresh.
        }
    }
}

void ListFreshness::refreshEverything()
{
    if (!due(m_lastFullRefresh))
        return;
    m_lastFullRefresh = m_clock.now();
    // Without this reset a recent list refresh would make refreshLists() return early.
    m_lastListsRefresh.reset();
    refreshLists();
    try {
        m_ref.read(dashboardRefresherProvider)->afterMoneyMovement({.stockChanged = true});
    } catch (...) {
        // Our entry is gone with its container: nothing left to refresh.
    }
}

} // namespace orvane
