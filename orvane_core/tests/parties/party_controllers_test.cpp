/*
 * Drives the party list, statement, insights and action providers through a container against a
 * scripted HTTP server, and checks both the requests sent and the state that results. The
 * fixture's route() computes ids and amounts from the page number or party id in the request, so a
 * value in the state tells which answer it came from. Tests subscribe first, then wait for a
 * request with awaitSeen or for a state with driveUntil. Three shared controls shape a run: the
 * clock that the search pause is measured on, fail/succeed overrides for single requests, and the
 * gate, which holds answers so that a test can choose their order of arrival.
 */
#include "foundation/invoicing_exception.h"
#include "parties/parties_providers.h"
#include "parties/party_actions.h"
#include "parties/party_insights_key.h"
#include "parties/party_list_controller.h"
#include "parties/party_statement_controller.h"
#include "support/scripted_general_api.h"
#include "treasury/cheque_list_controller.h"
#include "treasury/treasury_balance_summary_controller.h"
#include "treasury/treasury_providers.h"

#include <QRegularExpression>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

Json partyJson(qint64 id)
{
    return Json{{"id", id},
                {"type", "customer"},
                {"name", "طرف " + std::to_string(id)},
                {"is_active", true}};
}

class PartyControllersTest : public testing::ScriptedGeneralApi
{
protected:
    // The last_page that list answers report; with 3, hasMore stays true until page 3 has been
    // appended.
    int lastPartyPage = 3;
    int lastStatementPage = 3;

    TestResponse route(const TestRequest& request) override
    {
        const QString path = QString::fromStdString(request.path);
        const int page = pageOf(request);
        if (request.method == "GET" && path == u"/api/parties") {
            Json body = Json::object();
            // Page n yields ids n*10+1 and n*10+2, so page 2 gives 21 and 22 and no two pages
            // share an id.
            body["data"] = Json::array({partyJson(page * 10 + 1), partyJson(page * 10 + 2)});
            body["meta"] = {{"current_page", page}, {"last_page", lastPartyPage}};
            return TestResponse(200, body.dump());
        }
        // Group 2 keeps its slash and is empty for a bare party: "/api/parties/5/statement" gives
        // "5" and "/statement". The anchors reject deeper paths.
        static const QRegularExpression one(QStringLiteral("^/api/parties/(\\d+)(/\\w+)?$"));
        const auto match = one.match(path);
        if (match.hasMatch()) {
            const qint64 id = match.captured(1).toLongLong();
            const QString rest = match.captured(2);
            if (rest == u"/statement") {
                // Every page reports its own balances; only page 1's count.
                Json body = Json::object();
                // Page 2 reports balances 2000 and 2001 and one row with debit 20 and source id 2.
                // The date text is well formed for pages 1 to 9.
                body["data"] = {
                    {"opening_balance", page * 1000},
                    {"closing_balance", page * 1000 + 1},
                    {"rows", Json::array({Json{{"date", "2025-01-0" + std::to_string(page)},
                                               {"debit", page * 10},
                                               {"source_id", page}}})}};
                body["meta"] = {{"current_page", page}, {"last_page", lastStatementPage}};
                return TestResponse(200, body.dump());
            }
            // The party id comes back as the invoice count, so a test can tell whose insights it
            // received.
            if (rest == u"/insights")
                return TestResponse(
                    200,
                    Json{{"data", {{"access", "full"}, {"relationship", {{"invoices_count", id}}}}}}
                        .dump());
            if (request.method == "DELETE")
                return TestResponse(204, "");
            // Reached for reads and for a PUT to one party alike, because the id match above comes
            // before the general PUT and POST branch.
            return TestResponse(200, Json{{"data", partyJson(id)}}.dump());
        }
        if (request.method == "PUT" || request.method == "POST") {
            if (path == u"/api/parties")
                return TestResponse(201, Json{{"data", partyJson(77)}}.dump());
            // Posts outside the party paths land here, such as erasing a treasury transaction; an
            // empty object is enough for them to succeed.
            return TestResponse(200, "{}");
        }
        if (request.method == "GET" && path == u"/api/treasury-accounts/balance-summary")
            return TestResponse(200, R"({"data":{"total":1,"cash_total":1,"bank_total":0}})");
        if (request.method == "GET" && path == u"/api/cheques")
            return TestResponse(200, R"({"data":[],"meta":{"current_page":1,"last_page":1}})");
        // A request that isn't scripted gets a 404 instead of an empty success, so a wrong path
        // fails its test.
        return TestResponse(404, R"({"message":"not here"})");
    }

    // Subscriptions opened by openList(), kept in the fixture so that they last beyond the
    // helper's return.
    std::vector<Subscription> watching;
    template<typename Entry> Subscription watch(const Entry& entry)
    {
        // The listener accepts whatever arguments it is called with and ignores them; the returned
        // subscription is the point, and the caller has to hold on to it.
        return container->listen(entry, [](auto&&...) {});
    }

    PartyListController& list() { return container->read(partyListControllerProvider.notifier()); }
    PartyListState listState() { return container->read(partyListControllerProvider); }
    // Empty unless the list is loaded, so loading and error states look the same as a list without
    // rows.
    std::vector<qint64> listIds()
    {
        std::vector<qint64> ids;
        // listState() returns by value; this copy keeps what get_if points at alive through the
        // loop.
        const PartyListState current = listState();
        if (const auto* loaded = std::get_if<PartyListLoaded>(&current))
            for (const Party& party : loaded->items)
                ids.push_back(party.id);
        return ids;
    }
    // ASSERT_TRUE leaves only this helper, so the calling test runs on even when the list never
    // loads.
    void openList()
    {
        watching.push_back(watch(partyListControllerProvider));
        ASSERT_TRUE(testing::driveUntil(
            [&] { return std::holds_alternative<PartyListLoaded>(listState()); }));
    }
    // The query of the last party list request.
    std::string lastListQuery()
    {
        // Walks the whole log and keeps the last match. The path is compared in full, so a request
        // for /api/parties/5 doesn't count; the result is empty when nothing matched.
        std::string query;
        for (const TestRequest& request : server.requests())
            if (request.path == "/api/parties")
                query = request.rawQuery;
        return query;
    }
};

// The pause is 350 ms and starts again with each search(). The texts arrive at 0, 200 and 549 ms,
// each less than 350 ms after the one before, so the single load is due at 899 ms: still one
// request at 898, the second at 899.
TEST_F(PartyControllersTest, TypingCostsOneLoadPerPause)
{
    openList();
    EXPECT_EQ(lastListQuery(), "page=1");
    list().search(QStringLiteral("a"));
    clock.advance(200ms);
    list().search(QStringLiteral("al"));
    clock.advance(349ms);
    list().search(QStringLiteral("  علی "));
    clock.advance(349ms);
    // Lets pending work run first, so that a count of 1 means no load was started, not that one
    // was still queued.
    testing::processEvents();
    EXPECT_EQ(seen("GET /api/parties page=1"), 1);
    clock.advance(1ms);
    awaitSeen("GET /api/parties page=1", 2);
    // The request carries the trimmed text as percent-encoded UTF-8, while the filters below keep
    // the text as typed, spaces included.
    EXPECT_EQ(lastListQuery(), "q=%D8%B9%D9%84%DB%8C&page=1");
    EXPECT_EQ(list().filters().query, QStringLiteral("  علی "));

    // Only spaces clear the query.
    list().search(QStringLiteral("   "));
    clock.advance(350ms);
    awaitSeen("GET /api/parties page=1", 3);
    EXPECT_EQ(lastListQuery(), "page=1");
    EXPECT_EQ(list().filters().query, std::nullopt);
}

// The two requests are the opening load and the one from setType(). The pending "b" neither joins
// that request nor sends a third one afterwards.
TEST_F(PartyControllersTest, AFilterChosenWhileTypingDropsTheText)
{
    openList();
    list().search(QStringLiteral("b"));
    syncAwait(list().setType(PartyType::supplier));
    // Well past the 350 ms pause, so a search that was still pending would have fired by now.
    clock.advance(1s);
    testing::processEvents();
    EXPECT_EQ(seen("GET /api/parties page=1"), 2);
    EXPECT_EQ(lastListQuery(), "type=supplier&page=1");
}

TEST_F(PartyControllersTest, EachFilterReloadsWithWhatItChanges)
{
    openList();
    list().search(QStringLiteral("x"));
    clock.advance(350ms);
    awaitSeen("GET /api/parties page=1", 2);
    // The steps build on each other: each starts from the filters the previous one left, so
    // reordering them breaks the expected strings. Those strings also pin the order of the
    // parameters, which doesn't follow the order of the calls: balance is set before is_active but
    // is sent after it.
    const struct
    {
        const char* name;
        std::function<QCoro::Task<>()> act;
        const char* query;
    } steps[] = {
        {"type", [&] { return list().setType(PartyType::both); }, "q=x&type=both&page=1"},
        {"balance", [&] { return list().setBalance(PartyBalanceFilter::debtor); },
         "q=x&type=both&balance=debtor&page=1"},
        {"inactive", [&] { return list().setActive(PartyActiveFilter::inactive); },
         "q=x&type=both&is_active=0&balance=debtor&page=1"},
        {"sort", [&] { return list().setSort(PartySort::balance, PartySortDirection::desc); },
         "q=x&type=both&is_active=0&balance=debtor&sort=balance&direction=desc&page=1"},
        {"clear keeps text and sort", [&] { return list().clearFilters(); },
         "q=x&sort=balance&direction=desc&page=1"},
        {"no sort keeps the direction",
         [&] { return list().setSort(std::nullopt, PartySortDirection::asc); }, "q=x&page=1"},
        {"all", [&] { return list().setActive(PartyActiveFilter::all); },
         "q=x&is_active=all&page=1"},
        {"type cleared", [&] { return list().setType(std::nullopt); }, "q=x&is_active=all&page=1"},
    };
    for (const auto& s : steps) {
        // Waiting for the reload to finish keeps one step's request from overlapping with the
        // next.
        syncAwait(s.act());
        EXPECT_EQ(lastListQuery(), s.query) << s.name;
    }
    // The asc given together with no sort was ignored. The desc from the sort step is still
    // stored, though it isn't sent while there is no sort.
    EXPECT_EQ(list().filters().direction, PartySortDirection::desc);

    // An invalidation keeps the filters on the same controller.
    PartyListController* before = &list();
    container->invalidate(partyListControllerProvider);
    const int loads = seen("GET /api/parties page=1");
    awaitSeen("GET /api/parties page=1", loads + 1);
    // Compares addresses: the filters are kept in the controller object, so it has to survive the
    // invalidation for the text and the active filter to be sent again.
    EXPECT_EQ(&list(), before);
    EXPECT_EQ(lastListQuery(), "q=x&is_active=all&page=1");
}

TEST_F(PartyControllersTest, PagesAppendAndOnlyTheLatestLoadCounts)
{
    openList();
    syncAwait(list().loadMore());
    EXPECT_EQ(listIds(), (std::vector<qint64>{11, 12, 21, 22}));

    // After a failed further page a plain loadMore() sends nothing, which is why page 3 is still
    // counted once below. Only loadMore(true) retries it, and the rows already shown stay in place
    // meanwhile.
    fail("GET /api/parties page=3", TestResponse(500, R"({"message":"نشد"})"));
    syncAwait(list().loadMore());
    EXPECT_TRUE(std::get<PartyListLoaded>(listState()).loadMoreFailed);
    syncAwait(list().loadMore());
    EXPECT_EQ(seen("GET /api/parties page=3"), 1);
    succeed("GET /api/parties page=3");
    syncAwait(list().loadMore(true));
    EXPECT_EQ(listIds().size(), 6u);
    EXPECT_FALSE(std::get<PartyListLoaded>(listState()).hasMore);

    // Two quick filter changes: the second wins whichever answer comes last.
    gate->holds = [](const HttpRequest&) { return true; };
    // The task runs as soon as it is called, up to its first suspension, so its request is out
    // before anything awaits it. Awaiting it here would hang, since its answer is held.
    auto first = list().setType(PartyType::customer);
    awaitHeld(1);
    auto second = list().setType(PartyType::supplier);
    awaitHeld(2);
    // Index 1 is the answer held second. Letting it through first makes the older load finish
    // last, the order in which a stale answer could overwrite the newer one.
    gate->openAt(1);
    syncAwait(std::move(second));
    gate->openAt(0);
    syncAwait(std::move(first));
    EXPECT_EQ(list().filters().type, PartyType::supplier);
    // Both answers carry the same two ids, so a late one that was appended would show up as four
    // rows.
    EXPECT_EQ(listIds(), (std::vector<qint64>{11, 12}));
    EXPECT_EQ(list().page(), 1);

    // A failed first page is the error state, and loadMore then does nothing.
    gate->holds = [](const HttpRequest&) { return false; };
    fail("GET /api/parties page=1", TestResponse(500, R"({"message":"فهرست خوانده نشد."})"));
    syncAwait(list().reload());
    EXPECT_EQ(listState(), PartyListState(PartyListError{QStringLiteral("فهرست خوانده نشد.")}));
    const int before = server.requestCount();
    syncAwait(list().loadMore(true));
    // Even the retry flag sends nothing here, because there is no loaded list to extend.
    EXPECT_EQ(server.requestCount(), before);
}

TEST_F(PartyControllersTest, AStatementKeepsPageOnesBalancesAcrossPages)
{
    // The query is the provider's key: party, from and to. A missing end date is left out of the
    // request instead of being sent empty.
    const PartyStatementQuery query{5, QDate(2025, 1, 1), std::nullopt};
    const Subscription shown = watch(partyStatementControllerProvider(query));
    auto state = [&] { return container->read(partyStatementControllerProvider(query)); };
    // This reference is used to the end of the test, and the subscription above is held just as
    // long.
    auto& controller = container->read(partyStatementControllerProvider(query).notifier());
    ASSERT_TRUE(
        testing::driveUntil([&] { return std::holds_alternative<PartyStatementLoaded>(state()); }));
    EXPECT_EQ(server.requests().back().rawQuery, "from=2025-01-01&page=1");

    syncAwait(controller.loadMore());
    fail("GET /api/parties/5/statement page=3", TestResponse(500, R"({"message":"نشد"})"));
    syncAwait(controller.loadMore());
    EXPECT_TRUE(std::get<PartyStatementLoaded>(state()).loadMoreFailed);
    syncAwait(controller.loadMore());
    EXPECT_EQ(seen("GET /api/parties/5/statement page=3"), 1);
    succeed("GET /api/parties/5/statement page=3");
    syncAwait(controller.loadMore(true));

    const auto loaded = std::get<PartyStatementLoaded>(state());
    // Page 3 reported 3000 and 3001, yet the values of page 1 remain: further pages add rows and
    // leave the balances alone.
    EXPECT_EQ(loaded.openingBalance, 1000);
    EXPECT_EQ(loaded.closingBalance, 1001);
    ASSERT_EQ(loaded.rows.size(), 3u);
    EXPECT_EQ(loaded.rows[0].debit, 10);
    EXPECT_EQ(loaded.rows[2].debit, 30);
    // The server sends this id as the number 3; the row holds it as text.
    EXPECT_EQ(loaded.rows[2].sourceId, QStringLiteral("3"));
    EXPECT_FALSE(loaded.hasMore);
    EXPECT_FALSE(loaded.loadMoreFailed);

    // A load started while a further page is on its way wins.
    lastStatementPage = 2;
    gate->holds = [](const HttpRequest&) { return true; };
    auto reload = controller.load();
    awaitHeld(1);
    // Releases what is held at this moment. The predicate stays in force, so the page asked for
    // next is held again.
    gate->openAll();
    syncAwait(std::move(reload));
    auto more = controller.loadMore();
    awaitHeld(1);
    auto again = controller.load();
    awaitHeld(2);
    // Index 0 is the further page and index 1 the reload's page 1. The reload finishes first and
    // page 2 arrives late; had it been appended there would be two rows instead of one.
    gate->openAt(1);
    syncAwait(std::move(again));
    gate->openAll();
    syncAwait(std::move(more));
    EXPECT_EQ(std::get<PartyStatementLoaded>(state()).rows.size(), 1u);
}

TEST_F(PartyControllersTest, AnEraseWhileAFurtherPageLoadsStartsTheStatementAgain)
{
    const PartyStatementQuery query{5, std::nullopt, std::nullopt};
    const Subscription shown = watch(partyStatementControllerProvider(query));
    auto state = [&] { return container->read(partyStatementControllerProvider(query)); };
    ASSERT_TRUE(
        testing::driveUntil([&] { return std::holds_alternative<PartyStatementLoaded>(state()); }));

    // Page 2 is on its way when the erase lands; its late answer must not join the fresh rows.
    gate->holds = [](const HttpRequest& request) {
        return testing::AnswerGate::labelOf(request) == u"GET /api/parties/5/statement page=2";
    };
    auto more = container->read(partyStatementControllerProvider(query).notifier()).loadMore();
    awaitHeld(1);
    // The arguments are the party and then the transaction, whose id goes into the request path.
    syncAwait(container->read(partyActionsProvider)->eraseTreasuryTransaction(5, 44));
    awaitSeen("GET /api/parties/5/statement page=1", 2);
    ASSERT_TRUE(
        testing::driveUntil([&] { return std::holds_alternative<PartyStatementLoaded>(state()); }));
    gate->openAll();
    // The overtaken loadMore() still has to run to its end without throwing, even though its rows
    // are dropped.
    syncAwait(std::move(more));
    testing::processEvents();

    const auto fresh = std::get<PartyStatementLoaded>(state());
    ASSERT_EQ(fresh.rows.size(), 1u);
    EXPECT_EQ(fresh.rows[0].debit, 10);
    // Page 1 of 3 leaves more to load, and the dropped answer must not mark the new statement as
    // failed.
    EXPECT_TRUE(fresh.hasMore);
    EXPECT_FALSE(fresh.loadMoreFailed);
}

TEST_F(PartyControllersTest, StatementQueriesCompareAndHashByAllThree)
{
    const PartyStatementQuery base{5, QDate(2025, 1, 1), QDate(2025, 2, 1)};
    EXPECT_EQ(base, (PartyStatementQuery{5, QDate(2025, 1, 1), QDate(2025, 2, 1)}));
    EXPECT_EQ(qHash(base), qHash(PartyStatementQuery{5, QDate(2025, 1, 1), QDate(2025, 2, 1)}));
    // Each sample differs from the base in one respect: the party, a missing start, a missing end,
    // or the two dates swapped. The swapped pair catches a hash that mixes the dates without
    // regard to their order.
    for (const PartyStatementQuery& other :
         {PartyStatementQuery{6, QDate(2025, 1, 1), QDate(2025, 2, 1)},
          PartyStatementQuery{5, std::nullopt, QDate(2025, 2, 1)},
          PartyStatementQuery{5, QDate(2025, 1, 1), std::nullopt},
          PartyStatementQuery{5, QDate(2025, 2, 1), QDate(2025, 1, 1)}}) {
        EXPECT_NE(other, base);
        // Different keys may share a hash in general, so this holds for these sample values and
        // could change along with the hash function.
        EXPECT_NE(qHash(other), qHash(base));
    }
}

TEST_F(PartyControllersTest, ActionsRefreshWhatEachChangeMakesStale)
{
    openList();
    const Subscription detail = watch(partyDetailProvider(5));
    const Subscription statement =
        watch(partyStatementControllerProvider(PartyStatementQuery{5, std::nullopt, std::nullopt}));
    const Subscription otherStatement =
        watch(partyStatementControllerProvider(PartyStatementQuery{8, std::nullopt, std::nullopt}));
    const Subscription summary = watch(treasuryBalanceSummaryControllerProvider);
    // The first loads must all be out before anything is counted, or they would be mistaken for
    // refreshes caused by the first action.
    awaitSeen("GET /api/parties/5", 1);
    awaitSeen("GET /api/parties/5/statement page=1", 1);
    awaitSeen("GET /api/parties/8/statement page=1", 1);
    awaitSeen("GET /api/treasury-accounts/balance-summary", 1);
    testing::processEvents();
    PartyActions& actions = *container->read(partyActionsProvider);

    // The order here has to match that of Step::more, since the two vectors are added index by
    // index.
    const auto counts = [&] {
        return std::vector<int>{seen("GET /api/parties page=1"), seen("GET /api/parties/5"),
                                seen("GET /api/parties/5/statement page=1"),
                                seen("GET /api/parties/8/statement page=1"),
                                seen("GET /api/treasury-accounts/balance-summary")};
    };
    struct Step
    {
        const char* name;
        std::function<QCoro::Task<>()> act;
        std::vector<int> more; // list, detail, both statements, summary
    };
    // Turns a task with some other result type into the Task<> that Step::act returns. It takes
    // the task by value so that it lives in the coroutine's own frame while suspended.
    const auto drop = [](auto task) -> QCoro::Task<> { co_await std::move(task); };
    // Deleting party 9 reloads only the list, as nothing else watched here concerns it. The other
    // changes are to party 5 but also reload the statement of party 8.
    const std::vector<Step> steps{
        {"delete", [&] { return actions.deleteParty(9); }, {1, 0, 0, 0, 0}},
        {"erase a transaction",
         [&] { return actions.eraseTreasuryTransaction(5, 44); },
         {1, 1, 1, 1, 1}},
        {"deactivate", [&] { return drop(actions.setActive(5, false)); }, {1, 1, 1, 1, 1}},
        {"save", [&] { return drop(actions.save(PartyDraft{}, 5)); }, {1, 1, 1, 1, 1}},
    };
    for (const Step& step : steps) {
        // Counted afresh for each step, so the numbers in the table are increases and not totals.
        const std::vector<int> before = counts();
        syncAwait(step.act());
        std::vector<int> expected = before;
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] += step.more[i];
        ASSERT_TRUE(testing::driveUntil([&] { return counts() == expected; })) << step.name;
        // Matching once isn't enough: running the event loop further and comparing again catches a
        // surplus request that arrives late.
        testing::processEvents(10);
        EXPECT_EQ(counts(), expected) << step.name;
    }

    // A failed call refreshes nothing and reaches the caller.
    fail("POST /api/treasury-transactions/45/erase",
         TestResponse(422, R"({"message":"این پرداخت پاک نمی‌شود."})"));
    const std::vector<int> before = counts();
    // The 422 answer comes out of the awaited task as an exception.
    EXPECT_THROW(syncAwait(actions.eraseTreasuryTransaction(5, 45)), std::exception);
    testing::processEvents(10);
    EXPECT_EQ(counts(), before);
}

TEST_F(PartyControllersTest, InsightsAreOneEntryPerPartyAndPeriod)
{
    const PartyInsightsKey month{4, PartyInsightsPeriod::month};
    const Subscription shown = watch(partyInsightsProvider(month));
    ASSERT_TRUE(testing::driveUntil(
        [&] { return container->read(partyInsightsProvider(month)).hasValue(); }));
    EXPECT_EQ(server.requests().back().rawQuery, "period=month");
    EXPECT_EQ(container->read(partyInsightsProvider(month)).value().relationship->invoicesCount, 4);
    // Compares addresses: an equal key built anew leads to the same provider entry, while another
    // period or another party leads to a different one.
    EXPECT_EQ(&partyInsightsProvider(month),
              &partyInsightsProvider(PartyInsightsKey{4, PartyInsightsPeriod::month}));
    EXPECT_NE(&partyInsightsProvider(month),
              &partyInsightsProvider(PartyInsightsKey{4, PartyInsightsPeriod::all}));
    EXPECT_NE(&partyInsightsProvider(month),
              &partyInsightsProvider(PartyInsightsKey{5, PartyInsightsPeriod::month}));

    container->invalidate(partyInsightsProvider(month));
    // The entry is still listened to, so invalidating it leads to a second request without a new
    // read.
    awaitSeen("GET /api/parties/4/insights", 2);
}

} // namespace
} // namespace orvane
