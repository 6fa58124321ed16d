/*
 * Runs the party picker against a scripted server and checks which requests it sends and which
 * parties it shows. A test fills the served lists, opens a picker on the page source from the
 * container, and waits in settle() until no load is running. The pause before a search is measured
 * on a fake clock, so a test moves time itself with clock.advance() and settles afterwards.
 * Assertions then compare the picker's state with the queries the server has recorded.
 */
#include "parties/party_picker_controller.h"
#include "parties/party_picker_providers.h"
#include "support/picker_paging_cases.h"
#include "support/scripted_general_api.h"

#include <QUrlQuery>

#include <mutex>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::TestRequest;
using testing::TestResponse;

// The defaults let a test leave out what it does not look at: an active party with a settled
// balance.
struct ServedParty
{
    qint64 id;
    std::string type;
    std::string name;
    bool active = true;
    qint64 balance = 0;
};

Json toJson(const ServedParty& party)
{
    return Json{{"id", party.id},
                {"type", party.type},
                {"name", party.name},
                {"is_active", party.active},
                {"outstanding_balance", party.balance}};
}

// Serves a list of parties two to a page, narrowed by `q` and `balance` as the server does;
// `recent=1` answers the recent list instead.
class PartyPickerControllerTest : public testing::ScriptedGeneralApi
{
protected:
    // route() holds this while it reads the lists, and serveFive() while it replaces one.
    std::mutex mutex;
    std::vector<ServedParty> parties;
    std::vector<ServedParty> recent;

    TestResponse route(const TestRequest& request) override
    {
        // A request to another address or with another method gets a 404, so it shows up as a
        // failed load.
        if (request.method != "GET" || request.path != "/api/parties")
            return TestResponse(404, R"({"message":"not here"})");
        std::lock_guard lock(mutex);
        const int page = pageOf(request);
        std::vector<ServedParty> matching;
        // The recent list ignores the search and the balance, but it is still cut into pages
        // below.
        if (queryValue(request, "recent") == u"1") {
            matching = recent;
        } else {
            const std::string q = queryValue(request, "q").toStdString();
            const QString balance = queryValue(request, "balance");
            for (const ServedParty& party : parties) {
                // The search respects case: "Al" finds Ali alone, while "a" finds Bahar, Dara and
                // Elham but not Ali.
                if (!q.empty() && party.name.find(q) == std::string::npos)
                    continue;
                // A balance of 0 is left out here and under creditor, so Cyrus appears in neither
                // list.
                if (balance == u"debtor" && party.balance <= 0)
                    continue;
                if (balance == u"creditor" && party.balance >= 0)
                    continue;
                matching.push_back(party);
            }
        }
        Json data = Json::array();
        // Page 2 starts at index 2. A page past the end gives an empty list and no error.
        for (size_t i = size_t(page - 1) * 2; i < matching.size() && i < size_t(page) * 2; ++i)
            data.push_back(toJson(matching[i]));
        // Adding one before halving rounds up: five parties make three pages. An empty list would
        // give 0, so the result is raised to 1.
        const int lastPage = std::max<int>(1, int((matching.size() + 1) / 2));
        return TestResponse(
            200, Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", lastPage}}}}
                     .dump());
    }

    std::unique_ptr<PartyPickerController> picker;

    void open(bool suppliers = false)
    {
        // A second call replaces the picker of the first, which lets one test try both values of
        // `suppliers`.
        picker = std::make_unique<PartyPickerController>(container->read(partyPageSourceProvider),
                                                         clock, 400ms, suppliers);
        picker->open();
        settle();
    }
    void settle()
    {
        // Both flags count, since a first page and a further page are tracked separately. An
        // ASSERT in a helper ends only the helper, so the test goes on after a timeout and its own
        // checks run too.
        ASSERT_TRUE(testing::driveUntil(
            [&] { return !picker->state().loading && !picker->state().loadingMore; }));
    }
    std::vector<qint64> ids() const
    {
        std::vector<qint64> shown;
        for (const Party& party : picker->state().items)
            shown.push_back(party.id);
        return shown;
    }
    // The queries of the party list requests, in order.
    std::vector<std::string> listQueries()
    {
        std::vector<std::string> queries;
        for (const TestRequest& request : server.requests())
            if (request.path == "/api/parties")
                queries.push_back(request.rawQuery);
        return queries;
    }
    void serveFive()
    {
        // Parties 1 and 4 owe money, 2 and 5 are owed money and 3 is settled. The expected ids in
        // the tests rest on these signs and on this order.
        std::lock_guard lock(mutex);
        parties = {{1, "customer", "Ali", true, 500},
                   {2, "supplier", "Bahar", true, -300},
                   {3, "both", "Cyrus", true, 0},
                   {4, "customer", "Dara", true, 900},
                   {5, "supplier", "Elham", true, -20}};
    }

    // For the paging cases all pickers share.
    static constexpr const char* kListRequest = "GET /api/parties";
    void servePages() { serveFive(); }
    void openPicker() { open(); }
    // Does what open() does without settling, so it returns without waiting for the first load.
    void startHeld()
    {
        picker = std::make_unique<PartyPickerController>(container->read(partyPageSourceProvider),
                                                         clock, 400ms, false);
        picker->open();
    }
    void dropPicker() { picker.reset(); }
};

// The shared cases are compiled against this fixture and reach it through its member names, so
// those cannot be renamed here alone.
INSTANTIATE_TYPED_TEST_SUITE_P(Parties, PickerPaging, PartyPickerControllerTest);

TEST_F(PartyPickerControllerTest, WithoutRecentPartiesOpensOnAllWithoutTheRecentChip)
{
    serveFive();
    open();
    // The picker asks for the recent list first and turns to all parties only when that comes back
    // empty, which costs two requests.
    EXPECT_EQ(listQueries(), (std::vector<std::string>{"page=1&recent=1", "page=1"}));
    EXPECT_EQ(picker->state().scope, PartyScope::all);
    EXPECT_FALSE(picker->state().hasRecent);
    EXPECT_EQ(ids(), (std::vector<qint64>{1, 2}));
    EXPECT_TRUE(picker->state().hasMore);
}

TEST_F(PartyPickerControllerTest, RecentPartiesOpenOnRecentUntilTheUserSearches)
{
    serveFive();
    recent = {{4, "customer", "Dara", true, 900}};
    open();
    EXPECT_EQ(picker->state().scope, PartyScope::recent);
    EXPECT_TRUE(picker->state().hasRecent);
    EXPECT_EQ(ids(), (std::vector<qint64>{4}));

    // Two keystrokes inside the pause cost one load, under the scope of all parties.
    picker->setSearchText(QStringLiteral("A"));
    clock.advance(300ms);
    picker->setSearchText(QStringLiteral(" Al "));
    // The second text starts the pause anew. By now 699 ms have passed since the first text but
    // only 399 since the second, so the opening request is still the only one. The next
    // millisecond completes the 400 and sends the search, trimmed from " Al " to "Al".
    clock.advance(399ms);
    EXPECT_EQ(listQueries().size(), 1u);
    clock.advance(1ms);
    settle();
    EXPECT_EQ(listQueries().back(), "q=Al&page=1");
    EXPECT_EQ(picker->state().scope, PartyScope::all);
    EXPECT_EQ(picker->state().query, QStringLiteral("Al"));
    EXPECT_EQ(ids(), (std::vector<qint64>{1}));

    // Clearing the search lists all parties again; it does not go back to the recent ones.
    picker->setSearchText(QString());
    clock.advance(400ms);
    settle();
    EXPECT_EQ(listQueries().back(), "page=1");
    EXPECT_EQ(picker->state().scope, PartyScope::all);
    EXPECT_EQ(ids(), (std::vector<qint64>{1, 2}));
}

TEST_F(PartyPickerControllerTest, EachScopeAsksForItsBalanceAndOnlyAChangeReloads)
{
    serveFive();
    recent = {{3, "both", "Cyrus", true, 0}};
    open();
    struct Case
    {
        PartyScope scope;
        std::string query;
        std::vector<qint64> ids;
    };
    // The order matters: the picker opens on the recent list, and each scope differs from the one
    // before it, so the first choice in each round is a real change. The ids are those of the
    // first page only.
    const Case cases[] = {
        {PartyScope::debtor, "balance=debtor&page=1", {1, 4}},
        {PartyScope::creditor, "balance=creditor&page=1", {2, 5}},
        {PartyScope::all, "page=1", {1, 2}},
        {PartyScope::recent, "page=1&recent=1", {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(partyScopeName(c.scope).toStdString());
        picker->chooseScope(c.scope);
        settle();
        EXPECT_EQ(listQueries().back(), c.query);
        EXPECT_EQ(ids(), c.ids);
        // Choosing the scope that is already shown must not send a request, so the count has to
        // stay the same.
        const size_t asked = listQueries().size();
        picker->chooseScope(c.scope);
        settle();
        EXPECT_EQ(listQueries().size(), asked);
    }
}

TEST_F(PartyPickerControllerTest, OnlyActivePartiesOfTheWantedKindAreListed)
{
    {
        std::lock_guard lock(mutex);
        // The server filters neither by type nor by activity, so what is missing from the result
        // was left out by the picker. Parties 4 and 5 are inactive.
        parties = {{1, "customer", "Ali"},
                   {2, "supplier", "Bahar"},
                   {3, "both", "Cyrus"},
                   {4, "supplier", "Dara", false},
                   {5, "customer", "Elham", false},
                   {6, "unknown", "Farid"}};
    }
    struct Case
    {
        bool suppliers;
        std::vector<qint64> ids;
    };
    // Without `suppliers` the picker shows active parties of any type, the supplier and the
    // unknown one included. With it, just suppliers and those that are both remain.
    for (const Case& c : {Case{false, {1, 2, 3, 6}}, Case{true, {2, 3}}}) {
        SCOPED_TRACE(c.suppliers);
        open(c.suppliers);
        // Filtering can leave a page short or empty, as with parties 5 and 6 for suppliers, so the
        // test follows hasMore and not the number of rows.
        while (picker->state().hasMore) {
            picker->loadMore();
            settle();
        }
        EXPECT_EQ(ids(), c.ids);
    }
}

TEST_F(PartyPickerControllerTest, ASearchDuringAFurtherPageShowsOnlyTheSearch)
{
    serveFive();
    open();
    // Holds back requests for a second page, so the further page stays open while the search,
    // which asks for page 1, gets its answer.
    gate->holds = [](const HttpRequest& request) {
        return std::find(request.query.begin(), request.query.end(),
                         std::pair(QStringLiteral("page"), QStringLiteral("2"))) !=
               request.query.end();
    };
    picker->loadMore();
    awaitHeld(1);
    EXPECT_TRUE(picker->state().loadingMore);
    picker->setSearchText(QStringLiteral("a"));
    clock.advance(400ms);
    // Waits for the search alone; that loadingMore has been cleared is checked separately on the
    // next line.
    ASSERT_TRUE(testing::driveUntil([&] { return !picker->state().loading; }));
    EXPECT_FALSE(picker->state().loadingMore);
    gate->openAll();
    // The search has a second page too, and the old rule would hold that request as well.
    gate->holds = [](const HttpRequest&) { return false; };
    settle();
    // "Bahar", "Dara" and "Elham" have an "a"; the held page of all parties is dropped.
    EXPECT_EQ(ids(), (std::vector<qint64>{2, 4}));
    picker->loadMore();
    settle();
    EXPECT_EQ(ids(), (std::vector<qint64>{2, 4, 5}));
    EXPECT_FALSE(picker->state().hasMore);
}

} // namespace
} // namespace orvane
