#include "freshness/freshness_stand_ins.h"
#include "platform/testing/sync_await.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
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
    ListFreshnessTest() { FreshnessJournal::reset(); }

    FakeClock clock;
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
    for (const auto* list : {&testing::salesListStandIn, &testing::purchaseListStandIn,
                             &testing::purchaseReturnListStandIn, &testing::salesReturnListStandIn})
        EXPECT_FALSE(container->exists(*list));
    EXPECT_TRUE(journal().created.empty());
    EXPECT_TRUE(journal().refreshes.empty());
}

TEST_F(ListFreshnessTest, RefreshesTheOpenListsInTheirOrder)
{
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
    int listRefreshes;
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
    const Subscription lowStock = container->listen(testing::lowStockStandIn, [](auto&&...) {});
    const Subscription accounts =
        container->listen(testing::treasuryAccountsStandIn, [](auto&&...) {});
    testing::processEvents();

    freshness().refreshEverything();
    testing::processEvents();
    EXPECT_EQ(journal().buildsOf("low stock"), 2);
    EXPECT_EQ(journal().buildsOf("treasury accounts"), 2);
}

} // namespace
} // namespace orvane
