/*
 * Defines the provider objects the header declares, giving each StandInList a fixed name under
 * which it logs its creation, builds and refreshes in the shared FreshnessJournal, so a test can
 * tell which entries a refresh reached.
 */
#include "support/freshness_stand_ins.h"

namespace orvane::testing {

namespace {

NotifierProvider<StandInList>::Make standIn(const char* name)
{
    // Only the pointer is captured, so the name must outlive the provider; the callers below pass
    // string literals, which last the whole process.
    return [name] { return std::make_shared<StandInList>(QString::fromLatin1(name)); };
}

} // namespace

const NotifierProvider<StandInList> salesListStandIn{standIn("sales")};
const NotifierProvider<StandInList> purchaseListStandIn{standIn("purchases")};
const NotifierProvider<StandInList> purchaseReturnListStandIn{standIn("purchase returns")};
const NotifierProvider<StandInList> salesReturnListStandIn{standIn("sales returns")};

const NotifierProvider<StandInList> receivablesStandIn{standIn("receivables")};
const NotifierProvider<StandInList> trendsStandIn{standIn("trends")};
const NotifierProvider<StandInList> treasurySummaryStandIn{standIn("treasury summary")};
const NotifierProvider<StandInList> partyListStandIn{standIn("parties")};
const NotifierProvider<StandInList> treasuryAccountsStandIn{standIn("treasury accounts")};

const FutureProvider<int> lowStockStandIn{
    [](Ref&) -> QCoro::Task<int> {
        // The running count is also the answer, so each fetch differs from the one before: 1 after
        // a journal reset, then 2.
        const int builds = ++FreshnessJournal::instance().builds[QStringLiteral("low stock")];
        co_return builds;
    },
    AutoDispose::yes};

const Family<QString, NotifierProvider<StandInChequeList>> chequeListsStandIn;

} // namespace orvane::testing
