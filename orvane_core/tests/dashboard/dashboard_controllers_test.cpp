/*
 * Checks which answer ends up as the state of the dashboard's controllers and providers when loads
 * overlap, fail or are repeated. A listener plays the part of an open card, and scripted answers
 * are handed out per path in the order they were added. An answer added as held waits for
 * release(), which lets a test finish loads in another order than they started. The recurring rule
 * is that the load started last decides the state. The last test counts requests to see which
 * cards a money movement reloads.
 */
#include "accounting/accounting_test_support.h"
#include "dashboard/dashboard_controllers.h"
#include "dashboard/dashboard_exception.h"
#include "dashboard/dashboard_providers.h"
#include "dashboard/models/product_insights.h"
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"

#include <gtest/gtest.h>

#include <map>

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;
using testing::TestResponse;

// Trends whose sales total names the period they were asked for.
Json trendsFor(const char* period, qint64 total)
{
    // The period is just a label in the answer. The tests recognise an answer by its sales total.
    return Json{{"period", period},
                {"from", "2025-03-21"},
                {"to", "2025-04-20"},
                {"sales", {{"total", total}, {"previous_total", 0}, {"series", Json::array()}}},
                {"sales_vs_purchases", Json::array()}};
}

Json receivables(qint64 total)
{
    // Only the receivable total differs between answers, so it identifies the load that set the
    // state.
    return Json{{"receivable_total", total},
                {"payable_total", 0},
                {"overdue_total", 0},
                {"top_debtors", Json::array()}};
}

// Signs in before a test opens its first card. The state helpers return a fresh copy on each call,
// so they must be called again after driving the event loop.
class DashboardControllersTest : public testing::ScriptedClientFixture
{
protected:
    DashboardControllersTest() { signInTo(3); }

    DashboardTrendsState trends() { return container->read(dashboardTrendsControllerProvider); }
    ReceivablesPayablesState debts()
    {
        return container->read(receivablesPayablesControllerProvider);
    }
    void selectPeriod(DashboardPeriod period)
    {
        container->read(dashboardPeriodControllerProvider.notifier()).select(period);
    }
    template<typename Entry> void open(const Entry& entry)
    {
        // The subscription has to outlive this call: dropping it would end the listening and could
        // let the provider be disposed while the test still reads it.
        m_screens.push_back(container->listen(entry, [](auto&&...) {}));
    }
    // Waits for the exact count, so a count that has already gone past it runs into the timeout
    // and fails. A failed assertion here leaves only this helper, and the calling test goes on.
    void awaitRequests(int count)
    {
        ASSERT_TRUE(driveUntil([&] { return server.requestCount() == count; }))
            << server.requestCount() << " of " << count;
    }
    int requestsTo(const std::string& path) const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == path;
        return count;
    }

    // Open cards stay listened to until the fixture is destroyed.
    std::vector<Subscription> m_screens;
};

struct OvertakenCase
{
    const char* name;
    DashboardPeriod first;
    TestResponse firstAnswer; // held until the second load has answered
    DashboardPeriod second;
};

// GoogleTest finds this by its name and prints the case's name instead of a dump of its bytes.
void PrintTo(const OvertakenCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrendsOvertakenTest : public DashboardControllersTest,
                            public ::testing::WithParamInterface<OvertakenCase>
{
};

// Three loads run: the first one (total 100), a retry whose answer is held, and the load caused by
// the change of period (total 222). Whatever the held answer is, the state must stay at 222.
TEST_P(TrendsOvertakenTest, OnlyTheLoadStartedLastSetsTheState)
{
    const OvertakenCase& c = GetParam();
    // The period is set before the card opens, so the first load already asks for it and no extra
    // request disturbs the order.
    selectPeriod(c.first);
    script->add("GET", "/api/dashboard/trends", dataAnswer(trendsFor("month", 100)));
    open(dashboardTrendsControllerProvider);
    ASSERT_TRUE(
        driveUntil([&] { return std::holds_alternative<DashboardTrendsLoaded>(trends()); }));

    // The card's retry for the first period, then a change of period while it waits.
    const auto held = script->add("GET", "/api/dashboard/trends", c.firstAnswer, true);
    // Added after the held answer, since the retry has to take the held one and the change of
    // period this one.
    script->add("GET", "/api/dashboard/trends", dataAnswer(trendsFor("7d", 222)));
    auto earlier = container->read(dashboardTrendsControllerProvider.notifier()).reload();
    // The first load and the retry must both have taken their answers before the period changes.
    // Otherwise the new period's request could take the held answer.
    awaitClaimed(2);
    selectPeriod(c.second);
    ASSERT_TRUE(driveUntil([&] {
        const auto state = trends();
        return std::holds_alternative<DashboardTrendsLoaded>(state) &&
               std::get<DashboardTrendsLoaded>(state).trends.sales.total == 222;
    }));
    // Released only after 222 is in the state. Awaiting the earlier reload then makes sure its
    // answer has been dealt with before the state is checked.
    script->release(held);
    syncAwait(std::move(earlier));

    ASSERT_TRUE(std::holds_alternative<DashboardTrendsLoaded>(trends())) << "no late error";
    EXPECT_EQ(std::get<DashboardTrendsLoaded>(trends()).trends.sales.total, 222);
    const auto requests = server.requests();
    // Request 0 is the first load, 1 the retry and 2 the changed period. The retry must still have
    // asked for the period in force when it started.
    EXPECT_EQ(requests[1].rawQuery, "period=" + toWire(c.first).toStdString());
    EXPECT_EQ(requests[2].rawQuery, "period=" + toWire(c.second).toStdString());
}

// The overtaken answer is a good one with total 111 twice, then a refusal, then a body that lacks
// nearly every key. Neither 111 nor an error may replace 222.
INSTANTIATE_TEST_SUITE_P(
    Loads, TrendsOvertakenTest,
    ::testing::Values(
        OvertakenCase{"MonthAnsweredAfterSevenDays", DashboardPeriod::month,
                      dataAnswer(trendsFor("month", 111)), DashboardPeriod::sevenDays},
        OvertakenCase{"TodayAnsweredAfterFiscalYear", DashboardPeriod::today,
                      dataAnswer(trendsFor("today", 111)), DashboardPeriod::fiscalYear},
        OvertakenCase{"AFailureOvertaken", DashboardPeriod::month,
                      TestResponse(500, R"({"message":"خطا"})"), DashboardPeriod::today},
        OvertakenCase{"AnUnreadableAnswerOvertaken", DashboardPeriod::month,
                      dataAnswer(Json{{"period", "month"}}), DashboardPeriod::today}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DashboardControllersTest, TheRetryShowsLoadingAndReadsThePeriodChosenNow)
{
    // The first load fails, so the card starts from an error that shows the server's own message.
    script->add("GET", "/api/dashboard/trends", TestResponse(500, R"({"message":"بعداً"})"));
    open(dashboardTrendsControllerProvider);
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<DashboardTrendsError>(trends()); }));
    EXPECT_EQ(std::get<DashboardTrendsError>(trends()).message, QStringLiteral("بعداً"));

    // The period changes while nothing answers, and the retry runs for it.
    const auto held =
        script->add("GET", "/api/dashboard/trends", dataAnswer(trendsFor("7d", 5)), true);
    selectPeriod(DashboardPeriod::sevenDays);
    // Load 2 must have taken the held answer with total 5, so that the answer with total 7 added
    // next goes to the retry.
    awaitClaimed(2);
    script->add("GET", "/api/dashboard/trends", dataAnswer(trendsFor("7d", 7)));
    auto retry = container->read(dashboardTrendsControllerProvider.notifier()).reload();
    // Checked before the event loop runs again, so reload() itself has to set the loading state
    // and not its first continuation.
    EXPECT_TRUE(std::holds_alternative<DashboardTrendsLoading>(trends())) << "at once";
    awaitRequests(3);
    EXPECT_EQ(server.requests().back().rawQuery, "period=7d");
    ASSERT_TRUE(
        driveUntil([&] { return std::holds_alternative<DashboardTrendsLoaded>(trends()); }));
    script->release(held);
    // Load 2 was started by the change of period, so there is no task to await as in the test
    // above. The script's count shows that its answer went out, and a few turns of the event loop
    // give it time to arrive. The total must stay 7, not become 5.
    ASSERT_TRUE(driveUntil([&] { return script->answered() == 3; }));
    processEvents(5);
    EXPECT_EQ(std::get<DashboardTrendsLoaded>(trends()).trends.sales.total, 7);
}

// The same rule for the other controller, with the period left out: both later loads ask the same
// thing, and only their order decides.
TEST_F(DashboardControllersTest, ReceivablesAnsweredInReverseOrderKeepTheLatest)
{
    script->add("GET", "/api/dashboard/receivables-payables", dataAnswer(receivables(1)));
    open(receivablesPayablesControllerProvider);
    ASSERT_TRUE(
        driveUntil([&] { return std::holds_alternative<ReceivablesPayablesLoaded>(debts()); }));

    auto& controller = container->read(receivablesPayablesControllerProvider.notifier());
    const auto held =
        script->add("GET", "/api/dashboard/receivables-payables", dataAnswer(receivables(2)), true);
    script->add("GET", "/api/dashboard/receivables-payables", dataAnswer(receivables(3)));
    auto earlier = controller.reload();
    // The earlier reload has to take the held answer with total 2 before the later one asks, or
    // the two would swap answers.
    awaitClaimed(2);
    auto later = controller.reload();
    ASSERT_TRUE(driveUntil([&] {
        const auto state = debts();
        return std::holds_alternative<ReceivablesPayablesLoaded>(state) &&
               std::get<ReceivablesPayablesLoaded>(state).summary.receivableTotal == 3;
    }));
    script->release(held);
    // Waits until the overtaken reload has finished with total 2, so the check below does not run
    // too early.
    syncAwait(std::move(earlier));
    EXPECT_EQ(std::get<ReceivablesPayablesLoaded>(debts()).summary.receivableTotal, 3);
}

TEST_F(DashboardControllersTest, AFailedFutureReadIsItsErrorAndAWatchAfterDisposalReadsAgain)
{
    script->add("GET", "/api/dashboard/low-stock", TestResponse(500, R"({"message":"انبار"})"));
    {
        // The inner scope is the life of the first watch. Its end drops the subscription, which is
        // what lets the provider be disposed.
        auto screen = container->listen(lowStockProvider, [](auto&&...) {});
        ASSERT_TRUE(driveUntil([&] { return container->read(lowStockProvider).hasError(); }));
        try {
            // The error is kept as an exception pointer, so it is thrown again to reach its type.
            // Any other type would escape the catch and fail the test.
            std::rethrow_exception(container->read(lowStockProvider).error());
        } catch (const DashboardException& error) {
            EXPECT_EQ(error.message(), QStringLiteral("انبار"));
        }
    }
    // Disposal gets a turn of the event loop before the provider is looked for.
    processEvents();
    EXPECT_FALSE(container->exists(lowStockProvider));
    script->add("GET", "/api/dashboard/low-stock",
                dataAnswer(Json{{"count", 0}, {"items", Json::array()}}));
    // The failure was not kept, so a new watch sends a second request and takes the good answer.
    auto screen = container->listen(lowStockProvider, [](auto&&...) {});
    ASSERT_TRUE(driveUntil([&] { return container->read(lowStockProvider).hasValue(); }));
    EXPECT_EQ(requestsTo("/api/dashboard/low-stock"), 2);
}

TEST_F(DashboardControllersTest, EachInsightsPeriodIsItsOwnRead)
{
    // The same body answers both periods, and its period "x" matches neither, so the reads are
    // told apart by their queries alone.
    const Json insights{
        {"period", "x"},
        {"totals", Json::object()},
        {"best_by_amount", Json::array()},
        {"best_by_quantity", Json::array()},
        {"most_profitable", Json::array()},
        {"below_cost", {{"items", Json::array()}}},
        {"concentration",
         {{"classes", {{"a", Json::object()}, {"b", Json::object()}, {"c", Json::object()}}}}},
        {"idle_stock", {{"items", Json::array()}}},
        {"by_category", Json::array()}};
    script->add("GET", "/api/products/insights", dataAnswer(insights));
    script->add("GET", "/api/products/insights", dataAnswer(insights));
    open(productInsightsProvider(DashboardPeriod::today));
    open(productInsightsProvider(DashboardPeriod::month));
    ASSERT_TRUE(driveUntil([&] {
        return container->read(productInsightsProvider(DashboardPeriod::today)).hasValue() &&
               container->read(productInsightsProvider(DashboardPeriod::month)).hasValue();
    }));
    // The order of the two requests is not fixed. A multiset ignores it but would still show a
    // period that was asked for twice.
    std::multiset<std::string> queries;
    for (const auto& request : server.requests())
        queries.insert(request.rawQuery);
    EXPECT_EQ(queries, (std::multiset<std::string>{"period=month", "period=today"}));
}

TEST_F(DashboardControllersTest, AMovementRefreshesTheOpenCardsAndLowStockOnlyWhenStockMoved)
{
    // Three answers for each of the two cards and two for low stock cover the eight requests
    // expected: 3 on opening, 2 after the first movement and 3 after the second.
    for (int i = 0; i < 3; ++i) {
        script->add("GET", "/api/dashboard/receivables-payables", dataAnswer(receivables(i)));
        script->add("GET", "/api/dashboard/trends", dataAnswer(trendsFor("month", i)));
    }
    for (int i = 0; i < 2; ++i)
        script->add("GET", "/api/dashboard/low-stock",
                    dataAnswer(Json{{"count", i}, {"items", Json::array()}}));
    open(receivablesPayablesControllerProvider);
    open(dashboardTrendsControllerProvider);
    open(lowStockProvider);
    awaitRequests(3);

    auto& refresher = *container->read(dashboardRefresherProvider);
    refresher.afterMoneyMovement();
    awaitRequests(5);
    // A low-stock request that should not happen might come a little late, so the event loop turns
    // before its count is checked.
    processEvents(5);
    EXPECT_EQ(requestsTo("/api/dashboard/low-stock"), 1);

    refresher.afterMoneyMovement({.stockChanged = true});
    awaitRequests(8);
    EXPECT_EQ(requestsTo("/api/dashboard/receivables-payables"), 3);
    EXPECT_EQ(requestsTo("/api/dashboard/trends"), 3);
    EXPECT_EQ(requestsTo("/api/dashboard/low-stock"), 2);
    // Shows that the count settles at 8 and does not merely pass through it.
    processEvents(5);
    EXPECT_EQ(server.requestCount(), 8);
}

} // namespace
} // namespace orvane
