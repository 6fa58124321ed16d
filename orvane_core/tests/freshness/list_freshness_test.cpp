#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoicing_providers.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "support/freshness_stand_ins.h"
#include "support/general_client_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::FreshnessJournal;

class ListFreshnessTest : public ::testing::Test
{
protected:
    // The journal is one shared instance, so entries left by an earlier test would be counted here
    // without this reset.
    ListFreshnessTest() { FreshnessJournal::reset(); }

    FakeClock& clock = testing::keptFakeClock();
    // Members are initialised in declaration order, so the clock reference is bound before this
    // initialiser takes its address.
    std::unique_ptr<ProviderContainer> container = [this] {
        std::vector<Override> overrides = testing::standInFreshnessOverrides();
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }();

    ListFreshness& freshness() { return *container->read(listFreshnessProvider); }
    const FreshnessJournal& journal() const { return FreshnessJournal::instance(); }
};

TEST_F(ListFreshnessTest, ARefreshOpensNoList)
{
    freshness().refreshLists();
    freshness().refreshEverything();
    // exists() looks without creating. Reading the entries here would open the lists and defeat
    // the check.
    for (const auto* list : {&testing::salesListStandIn, &testing::purchaseListStandIn,
                             &testing::purchaseReturnListStandIn, &testing::salesReturnListStandIn})
        EXPECT_FALSE(container->exists(*list));
    EXPECT_TRUE(journal().created.empty());
    EXPECT_TRUE(journal().refreshes.empty());
}

TEST_F(ListFreshnessTest, RefreshesTheOpenListsInTheirOrder)
{
    // The lists are opened in a different order from the one expected below, which shows that the
    // refresh sets the order, not the opening.
    container->read(testing::salesReturnListStandIn.notifier());
    container->read(testing::salesListStandIn.notifier());
    container->read(testing::purchaseReturnListStandIn.notifier());

    freshness().refreshLists();
    EXPECT_EQ(journal().refreshes, (QStringList{"sales", "purchase returns", "sales returns"}));
    EXPECT_FALSE(container->exists(testing::purchaseListStandIn));
}

enum class Call { lists, everything };

struct Step
{
    milliseconds after; // since the previous step
    Call call;
};

struct GapCase
{
    const char* name;
    std::vector<Step> steps;
    // The sales list is the one invoice list open, so a run of the list refresh adds one journal
    // entry.
    int listRefreshes;
    // Counted as rebuilds of the party list beyond the build that opened it.
    int fullRefreshes;
};

class ListFreshnessGapTest : public ListFreshnessTest, public ::testing::WithParamInterface<GapCase>
{
};

TEST_P(ListFreshnessGapTest, EachKindRunsAtMostOncePerGap)
{
    container->read(testing::salesListStandIn.notifier());
    container->read(testing::partyListStandIn.notifier());
    const int partyBuilds = journal().buildsOf("parties");

    for (const Step& step : GetParam().steps) {
        // The clock moves before the call. The first step waits 0 ms, so the first refresh has to
        // run without any time having passed.
        clock.advance(step.after);
        if (step.call == Call::lists)
            freshness().refreshLists();
        else
            freshness().refreshEverything();
        // Reading runs a pending rebuild, so each full refresh shows as one build.
        container->read(testing::partyListStandIn);
    }
    EXPECT_EQ(journal().refreshes.size(), static_cast<qsizetype>(GetParam().listRefreshes));
    EXPECT_EQ(journal().buildsOf("parties") - partyBuilds, GetParam().fullRefreshes);
}

// The gap is two seconds: 1999 ms is still inside it, 2000 ms is not. A full refresh also
// refreshes the lists and starts their gap, so lists asked for 1 s after it are skipped (1, 1).
// The reverse does not hold: everything asked for 1 s after a list refresh still runs and
// refreshes the lists again (2, 1).
INSTANTIATE_TEST_SUITE_P(
    Calls, ListFreshnessGapTest,
    ::testing::Values(
        GapCase{"ListsWithinTheGap", {{0ms, Call::lists}, {1999ms, Call::lists}}, 1, 0},
        GapCase{"ListsAfterTheGap", {{0ms, Call::lists}, {2000ms, Call::lists}}, 2, 0},
        GapCase{"ListsRightAfterEverything", {{0ms, Call::everything}, {1s, Call::lists}}, 1, 1},
        GapCase{"EverythingRightAfterLists", {{0ms, Call::lists}, {1s, Call::everything}}, 2, 1},
        GapCase{
            "EverythingWithinTheGap", {{0ms, Call::everything}, {1999ms, Call::everything}}, 1, 1},
        GapCase{
            "EverythingAfterTheGap", {{0ms, Call::everything}, {2000ms, Call::everything}}, 2, 2},
        GapCase{"ListsAfterTheGapOfEverything",
                {{0ms, Call::everything}, {2000ms, Call::lists}},
                2,
                1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFreshnessTest, EverythingCountsAsAMovementOfStock)
{
    // Listening keeps both entries alive, and the first round of events lets their initial build
    // finish. The refresh then causes the second build, hence the totals of 2.
    const Subscription lowStock = container->listen(testing::lowStockStandIn, [](auto&&...) {});
    const Subscription accounts =
        container->listen(testing::treasuryAccountsStandIn, [](auto&&...) {});
    testing::processEvents();

    freshness().refreshEverything();
    testing::processEvents();
    EXPECT_EQ(journal().buildsOf("low stock"), 2);
    EXPECT_EQ(journal().buildsOf("treasury accounts"), 2);
}

TEST(ProgramInvoiceLists, AreTheFourInvoiceListsInRefreshOrder)
{
    std::vector<const AnyEntry*> entries;
    for (const RefreshableList& list : invoiceLists())
        entries.push_back(list.entry);
    // Pointers are compared, so these must be the very same entry objects in this order, not equal
    // copies.
    EXPECT_EQ(entries, (std::vector<const AnyEntry*>{&invoiceListControllerProvider,
                                                     &purchaseListControllerProvider,
                                                     &purchaseReturnListControllerProvider,
                                                     &salesReturnListControllerProvider}));
}

class ProgramListFreshnessTest : public testing::GeneralClientFixture
{
protected:
    ProgramListFreshnessTest()
    {
        // Any request gets one empty page, so a reload brings back the same rows as the first
        // load.
        server.setHandler([](const testing::TestRequest&) {
            return testing::TestResponse(200,
                                         R"({"data":[],"meta":{"current_page":1,"last_page":1}})");
        });
    }
};

TEST_F(ProgramListFreshnessTest, ReloadsTheOpenInvoiceListsBehindWhatTheyShow)
{
    const Subscription purchases =
        container->listen(purchaseListControllerProvider, [](auto&&...) {});
    const Subscription salesReturns =
        container->listen(salesReturnListControllerProvider, [](auto&&...) {});
    // Requests are counted from the start of the test: two for the first loads here, four in total
    // once the refresh below has gone out.
    awaitRequests(2);
    // Both lists must be loaded before the refresh, otherwise the test would not show a reload
    // behind visible rows.
    ASSERT_TRUE(testing::driveUntil([&] {
        return std::holds_alternative<InvoiceListLoaded>(
                   container->read(purchaseListControllerProvider)) &&
               std::holds_alternative<InvoiceListLoaded>(
                   container->read(salesReturnListControllerProvider));
    }));
    std::vector<InvoiceListState> shown;
    // Registered after the first load, so the states of that load are not collected and whatever
    // lands in the vector comes from the refresh.
    const Subscription watching = container->listen(
        purchaseListControllerProvider,
        [&](const auto&, const InvoiceListState& next) { shown.push_back(next); });

    container->read(listFreshnessProvider)->refreshLists();
    awaitRequests(4);
    testing::processEvents();

    const auto requests = server.requests();
    // Fatal, because indexes 2 and 3 are read next.
    ASSERT_EQ(requests.size(), 4u);
    // Both go out at once, so they may reach the server in either order.
    EXPECT_EQ((std::multiset<std::string>{requests[2].rawQuery, requests[3].rawQuery}),
              (std::multiset<std::string>{"type=purchase&page=1", "type=sales_return&page=1"}));
    EXPECT_TRUE(shown.empty()); // the same rows again: no loading state in between
    EXPECT_FALSE(container->exists(invoiceListControllerProvider));
    EXPECT_FALSE(container->exists(purchaseReturnListControllerProvider));
}

} // namespace
} // namespace orvane
