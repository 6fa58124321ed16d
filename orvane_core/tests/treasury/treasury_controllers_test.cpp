/*
 * Drives the treasury controllers through a provider container against a scripted server, and
 * checks both the requests they send and the states they end in. A test opens entries with watch,
 * runs the event loop until a state or a request count is reached, then acts and compares. The
 * route method gives the standard answers, fail and succeed replace and restore them for one
 * endpoint, and the gate holds requests so that a test can choose the order in which they finish.
 * Request counts run from the start of a test, so expected numbers include the first loads.
 */
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "parties/parties_providers.h"
#include "parties/party_list_controller.h"
#include "support/scripted_general_api.h"
#include "treasury/cheque_form_controller.h"
#include "treasury/cheque_list_controller.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_balance_summary_controller.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>

namespace orvane {
namespace {

using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// The cheques of a page: ids page*10+1 and page*10+2, direction and status as asked for.
Json chequeJson(qint64 id, const QString& direction, const QString& status)
{
    Json cheque = Json::parse(R"({"cheque_number":"1","bank_name":"ملت","due_date":"2025-04-01",)"
                              R"("amount":100})");
    cheque["id"] = id;
    // An empty direction or status means the request carried no such filter. The cheque then gets
    // receivable or in_hand, so that both keys always hold a usable value.
    cheque["direction"] =
        (direction.isEmpty() ? QStringLiteral("receivable") : direction).toStdString();
    cheque["status"] = (status.isEmpty() ? QStringLiteral("in_hand") : status).toStdString();
    return cheque;
}

class TreasuryControllersTest : public testing::ScriptedGeneralApi
{
protected:
    // Counts the summary answers given so far. It is also the total inside each answer, which
    // makes any two answers differ.
    std::atomic<int> summaryAnswers{0};
    // Goes out as last_page with every page of cheques, so pages 1 and 2 have a successor and page
    // 3 has none.
    int lastChequePage = 3;

    TestResponse route(const TestRequest& request) override
    {
        const std::string& path = request.path;
        if (request.method == "GET" && path == "/api/cheques") {
            // The page number is built into the ids, so a test can read from them which pages were
            // joined: page 2 gives 21 and 22. Pages beyond the last are answered in the same way,
            // which leaves it to the controller to stop at last_page.
            const int page = pageOf(request);
            const QString direction = queryValue(request, "direction");
            const QString status = queryValue(request, "status");
            Json body = Json::object();
            body["data"] = Json::array({chequeJson(page * 10 + 1, direction, status),
                                        chequeJson(page * 10 + 2, direction, status)});
            body["meta"] = {{"current_page", page}, {"last_page", lastChequePage}};
            return TestResponse(200, body.dump());
        }
        if (request.method == "GET" && path == "/api/treasury-accounts/balance-summary") {
            // The first answer has total 1 and the second total 2, so comparing summaries shows
            // which answer is on display.
            const int n = ++summaryAnswers;
            return TestResponse(
                200, Json{{"data", {{"total", n}, {"cash_total", n}, {"bank_total", 0}}}}.dump());
        }
        if (request.method == "GET" && path == "/api/treasury-accounts")
            return TestResponse(200, R"({"data":[{"id":1,"type":"cash","name":"صندوق",)"
                                     R"("account_id":1101,"is_active":true}]})");
        if (request.method == "POST" && path == "/api/treasury-accounts")
            return TestResponse(201, R"({"data":{"id":2,"type":"bank","name":"ملت",)"
                                     R"("account_id":1102,"is_active":true}})");
        // The id in the path may be any number. An empty object is enough of an answer for
        // recordTransaction and transfer to complete.
        if (request.method == "POST" &&
            QRegularExpression(
                QStringLiteral("^/api/treasury-accounts/\\d+/(transactions|transfers)$"))
                .match(QString::fromStdString(path))
                .hasMatch())
            return TestResponse(201, "{}");
        // The answer is cheque 5 in status deposited whatever id the path names, so a test of
        // another cheque's failure has to script it with fail.
        if (request.method == "POST" &&
            QRegularExpression(QStringLiteral("^/api/cheques/\\d+/deposit$"))
                .match(QString::fromStdString(path))
                .hasMatch())
            return TestResponse(
                200, Json{{"data", chequeJson(5, {}, QStringLiteral("deposited"))}}.dump());
        if (request.method == "GET" && path == "/api/parties")
            return TestResponse(200, R"({"data":[],"meta":{"current_page":1,"last_page":1}})");
        // A request to a path not listed above turns into an error in the controller instead of
        // leaving the test waiting.
        return TestResponse(404, R"({"message":"not here"})");
    }

    // Holds the subscriptions until the fixture is destroyed, so that entries stay open for the
    // whole test and the refresher can reach them.
    std::vector<Subscription> watching;
    template<typename Entry> void watch(const Entry& entry)
    {
        // The listener ignores what it is told. Only the subscription matters, since tests read
        // the current state themselves.
        watching.push_back(container->listen(entry, [](auto&&...) {}));
    }

    ChequeListController& list(const ChequeListQuery& query)
    {
        return container->read(chequeListControllerProvider(query).notifier());
    }
    ChequeListState listState(const ChequeListQuery& query)
    {
        return container->read(chequeListControllerProvider(query));
    }
    std::vector<qint64> ids(const ChequeListQuery& query)
    {
        std::vector<qint64> ids;
        // The state is copied into a local because get_if returns a pointer into it, which must
        // stay valid through the loop. A list that is loading or has failed gives no ids.
        const ChequeListState current = listState(query);
        if (const auto* loaded = std::get_if<ChequeListLoaded>(&current))
            for (const Cheque& cheque : loaded->cheques)
                ids.push_back(cheque.id);
        return ids;
    }
    void awaitLoaded(const ChequeListQuery& query)
    {
        // ASSERT_TRUE leaves only this helper. After a timeout the test is marked as failed but
        // its body goes on, and a later std::get on the state may then throw.
        ASSERT_TRUE(testing::driveUntil(
            [&] { return std::holds_alternative<ChequeListLoaded>(listState(query)); }));
    }
    TreasuryBalanceSummaryState summary()
    {
        return container->read(treasuryBalanceSummaryControllerProvider);
    }
    TreasuryAccountList accountList()
    {
        return container->read(treasuryAccountListControllerProvider);
    }
};

TEST(ChequeListQueryTest, EqualityAndHashIncludeTheZoneOfEachDate)
{
    const QDateTime localMidnight(QDate(2025, 4, 4), QTime(0, 0));
    // QDateTime compares instants, so these two values are equal to each other. The query has to
    // look at the zone as well to tell them apart.
    const QDateTime sameInstantUtc = localMidnight.toUTC();
    ChequeListQuery a;
    a.dueBefore = localMidnight;
    ChequeListQuery b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.dueBefore = sameInstantUtc;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));

    // Each row changes one field of a copy of the base query. The base has dueBefore set, so both
    // moving it by one millisecond and removing it count as changes. These rows check equality
    // only, not the hash.
    const struct
    {
        const char* name;
        std::function<void(ChequeListQuery&)> change;
    } changes[] = {
        {"direction", [](auto& q) { q.direction = ChequeDirection::payable; }},
        {"status", [](auto& q) { q.status = ChequeStatus::cleared; }},
        {"party", [](auto& q) { q.partyId = 5; }},
        {"due after", [&](auto& q) { q.dueAfter = localMidnight; }},
        {"due before later", [&](auto& q) { q.dueBefore = localMidnight.addMSecs(1); }},
        {"search", [](auto& q) { q.search = QStringLiteral("x"); }},
        {"due before absent", [](auto& q) { q.dueBefore.reset(); }},
    };
    for (const auto& c : changes) {
        ChequeListQuery changed = a;
        c.change(changed);
        EXPECT_NE(changed, a) << c.name;
    }
}

TEST(ChequeListQueryTest, DueSoonIsLocalMidnightThreeDaysOn)
{
    const struct
    {
        QDateTime now;
        QDate due;
    } cases[] = {
        {QDateTime(QDate(2025, 3, 30), QTime(23, 59)), QDate(2025, 4, 2)},
        {QDateTime(QDate(2025, 12, 30), QTime(0, 0)), QDate(2026, 1, 2)},
        {QDateTime(QDate(2024, 2, 27), QTime(12, 0)), QDate(2024, 3, 1)},
    };
    for (const auto& c : cases) {
        const ChequeListQuery soon = ChequeListQuery::dueSoon(c.now);
        EXPECT_EQ(soon.status, ChequeStatus::inHand);
        EXPECT_EQ(*soon.dueBefore, QDateTime(c.due, QTime(0, 0)));
        // The comparison above would also accept the same instant in another zone, so local time
        // is checked separately.
        EXPECT_EQ(soon.dueBefore->timeSpec(), Qt::LocalTime);
        EXPECT_FALSE(soon.direction || soon.partyId || soon.dueAfter || soon.search);
    }
    // An hour before 23:59 is still the same day and gives an equal query, hence the same provider
    // entry. A day later gives a different one.
    EXPECT_EQ(ChequeListQuery::dueSoon(cases[0].now),
              ChequeListQuery::dueSoon(cases[0].now.addSecs(-3600)));
    EXPECT_NE(ChequeListQuery::dueSoon(cases[0].now),
              ChequeListQuery::dueSoon(cases[0].now.addDays(1)));
}

TEST_F(TreasuryControllersTest, AListStartsWithItsKeysFiltersAndKeepsTheUsersAcrossInvalidation)
{
    // The query that keys the provider is also the starting filter. Filters set later change what
    // the controller asks for, but the entry is still found under the original key.
    ChequeListQuery partyCheques;
    partyCheques.partyId = 9;
    watch(chequeListControllerProvider(partyCheques));
    awaitLoaded(partyCheques);
    EXPECT_EQ(server.requests().back().rawQuery, "party_id=9&page=1");
    EXPECT_EQ(ids(partyCheques), (std::vector<qint64>{11, 12}));

    syncAwait(list(partyCheques).filterByDirection(ChequeDirection::payable));
    EXPECT_EQ(server.requests().back().rawQuery, "direction=payable&party_id=9&page=1");

    // Invalidation makes the entry load again. The direction chosen by the user must survive this,
    // although the key does not contain it.
    container->invalidate(chequeListControllerProvider(partyCheques));
    testing::processEvents();
    // The three loads are the first one, the one after the filter and the one after invalidation.
    // Waiting for the count comes first, because the state from before may still be a loaded one.
    awaitSeen("GET /api/cheques page=1", 3);
    awaitLoaded(partyCheques);
    EXPECT_EQ(server.requests().back().rawQuery, "direction=payable&party_id=9&page=1");
    EXPECT_EQ(list(partyCheques).query().direction, ChequeDirection::payable);
    EXPECT_EQ(std::get<ChequeListLoaded>(listState(partyCheques)).cheques[0].direction,
              ChequeDirection::payable);
}

TEST_F(TreasuryControllersTest, FiltersAndSearchReloadAsTheySay)
{
    const ChequeListQuery all;
    watch(chequeListControllerProvider(all));
    awaitLoaded(all);
    const struct
    {
        const char* name;
        std::function<QCoro::Task<>()> act;
        int requests; // page-1 loads after it, counted from the start
        // The query of the last request so far. A step that sends nothing leaves the previous
        // request in place, so its row repeats the query of the row above.
        const char* query;
    } steps[] = {
        {"status", [&] { return list(all).filterByStatus(ChequeStatus::deposited); }, 2,
         "status=deposited&page=1"},
        {"the same status again", [&] { return list(all).filterByStatus(ChequeStatus::deposited); },
         3, "status=deposited&page=1"},
        {"blank search while none is set", [&] { return list(all).search(QStringLiteral("   ")); },
         3, "status=deposited&page=1"},
        {"search", [&] { return list(all).search(QStringLiteral(" ملت ")); }, 4,
         "status=deposited&q=%D9%85%D9%84%D8%AA&page=1"},
        {"the same search with a space", [&] { return list(all).search(QStringLiteral("ملت ")); },
         4, "status=deposited&q=%D9%85%D9%84%D8%AA&page=1"},
        {"due range",
         [&] {
             return list(all).filterDueRange(QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
                                             std::nullopt);
         },
         5, "status=deposited&due_after=2025-01-01&q=%D9%85%D9%84%D8%AA&page=1"},
        {"status cleared", [&] { return list(all).filterByStatus(std::nullopt); }, 6,
         "due_after=2025-01-01&q=%D9%85%D9%84%D8%AA&page=1"},
    };
    for (const auto& s : steps) {
        syncAwait(s.act());
        EXPECT_EQ(seen("GET /api/cheques page=1"), s.requests) << s.name;
        EXPECT_EQ(server.requests().back().rawQuery, s.query) << s.name;
    }
}

TEST_F(TreasuryControllersTest, OnlyTheLatestFilterChangeIsShown)
{
    const ChequeListQuery all;
    watch(chequeListControllerProvider(all));
    awaitLoaded(all);
    // Set only after the first load, which would otherwise be held too and never reach the loaded
    // state.
    gate->holds = [](const HttpRequest&) { return true; };
    // A QCoro task starts running when it is called, so the request goes out before anything
    // awaits it. This lets both filter changes be under way together.
    auto toPayable = list(all).filterByDirection(ChequeDirection::payable);
    awaitHeld(1);
    auto toReceivable = list(all).filterByDirection(ChequeDirection::receivable);
    awaitHeld(2);
    // Held requests are numbered in order of arrival: 0 is payable and 1 is receivable. Opening 1
    // first makes the older answer arrive last, and it must not overwrite the newer one.
    gate->openAt(1);
    syncAwait(std::move(toReceivable));
    gate->openAt(0);
    syncAwait(std::move(toPayable));
    EXPECT_EQ(std::get<ChequeListLoaded>(listState(all)).cheques[0].direction,
              ChequeDirection::receivable);
}

TEST_F(TreasuryControllersTest, NextPagesAppendOneAtATimeAndAFailureWaitsForARetry)
{
    const ChequeListQuery all;
    watch(chequeListControllerProvider(all));
    awaitLoaded(all);
    syncAwait(list(all).loadMore());
    EXPECT_EQ(ids(all), (std::vector<qint64>{11, 12, 21, 22}));

    fail("GET /api/cheques page=3",
         TestResponse(500, R"({"message":"چک‌ها خوانده نشد."})"));
    syncAwait(list(all).loadMore());
    // A failed next page keeps the four cheques already shown and stays in the loaded state. Only
    // the flag reports the failure, and hasMore remains true so that a retry is possible.
    const auto failed = std::get<ChequeListLoaded>(listState(all));
    EXPECT_TRUE(failed.loadMoreFailed);
    EXPECT_TRUE(failed.hasMore);
    EXPECT_EQ(failed.cheques.size(), 4u);
    // After a failure a plain loadMore does nothing, so the count stays at 1. Passing true is what
    // asks for the retry.
    syncAwait(list(all).loadMore());
    EXPECT_EQ(seen("GET /api/cheques page=3"), 1);

    succeed("GET /api/cheques page=3");
    syncAwait(list(all).loadMore(true));
    EXPECT_EQ(ids(all), (std::vector<qint64>{11, 12, 21, 22, 31, 32}));
    EXPECT_FALSE(std::get<ChequeListLoaded>(listState(all)).hasMore);
    // Page 3 of 3 is loaded, so even a forced call must not ask for page 4.
    syncAwait(list(all).loadMore(true));
    EXPECT_EQ(seen("GET /api/cheques page=4"), 0);

    // A next page on its way when the filter changes is dropped.
    gate->holds = [](const HttpRequest&) { return true; };
    // All pages are loaded by now, so the list first goes back to page 1 to have a next page
    // again. The gate goes on holding new requests after openAll.
    auto reload = list(all).reload();
    awaitHeld(1);
    gate->openAll();
    syncAwait(std::move(reload));
    auto more = list(all).loadMore();
    // This call comes while page 2 is still on its way and must not send a second request, which
    // is why the gate holds one and not two.
    auto second = list(all).loadMore();
    awaitHeld(1);
    testing::processEvents();
    EXPECT_EQ(gate->count(), 1);
    auto filter = list(all).filterByStatus(ChequeStatus::bounced);
    awaitHeld(2);
    // Only the filtered first page is let through, and page 2 of the unfiltered list follows after
    // it. If that late answer were appended, the ids would be 11, 12, 21, 22 and the page would be
    // 2.
    gate->open(QStringLiteral("GET /api/cheques page=1"));
    syncAwait(std::move(filter));
    gate->openAll();
    syncAwait(std::move(more));
    syncAwait(std::move(second));
    EXPECT_EQ(ids(all), (std::vector<qint64>{11, 12}));
    EXPECT_EQ(list(all).page(), 1);
}

TEST_F(TreasuryControllersTest, AFailedFirstPageShowsTheServersMessage)
{
    fail("GET /api/cheques page=1", TestResponse(403, R"({"message":"دسترسی ندارید."})"));
    const ChequeListQuery all;
    watch(chequeListControllerProvider(all));
    ASSERT_TRUE(testing::driveUntil(
        [&] { return std::holds_alternative<ChequeListError>(listState(all)); }));
    EXPECT_EQ(std::get<ChequeListError>(listState(all)).message, QStringLiteral("دسترسی ندارید."));
    // With no loaded list there is nothing to append to, and even a forced call has to end without
    // an exception.
    EXPECT_NO_THROW(syncAwait(list(all).loadMore(true)));
}

TEST_F(TreasuryControllersTest, AChequeWriteReloadsEveryListWithItsOwnFilters)
{
    const ChequeListQuery all;
    // dueSoon adds three days to the fixture's clock. The due_before=2025-01-04 expected below
    // therefore means that the clock stands at 1 January 2025.
    const ChequeListQuery soon = ChequeListQuery::dueSoon(clock.now());
    watch(chequeListControllerProvider(all));
    watch(chequeListControllerProvider(soon));
    watch(treasuryBalanceSummaryControllerProvider);
    watch(treasuryAccountListControllerProvider);
    awaitLoaded(all);
    awaitLoaded(soon);
    awaitSeen("GET /api/treasury-accounts", 1);
    syncAwait(list(all).filterByDirection(ChequeDirection::payable));
    // Three loads by now: one for each list and one for the filter. The deposit adds one for each
    // list, which makes five.
    const int before = seen("GET /api/cheques page=1");

    ChequeFormController& writes = container->read(chequeFormControllerProvider.notifier());
    watch(chequeFormControllerProvider);
    const Cheque deposited = syncAwait(writes.deposit(5));
    EXPECT_EQ(deposited.status, ChequeStatus::deposited);
    EXPECT_TRUE(container->read(chequeFormControllerProvider).hasValue());
    awaitSeen("GET /api/cheques page=1", before + 2);
    awaitSeen("GET /api/treasury-accounts", 2);
    awaitSeen("GET /api/treasury-accounts/balance-summary", 2);
    awaitLoaded(all);
    awaitLoaded(soon);

    std::vector<std::string> queries;
    for (const TestRequest& request : server.requests())
        if (request.path == "/api/cheques")
            queries.push_back(request.rawQuery);
    ASSERT_GE(queries.size(), 2u);
    // The two lists may reload in either order, so the last two queries are sorted before they are
    // compared. The list filtered by the user keeps payable, and the other keeps the filters of
    // its key.
    std::sort(queries.end() - 2, queries.end());
    EXPECT_EQ(queries[queries.size() - 2], "direction=payable&page=1");
    EXPECT_EQ(queries.back(), "status=in_hand&due_before=2025-01-04&page=1");

    // A failed write is kept in the state and reaches the caller; nothing is refreshed.
    fail("POST /api/cheques/6/deposit",
         TestResponse(422, R"({"message":"وصول‌شده است."})"));
    // Counted just before the failing write, so that one more load of either list would show up.
    const int loadsBefore = seen("GET /api/cheques page=1");
    EXPECT_THROW(syncAwait(writes.deposit(6)), TreasuryException);
    EXPECT_TRUE(container->read(chequeFormControllerProvider).hasError());
    testing::processEvents();
    EXPECT_EQ(seen("GET /api/cheques page=1"), loadsBefore);
}

TEST_F(TreasuryControllersTest, AnOlderSummaryNeverReplacesANewerOne)
{
    // Only summary requests are held; everything else passes straight through.
    gate->holds = [](const HttpRequest& request) {
        return request.path.endsWith(QStringLiteral("balance-summary"));
    };
    watch(treasuryBalanceSummaryControllerProvider);
    awaitHeld(1);
    // Money moves while the first answer is on its way.
    container->read(dashboardRefresherProvider)->afterMoneyMovement();
    testing::processEvents();
    awaitHeld(2);
    // The request caused by the money movement is answered first and the original one after it, so
    // the older answer arrives late.
    gate->openAt(1);
    ASSERT_TRUE(testing::driveUntil(
        [&] { return std::holds_alternative<TreasuryBalanceSummaryLoaded>(summary()); }));
    const auto newer = std::get<TreasuryBalanceSummaryLoaded>(summary()).summary;
    gate->openAt(0);
    testing::processEvents();
    EXPECT_EQ(std::get<TreasuryBalanceSummaryLoaded>(summary()).summary, newer);
    // Both requests were answered, so the summary did not stay the same merely because the older
    // answer never came.
    EXPECT_EQ(summaryAnswers.load(), 2);
}

TEST_F(TreasuryControllersTest, AFailedSummaryShowsItsMessageUntilAReload)
{
    fail("GET /api/treasury-accounts/balance-summary",
         TestResponse(500, R"({"message":"خلاصه خوانده نشد."})"));
    watch(treasuryBalanceSummaryControllerProvider);
    ASSERT_TRUE(testing::driveUntil(
        [&] { return std::holds_alternative<TreasuryBalanceSummaryError>(summary()); }));
    EXPECT_EQ(std::get<TreasuryBalanceSummaryError>(summary()).message,
              QStringLiteral("خلاصه خوانده نشد."));

    succeed("GET /api/treasury-accounts/balance-summary");
    // Holding the reload keeps it in flight long enough to see that Loading replaces the error at
    // once.
    gate->holds = [](const HttpRequest&) { return true; };
    auto reload = container->read(treasuryBalanceSummaryControllerProvider.notifier()).reload();
    awaitHeld(1);
    EXPECT_TRUE(std::holds_alternative<TreasuryBalanceSummaryLoading>(summary()));
    gate->openAll();
    syncAwait(std::move(reload));
    EXPECT_TRUE(std::holds_alternative<TreasuryBalanceSummaryLoaded>(summary()));
}

TEST_F(TreasuryControllersTest, AFailedAccountLoadIsEmptyAndSaysWhy)
{
    fail("GET /api/treasury-accounts",
         TestResponse(500, R"({"message":"حساب‌ها خوانده نشد."})"));
    watch(treasuryAccountListControllerProvider);
    // Unlike the cheque list, this state has no separate error type: the accounts and the error
    // sit side by side, so a failure is recognised by loadError.
    ASSERT_TRUE(testing::driveUntil([&] { return accountList().loadError.has_value(); }));
    EXPECT_TRUE(accountList().accounts.empty());
    EXPECT_EQ(accountList().loadError, QStringLiteral("حساب‌ها خوانده نشد."));

    auto& accounts = container->read(treasuryAccountListControllerProvider.notifier());
    succeed("GET /api/treasury-accounts");
    syncAwait(accounts.reload());
    EXPECT_EQ(accountList().accounts.size(), 1u);
    EXPECT_EQ(accountList().loadError, std::nullopt);

    // The creation succeeds even when the reload after it fails.
    fail("GET /api/treasury-accounts", TestResponse(500, R"({"message":"دوباره"})"));
    // Awaiting create also covers the reload after it, so the state can be checked at once. The
    // failed reload empties the list of one account and sets loadError, yet the caller still gets
    // the new account.
    const TreasuryAccount created = syncAwait(
        accounts.create({.type = TreasuryAccountType::bank, .name = QStringLiteral("ملت")}));
    EXPECT_EQ(created.id, 2);
    EXPECT_TRUE(accountList().accounts.empty());
    EXPECT_EQ(accountList().loadError, QStringLiteral("دوباره"));
}

TEST_F(TreasuryControllersTest, AMovementReloadsTheAccountsOnceAndTheRestThroughTheRefresher)
{
    watch(treasuryAccountListControllerProvider);
    watch(treasuryBalanceSummaryControllerProvider);
    awaitSeen("GET /api/treasury-accounts", 1);
    awaitSeen("GET /api/treasury-accounts/balance-summary", 1);
    testing::processEvents();
    auto& accounts = container->read(treasuryAccountListControllerProvider.notifier());

    TreasuryTransactionDraft receipt;
    receipt.treasuryAccountId = 1;
    receipt.amount = 100;
    receipt.date = clock.now();
    syncAwait(accounts.recordTransaction(receipt));
    syncAwait(accounts.transfer({1, 2, 50, clock.now(), std::nullopt, std::nullopt}));
    // A new account brings its opening balance.
    syncAwait(accounts.create({.type = TreasuryAccountType::bank,
                               .name = QStringLiteral("ملت"),
                               .openingBalance = 5'000}));
    // One first load and one for each of the three writes make four, for the summary and for the
    // accounts. If the refresher reloaded the accounts as well as the controller, their count
    // would be seven.
    awaitSeen("GET /api/treasury-accounts/balance-summary", 4);
    // Extra rounds of the event loop give a surplus request time to appear before the count is
    // checked.
    testing::processEvents(10);
    EXPECT_EQ(seen("GET /api/treasury-accounts"), 4);

    // A write that fails runs nothing after it.
    fail("POST /api/treasury-accounts/1/transfers",
         TestResponse(422, R"({"message":"کافی نیست"})"));
    // Account 1, the first value of the draft, is the one named in the path, so this transfer
    // meets the scripted failure. The exception reaches the caller and both counts stay at 4.
    EXPECT_THROW(syncAwait(accounts.transfer({1, 2, 50, clock.now(), std::nullopt, std::nullopt})),
                 TreasuryException);
    testing::processEvents(10);
    EXPECT_EQ(seen("GET /api/treasury-accounts"), 4);
    EXPECT_EQ(seen("GET /api/treasury-accounts/balance-summary"), 4);
}

TEST_F(TreasuryControllersTest, TheRefresherReachesThePartyTreasuryAndChequeEntriesThatAreOpen)
{
    const ChequeListQuery all;
    const ChequeListQuery payable{.direction = ChequeDirection::payable};
    // The counts stand in the order summary, parties, accounts, cheques. Both cheque lists add to
    // the last one, as its key names the page and not the filters.
    const auto loads = [&] {
        return std::vector<int>{seen("GET /api/treasury-accounts/balance-summary"),
                                seen("GET /api/parties page=1"), seen("GET /api/treasury-accounts"),
                                seen("GET /api/cheques page=1")};
    };
    // Nothing open: a movement creates nothing and asks for nothing.
    container->read(dashboardRefresherProvider)->afterMoneyMovement();
    testing::processEvents(10);
    EXPECT_EQ(loads(), (std::vector<int>{0, 0, 0, 0}));
    // Checked before anything is watched: the refresher must leave entries that nobody has opened
    // uncreated.
    EXPECT_FALSE(container->exists(treasuryBalanceSummaryControllerProvider));
    EXPECT_FALSE(container->exists(partyListControllerProvider));
    EXPECT_FALSE(container->exists(treasuryAccountListControllerProvider));

    watch(treasuryBalanceSummaryControllerProvider);
    watch(partyListControllerProvider);
    watch(treasuryAccountListControllerProvider);
    watch(chequeListControllerProvider(all));
    watch(chequeListControllerProvider(payable));
    ASSERT_TRUE(testing::driveUntil([&] { return loads() == std::vector<int>{1, 1, 1, 2}; }));

    const struct
    {
        const char* name;
        MoneyMovement movement;
        std::vector<int> after;
    } cases[] = {
        {"with the accounts", {}, {2, 2, 2, 4}},
        {"without the accounts", {.refreshTreasuryAccounts = false}, {3, 3, 2, 6}},
    };
    for (const auto& c : cases) {
        container->read(dashboardRefresherProvider)->afterMoneyMovement(c.movement);
        ASSERT_TRUE(testing::driveUntil([&] { return loads() == c.after; })) << c.name;
        // The wait ends as soon as the counts match, so the loop runs on to catch a request that
        // comes on top of them.
        testing::processEvents(10);
        EXPECT_EQ(loads(), c.after) << c.name;
    }
}

} // namespace
} // namespace orvane
