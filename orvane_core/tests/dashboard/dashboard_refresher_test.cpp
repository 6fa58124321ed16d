#include "foundation/foundation_providers.h"
#include "platform/testing/sync_await.h"
#include "support/freshness_stand_ins.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::FreshnessJournal;

const QString kAll = QStringLiteral("all");
const QString kDueSoon = QStringLiteral("due-soon");

class DashboardRefresherTest : public ::testing::Test
{
protected:
    // The journal is shared by all tests, so counts left by an earlier one would spoil the
    // comparisons. It is emptied before the test body watches or reads anything.
    DashboardRefresherTest() { FreshnessJournal::reset(); }

    std::unique_ptr<ProviderContainer> container =
        std::make_unique<ProviderContainer>(testing::standInFreshnessOverrides());

    DashboardRefresher& refresher() { return *container->read(dashboardRefresherProvider); }
    const FreshnessJournal& journal() const { return FreshnessJournal::instance(); }

    // The callback is empty because only being watched matters: a watched provider is rebuilt
    // without waiting for another read.
    template<typename Entry> void watch(const Entry& entry)
    {
        m_subscriptions.push_back(container->listen(entry, [](auto&&...) {}));
    }

    // The home page, the party, treasury and cheque list pages and the sales list, all open.
    void openEverything()
    {
        watch(testing::receivablesStandIn);
        watch(testing::trendsStandIn);
        watch(testing::treasurySummaryStandIn);
        watch(testing::partyListStandIn);
        watch(testing::treasuryAccountsStandIn);
        watch(testing::lowStockStandIn);
        watch(testing::chequeListsStandIn(kAll));
        watch(testing::chequeListsStandIn(kDueSoon));
        watch(testing::salesListStandIn);
        // Lets the first builds run now, so that they are not counted as refreshes later.
        testing::processEvents();
    }

    // Keeps the listeners alive until the test ends. Declared after the container, so they are
    // destroyed before it.
    std::vector<Subscription> m_subscriptions;
};

struct MovementCase
{
    const char* name;
    MoneyMovement movement;
    QStringList refreshed;
};

class DashboardMovementTest : public DashboardRefresherTest,
                              public ::testing::WithParamInterface<MovementCase>
{
};

TEST_P(DashboardMovementTest, RefreshesWhatTheMovementAffects)
{
    openEverything();
    // A copy, since the journal goes on counting during the refresh.
    const std::map<QString, int> before = journal().builds;

    refresher().afterMoneyMovement(GetParam().movement);
    testing::processEvents();

    QStringList refreshed;
    // Goes through every recorded name instead of just the expected ones, so an unwanted rebuild
    // fails too. The sales list is open but in no expected list, and a rebuild of it would be
    // caught here.
    for (const auto& [name, builds] : journal().builds) {
        // A name that was not in the copy starts at 0, so something built for the first time by
        // the call is also reported.
        const int previous = before.count(name) ? before.at(name) : 0;
        if (builds != previous) {
            EXPECT_EQ(builds - previous, 1) << name.toStdString();
            refreshed.push_back(name);
        }
    }
    // The map yields its names in sorted order, so the expected list must be sorted the same way
    // before the two are compared.
    QStringList expected = GetParam().refreshed;
    expected.sort();
    EXPECT_EQ(refreshed, expected);
    EXPECT_TRUE(journal().refreshes.empty()) << "the invoice lists are not this call's";
}

// What is rebuilt whichever flags are set. Treasury accounts are added unless the caller says it
// refreshes them itself, and low stock is added only when the stock changed.
const QStringList kAlways{"receivables", "trends",      "treasury summary",
                          "parties",     "cheques all", "cheques due-soon"};

// All four combinations of the two flags. Designated initializers must follow the declaration
// order of the members, and the case names become part of the test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Flags, DashboardMovementTest,
    ::testing::Values(MovementCase{"Defaults", {}, kAlways + QStringList{"treasury accounts"}},
                      MovementCase{"StockChanged",
                                   {.stockChanged = true},
                                   kAlways + QStringList{"treasury accounts", "low stock"}},
                      MovementCase{"TreasuryAccountsRefreshedByTheCaller",
                                   {.refreshTreasuryAccounts = false},
                                   kAlways},
                      MovementCase{"StockChangedTreasuryAccountsRefreshedByTheCaller",
                                   {.refreshTreasuryAccounts = false, .stockChanged = true},
                                   kAlways + QStringList{"low stock"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DashboardRefresherTest, CreatesNothingThatWasNeverOpened)
{
    // The stock flag is set so that the low stock card is covered as well.
    refresher().afterMoneyMovement({.stockChanged = true});
    testing::processEvents();
    // Uses exists because reading or listening would create the very thing whose absence is being
    // checked. The casts give the differently typed entries one common pointer type for the list.
    for (const AnyEntry* entry : {static_cast<const AnyEntry*>(&testing::receivablesStandIn),
                                  static_cast<const AnyEntry*>(&testing::trendsStandIn),
                                  static_cast<const AnyEntry*>(&testing::treasurySummaryStandIn),
                                  static_cast<const AnyEntry*>(&testing::partyListStandIn),
                                  static_cast<const AnyEntry*>(&testing::treasuryAccountsStandIn),
                                  static_cast<const AnyEntry*>(&testing::lowStockStandIn)})
        EXPECT_FALSE(container->exists(*entry));
    EXPECT_TRUE(journal().builds.empty()) << "nothing built, nothing fetched";
}

TEST_F(DashboardRefresherTest, AnUnwatchedLowStockCardIsFetchedOnlyWhenWatchedAgain)
{
    auto home = container->listen(testing::lowStockStandIn, [](auto&&...) {});
    testing::processEvents();
    home.cancel(); // the home page closes
    // The provider goes away only once events are processed after the last listener left, which
    // the assertion below depends on.
    testing::processEvents();
    ASSERT_FALSE(container->exists(testing::lowStockStandIn));

    refresher().afterMoneyMovement({.stockChanged = true});
    testing::processEvents();
    // Still the one build from before the page closed: the call did not bring the provider back.
    EXPECT_EQ(journal().buildsOf("low stock"), 1);

    home = container->listen(testing::lowStockStandIn, [](auto&&...) {});
    testing::processEvents();
    EXPECT_EQ(journal().buildsOf("low stock"), 2);
}

TEST_F(DashboardRefresherTest, SeveralCallsBeforeTheRebuildsGiveOneEach)
{
    openEverything();
    // Only the middle call reports a stock change, and the plain call after it must not cancel
    // that. Each count ends at 2: one first build and one rebuild for all three calls together.
    refresher().afterMoneyMovement();
    refresher().afterMoneyMovement({.stockChanged = true});
    refresher().afterMoneyMovement();
    testing::processEvents();
    EXPECT_EQ(journal().buildsOf("parties"), 2);
    EXPECT_EQ(journal().buildsOf("low stock"), 2);
    EXPECT_EQ(journal().buildsOf("cheques all"), 2);
}

TEST_F(DashboardRefresherTest, AListReadButNotWatchedRebuildsAtItsNextRead)
{
    // Builds the list once without leaving a listener behind.
    container->read(testing::partyListStandIn);
    refresher().afterMoneyMovement();
    testing::processEvents();
    EXPECT_EQ(journal().buildsOf("parties"), 1) << "nothing watches it: no rebuild yet";
    // The refresh was remembered: this read finds the list out of date and builds it again, giving
    // 2.
    container->read(testing::partyListStandIn);
    EXPECT_EQ(journal().buildsOf("parties"), 2);
}

} // namespace
} // namespace orvane
