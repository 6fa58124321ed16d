#pragma once

// Stand-ins for the lists and dashboard figures that later areas provide, so the refresh
// mechanism can be tested with entries that record what reaches them.

#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "freshness/freshness_providers.h"
#include "freshness/list_freshness.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace orvane::testing {

// What the stand-ins saw during the current test.
struct FreshnessJournal
{
    std::map<QString, int> created; // controller objects made
    std::map<QString, int> builds;  // builds, first one included
    QStringList refreshes;          // refresh() calls, in order

    static FreshnessJournal& instance()
    {
        static FreshnessJournal journal;
        return journal;
    }
    static void reset() { instance() = {}; }

    int buildsOf(const QString& name) const
    {
        const auto it = builds.find(name);
        return it == builds.end() ? 0 : it->second;
    }
    int createdOf(const QString& name) const
    {
        const auto it = created.find(name);
        return it == created.end() ? 0 : it->second;
    }
};

// A list controller as the invoice lists have it: refresh() reloads without being awaited.
class StandInList : public Notifier<int>
{
public:
    explicit StandInList(QString name) : m_name(std::move(name))
    {
        ++FreshnessJournal::instance().created[m_name];
    }

    int build(Ref&) override { return ++FreshnessJournal::instance().builds[m_name]; }

    QCoro::Task<> refresh()
    {
        FreshnessJournal::instance().refreshes.push_back(m_name);
        co_return;
    }

private:
    QString m_name;
};

// Defined in freshness_stand_ins.cpp, so each includer does not compile its own copies.
extern const NotifierProvider<StandInList> salesListStandIn;
extern const NotifierProvider<StandInList> purchaseListStandIn;
extern const NotifierProvider<StandInList> purchaseReturnListStandIn;
extern const NotifierProvider<StandInList> salesReturnListStandIn;

inline std::vector<RefreshableList> standInInvoiceLists()
{
    return {refreshableList(salesListStandIn), refreshableList(purchaseListStandIn),
            refreshableList(purchaseReturnListStandIn), refreshableList(salesReturnListStandIn)};
}

// The dashboard's cards and the party, treasury and cheque lists.
extern const NotifierProvider<StandInList> receivablesStandIn;
extern const NotifierProvider<StandInList> trendsStandIn;
extern const NotifierProvider<StandInList> treasurySummaryStandIn;
extern const NotifierProvider<StandInList> partyListStandIn;
extern const NotifierProvider<StandInList> treasuryAccountsStandIn;

// Fetched afresh on every build; gone when nothing watches it.
extern const FutureProvider<int> lowStockStandIn;

class StandInChequeList : public Notifier<int>
{
public:
    explicit StandInChequeList(const QString& query) : m_name(QStringLiteral("cheques ") + query) {}
    int build(Ref&) override { return ++FreshnessJournal::instance().builds[m_name]; }

private:
    QString m_name;
};

extern const Family<QString, NotifierProvider<StandInChequeList>> chequeListsStandIn;

inline DashboardRefreshTargets standInTargets()
{
    DashboardRefreshTargets targets;
    targets.receivablesPayables = &receivablesStandIn;
    targets.dashboardTrends = &trendsStandIn;
    targets.treasuryBalanceSummary = &treasurySummaryStandIn;
    targets.partyList = &partyListStandIn;
    targets.treasuryAccountList = &treasuryAccountsStandIn;
    targets.lowStock = &lowStockStandIn;
    targets.chequeLists = &chequeListsStandIn;
    return targets;
}

// The two services built over the stand-ins instead of the program's entries.
inline std::vector<Override> standInFreshnessOverrides()
{
    std::vector<Override> overrides;
    overrides.push_back(listFreshnessProvider.overrideWith([](Ref& ref) {
        return std::make_shared<ListFreshness>(ref, *ref.watch(clockProvider),
                                               standInInvoiceLists());
    }));
    overrides.push_back(dashboardRefresherProvider.overrideWith(
        [](Ref& ref) { return std::make_shared<DashboardRefresher>(ref, standInTargets()); }));
    return overrides;
}

} // namespace orvane::testing
