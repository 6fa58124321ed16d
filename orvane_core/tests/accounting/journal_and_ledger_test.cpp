// The journal list and an account's ledger as their screens load them: overlapping loads that
// come back in reverse order never leave the screen showing an answer for an older choice.

#include "accounting/account_ledger_controller.h"
#include "accounting/accounting_providers.h"
#include "accounting/accounting_test_support.h"
#include "accounting/journal_list_controller.h"
#include "api/connection_status.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::driveUntil;
using testing::syncAwait;
using testing::TestResponse;

// A manual entry has a null source and any other names one. The empty list of lines shows that a
// list row can be read without them, whatever its total says.
Json entryJson(qint64 id, bool manual)
{
    return Json{{"id", id},
                {"number", "J-" + std::to_string(id)},
                {"date", "2025-04-02"},
                {"description", nullptr},
                {"is_manual", manual},
                {"source", manual ? Json(nullptr) : Json("invoice")},
                {"is_reversal", false},
                {"total", 5000},
                {"lines", Json::array()}};
}

TestResponse pageAnswer(std::vector<qint64> ids, bool manual, int current = 1, int last = 1)
{
    Json entries = Json::array();
    for (qint64 id : ids)
        entries.push_back(entryJson(id, manual));
    // The nested braces become a JSON object because each inner pair starts with a string. There
    // are more pages while the current page is below the last one, so the defaults describe a
    // single full page.
    return TestResponse(
        200,
        Json{{"data", entries}, {"meta", {{"current_page", current}, {"last_page", last}}}}.dump());
}

// Gives an empty list for each state other than loaded, so a check against expected ids also fails
// while the screen is loading or in error.
std::vector<qint64> idsOf(const JournalListState& state)
{
    std::vector<qint64> ids;
    if (const auto* loaded = std::get_if<JournalListLoaded>(&state))
        for (const JournalEntry& entry : loaded->entries)
            ids.push_back(entry.id);
    return ids;
}

class JournalListTest : public testing::ScriptedClientFixture
{
protected:
    JournalListController& controller()
    {
        return container->read(journalListControllerProvider.notifier());
    }
    JournalListState state() { return container->read(journalListControllerProvider); }
    // Signs in first and then listens, which starts the first load. The first page's answer must
    // therefore be scripted before this is called.
    void open()
    {
        signInTo(9);
        m_screen = container->listen(journalListControllerProvider, [](auto&&, auto&) {});
    }

private:
    // Held as a member so the provider stays watched after open() returns. Members of this class
    // are destroyed before those of the base fixture, so the subscription ends before the
    // container goes.
    Subscription m_screen;
};

TEST_F(JournalListTest, TheFilterChosenDuringALoadIsTheOneShown)
{
    // The unfiltered first page is held back so that the filter changes while its load is still
    // under way.
    const auto allEntries =
        script->add("GET", "/api/journal-entries", pageAnswer({1, 2}, false), true);
    open();
    // The held answer must be taken before the next one is added and asked for, or the filtered
    // request could receive it.
    awaitClaimed(1);
    script->add("GET", "/api/journal-entries", pageAnswer({7}, true));
    syncAwait(controller().setManualOnly(true));
    EXPECT_EQ(idsOf(state()), std::vector<qint64>{7});

    script->release(allEntries);
    // Lets the released answer travel through the event loop. Checked at once, the list would look
    // right merely because the late page had not yet arrived.
    testing::processEvents(10);
    EXPECT_TRUE(controller().manualOnly());
    EXPECT_EQ(idsOf(state()), std::vector<qint64>{7})
        << "the late page of the old filter is dropped";
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The filter is left out of the query when it is off, not sent as a zero.
    EXPECT_EQ(requests[0].rawQuery, "page=1");
    EXPECT_EQ(requests[1].rawQuery, "page=1&manual=1");
}

TEST_F(JournalListTest, PagesFollowTheMetaAndAFailedPageKeepsWhatIsShown)
{
    // Page 1 of 3, so there is more to load.
    script->add("GET", "/api/journal-entries", pageAnswer({1, 2}, true, 1, 3));
    open();
    ASSERT_TRUE(driveUntil([&] { return idsOf(state()).size() == 2; }));
    EXPECT_TRUE(std::get<JournalListLoaded>(state()).hasMore);

    script->add("GET", "/api/journal-entries", TestResponse(500, R"({"message":"خطای سرور"})"));
    syncAwait(controller().loadMore());
    // A failed further page does not replace the loaded state. The entries stay and the failure is
    // noted beside them, with the server's own message.
    const auto failed = std::get<JournalListLoaded>(state());
    EXPECT_EQ(idsOf(state()), (std::vector<qint64>{1, 2}));
    EXPECT_TRUE(failed.loadMoreFailed);
    EXPECT_EQ(failed.loadMoreError, QStringLiteral("خطای سرور"));

    // This answer says the last page is 2 where the first said 3, and the newest figures decide:
    // page 2 of 2 leaves nothing more to load.
    script->add("GET", "/api/journal-entries", pageAnswer({3}, true, 2, 2));
    syncAwait(controller().loadMore(true));
    EXPECT_EQ(idsOf(state()), (std::vector<qint64>{1, 2, 3}));
    EXPECT_FALSE(std::get<JournalListLoaded>(state()).hasMore);
    // The failed attempt did not advance the page, so the retry asks for page 2 again and no
    // entries are skipped.
    EXPECT_EQ(server.requests().back().rawQuery, "page=2");
}

// The opening balance doubles as a mark of which answer is on screen. The single row debits 100,
// so the row balance and the closing follow from it: an opening of 111 closes at 211.
Json ledgerJson(qint64 opening)
{
    Json account{
        {"id", 5},           {"parent_id", 2},   {"level", "detail"},         {"type", "asset"},
        {"code", "1-1-1-1"}, {"name", "صندوق"},  {"normal_balance", "debit"}, {"is_postable", true},
        {"is_active", true}, {"currency", "IRR"}};
    return Json{{"account", account},
                {"opening", opening},
                {"rows", Json::array({Json{{"entry_id", 1},
                                           {"date", "2025-04-02"},
                                           {"number", "J-1"},
                                           {"description", nullptr},
                                           {"debit", 100},
                                           {"credit", 0},
                                           {"balance", opening + 100}}})},
                {"closing", opening + 100}};
}

class AccountLedgerTest : public testing::ScriptedClientFixture
{
protected:
    AccountLedgerController& controller()
    {
        // The provider takes the account id as its argument, so the same 5 must be used for
        // reading, listening and the scripted path.
        return container->read(accountLedgerControllerProvider(5).notifier());
    }
    AccountLedgerState state() { return container->read(accountLedgerControllerProvider(5)); }
    void open()
    {
        signInTo(9);
        m_screen = container->listen(accountLedgerControllerProvider(5), [](auto&&, auto&) {});
    }

private:
    Subscription m_screen;
};

TEST_F(AccountLedgerTest, TheSpanAskedForLastIsShownWhateverOrderTheAnswersComeIn)
{
    script->add("GET", "/api/accounts/5/ledger", dataAnswer(ledgerJson(0)));
    open();
    ASSERT_TRUE(driveUntil([&] { return state().ledger.has_value(); }));
    // With no span chosen the request carries no query at all.
    EXPECT_EQ(server.requests().front().rawQuery, "");

    const QDate april(2025, 4, 1), may(2025, 5, 1);
    // The answer for the first span is held, so the second span is both asked for and answered
    // before it.
    const auto slow =
        script->add("GET", "/api/accounts/5/ledger", dataAnswer(ledgerJson(111)), true);
    auto first = controller().setSpan(april, std::nullopt);
    awaitClaimed(2);
    script->add("GET", "/api/accounts/5/ledger", dataAnswer(ledgerJson(222)));
    // A new span replaces both ends at once. The empty start clears the April date set by the
    // first call, which is why the third request carries only "to".
    syncAwait(controller().setSpan(std::nullopt, may));
    EXPECT_EQ(state().ledger->opening, 222);

    script->release(slow);
    // The older call still finishes once released; its opening of 111 must not replace 222.
    syncAwait(std::move(first));
    testing::processEvents(10);
    EXPECT_EQ(state().ledger->opening, 222);
    EXPECT_EQ(state().from, std::nullopt);
    EXPECT_EQ(state().to, may);
    // Dropping the older answer must not leave the loading mark set.
    EXPECT_FALSE(state().loading);
    const auto requests = server.requests();
    EXPECT_EQ(requests[1].rawQuery, "from=2025-04-01");
    EXPECT_EQ(requests[2].rawQuery, "to=2025-05-01");
}

TEST_F(AccountLedgerTest, AFailureKeepsTheLedgerAndTheRetryAsksForTheSameSpan)
{
    script->add("GET", "/api/accounts/5/ledger", dataAnswer(ledgerJson(0)));
    open();
    ASSERT_TRUE(driveUntil([&] { return state().ledger.has_value(); }));

    script->add("GET", "/api/accounts/5/ledger", TestResponse(500, R"({"message":"قطع است"})"));
    // A failed load does not throw to the caller. It leaves its message in the state beside the
    // ledger from the load before.
    syncAwait(controller().setSpan(QDate(2025, 4, 1), std::nullopt));
    EXPECT_EQ(state().error, QStringLiteral("قطع است"));
    EXPECT_EQ(state().ledger->account.name, QStringLiteral("صندوق")) << "the title keeps the name";

    Json malformed = ledgerJson(0);
    // A successful status with a missing key is a failure too. It carries no server message, so
    // the generic text takes the place of the previous error.
    malformed.erase("closing");
    script->add("GET", "/api/accounts/5/ledger", dataAnswer(malformed));
    syncAwait(controller().reload());
    EXPECT_EQ(state().error, genericFallbackText());
    EXPECT_FALSE(state().loading);
    // The span was kept although its first load failed, so a plain reload asks for the same dates.
    EXPECT_EQ(server.requests().back().rawQuery, "from=2025-04-01");
}

} // namespace
} // namespace orvane
