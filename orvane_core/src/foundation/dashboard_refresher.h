#pragma once

#include "platform/providers/providers.h"

#include <memory>

namespace orvane {

// What an operation moved. The treasury account list is left out by callers that refresh it
// themselves; the low-stock card only follows a change of stock.
struct MoneyMovement
{
    bool refreshTreasuryAccounts = true;
    bool stockChanged = false;
};

// The entries that a movement of money or stock makes stale. An entry that does not exist yet in
// the program stays null and is skipped.
struct DashboardRefreshTargets
{
    const AnyEntry* receivablesPayables = nullptr;
    const AnyEntry* dashboardTrends = nullptr;
    const AnyEntry* treasuryBalanceSummary = nullptr;
    const AnyEntry* partyList = nullptr;
    const AnyEntry* treasuryAccountList = nullptr;
    const AnyEntry* lowStock = nullptr;
    const AnyFamily* chequeLists = nullptr; // every existing member
};

// Invalidates, after money or stock moved, the figures that depend on them; only entries that are
// alive, so a movement made while they were never opened costs no request. Fetches nothing
// itself and leaves the invoice lists alone.
class DashboardRefresher
{
public:
    DashboardRefresher(Ref ref, DashboardRefreshTargets targets);

    // Returns before any request starts: the container schedules the rebuilds, one per entry
    // however many calls come before they run.
    void afterMoneyMovement(MoneyMovement movement = {});

private:
    void invalidateIfRead(const AnyEntry* entry);

    Ref m_ref;
    DashboardRefreshTargets m_targets;
};

} // namespace orvane
