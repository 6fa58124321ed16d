/*
 * Drives the paged invoice lists through the client and a test server, and holds answers back so
 * that a test decides when, and in what order, they land. A controller call sends a request, which
 * is counted on its way out; the server handler builds a page from the fixture's settings, and the
 * answer is then parked in the interceptor. The test waits until the answer is held, releases it
 * by index, and reads the list state from the container. Page settings are shared with the server
 * handler under a mutex and have to be set before the request they should affect. A test that
 * replaces the container adds the interceptor again before it opens a list.
 */
#include "api/json_read.h"
#include "api/paged_list_controller.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoice_list_state.h"
#include "invoicing/invoicing_providers.h"
#include "support/general_client_fixture.h"

#include <QUrlQuery>

#include <algorithm>
#include <coroutine>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
namespace {

using testing::TestRequest;
using testing::TestResponse;

// The text expected when the first page's answer can't be read and so brings no message of its
// own.
const QString kListGenericText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");

// Keeps every answer of the client (success or failure) until the test lets it through, in
// whatever order the test chooses.
class HeldAnswers final : public Interceptor
{
public:
    // One parked answer: a copy of the request's query, to find it by, and the coroutine to resume
    // when the test lets it through.
    struct Held
    {
        QueryParameters query;
        std::coroutine_handle<> waiter;
    };

    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override
    {
        // Counts at the request stage, so a test can see that a call sent something without
        // waiting for the server. An answer shows up in count() later, once it has come back.
        ++m_requested;
        co_return request;
    }

    // The awaiter holds only pointers: g++ 12 mishandles awaiter temporaries that own memory.
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override
    {
        // The copy lives in the coroutine frame, so the pointer handed to Hold stays valid while
        // the coroutine is suspended.
        const QueryParameters query = response.request.query;
        co_await Hold{this, &query};
        co_return response;
    }

    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        // Failures are parked in the same queue as successes, so a test releases a 422 just as it
        // releases a page. The failure goes on unchanged afterwards.
        const QueryParameters query = failure.request().query;
        co_await Hold{this, &query};
        co_return failure;
    }

    int count() const { return static_cast<int>(m_held.size()); }
    // Requests that passed the chain on their way out; counted before they leave.
    int requested() const { return m_requested; }

    // The held answer to the request whose query has this page (and, when given, search text).
    int indexOf(int page, const QString& q = {}) const
    {
        // Gives the first match in order of arrival, and an empty q matches whatever the search
        // text is. The index holds until the next release, which shifts the later entries down.
        // The -1 for no match is caught by the range check in release().
        for (int i = 0; i < count(); ++i) {
            if (queryValue(i, "page") == QString::number(page) &&
                (q.isEmpty() || queryValue(i, "q") == q))
                return i;
        }
        return -1;
    }

    QString queryValue(int index, const char* name) const
    {
        // A key that is missing gives a null string, which compares equal to an empty one. The
        // index is not checked here, so the answer has to be held already.
        for (const auto& [key, value] : m_held[size_t(index)].query) {
            if (key == QLatin1String(name))
                return value;
        }
        return {};
    }

    void release(int index)
    {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, count());
        // The handle is taken out and the entry erased before resuming, because the resumed code
        // may park further answers in m_held. Erasing afterwards would work on a list that may
        // have changed.
        const std::coroutine_handle<> waiter = m_held[size_t(index)].waiter;
        m_held.erase(m_held.begin() + index);
        waiter.resume();
        // The controller takes the answer on a later turn.
        testing::processEvents();
    }

    void releaseAll()
    {
        // Counts again after each release, so answers that arrive while others are let through are
        // released too, oldest first.
        while (count() > 0)
            release(0);
    }

private:
    // Parks the awaiting coroutine in its owner's list. It suspends every time, and release() is
    // what resumes it.
    struct Hold
    {
        HeldAnswers* owner;
        const QueryParameters* query;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            // Copies the query into the entry, so the entry doesn't depend on the coroutine's own
            // copy once it has been handed out.
            owner->m_held.push_back({*query, waiter});
        }
        void await_resume() const noexcept {}
    };

    std::vector<Held> m_held;
    int m_requested = 0;
};

// A list invoice whose note says which load produced it.
Json listInvoiceJson(int id, const QString& tag)
{
    // The fixed fields are the ones the heading test checks later: party 7, total 100 and status
    // issued. Only the id and the note differ between invoices.
    Json invoice = Json::parse(R"({"type":"sales","party_id":7,"date":"2025-03-21",)"
                               R"("status":"issued","currency":"IRR","subtotal":100,)"
                               R"("discount_total":0,"tax_total":0,"total":100})");
    invoice["id"] = id;
    invoice["note"] = tag.toStdString();
    return invoice;
}

// Which request of the list this is: its page and, so tests can tell loads apart, its filters.
struct ListRequestKey
{
    int page = 0;
    std::string q;
};

// Connects the server handler, the interceptor and the container's client. Helpers that read the
// list go through the current container, so they keep working after a test has replaced it.
class InvoiceListControllerTest : public testing::GeneralClientFixture
{
protected:
    InvoiceListControllerTest()
    {
        server.setHandler([this](const TestRequest& request) { return answer(request); });
        general().addInterceptor(held);
    }

    ~InvoiceListControllerTest() override
    {
        // Nothing stays suspended past the test.
        held->releaseAll();
        server.stop();
    }

    // Each page holds two invoices, ids page*100+1 and +2, tagged with the search text.
    TestResponse answer(const TestRequest& request)
    {
        // A page that is missing or not a number becomes 0. The search text is fully decoded, so
        // the note of an invoice can be compared with the text given to search().
        const QUrlQuery query(QString::fromStdString(request.rawQuery));
        const int page = query.queryItemValue(QStringLiteral("page")).toInt();
        const QString q = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        // Held for the rest of the handler, so one answer is built from a single consistent set of
        // page settings.
        std::lock_guard lock(m_mutex);
        if (m_failingPages.contains(page))
            return TestResponse(422, R"({"message":"فهرست فاکتورها در دسترس نیست."})");
        // There is no meta object, so the answer is a success by its status but can't be read as a
        // page. The refusal above is tested first: a page in both sets answers 422.
        if (m_malformedPages.contains(page))
            return TestResponse(200, R"({"data":[]})");
        Json body = Json::object();
        // Page 1 gives 101 and 102, page 2 gives 201 and 202, so an id alone tells which page it
        // came from.
        body["data"] =
            Json::array({listInvoiceJson(page * 100 + 1, q), listInvoiceJson(page * 100 + 2, q)});
        if (m_withDetails)
            for (Json& invoice : body["data"])
                addDetails(invoice);
        // An invoice created since the page before pushed that page's last one onto this page.
        if (m_shiftedPages.contains(page))
            body["data"].insert(body["data"].begin(), listInvoiceJson((page - 1) * 100 + 2, q));
        // The list takes its hasMore from these two numbers: with a last page of 3, page 1 has
        // more and page 3 has none.
        body["meta"] = {{"current_page", page}, {"last_page", m_lastPage}};
        return TestResponse(200, body.dump());
    }

    void setLastPage(int lastPage)
    {
        std::lock_guard lock(m_mutex);
        m_lastPage = lastPage;
    }
    // Passing false lifts the refusal again, and does nothing for a page that wasn't refused.
    // Malformed and shifted pages have no such undo, so tests that mix them put the malformed case
    // last.
    void failPage(int page, bool fail = true)
    {
        std::lock_guard lock(m_mutex);
        if (fail)
            m_failingPages.insert(page);
        else
            m_failingPages.erase(page);
    }
    void shiftPage(int page)
    {
        std::lock_guard lock(m_mutex);
        m_shiftedPages.insert(page);
    }
    // The pages' invoices come with their lines, payments, files and returns, as a real
    // server sends them.
    void sendDetails()
    {
        std::lock_guard lock(m_mutex);
        m_withDetails = true;
    }
    // Gives the invoice one entry of each kind of detail, so a list that kept them would show up
    // as a non-empty collection.
    static void addDetails(Json& invoice)
    {
        invoice["lines"] =
            Json::parse(R"([{"id":1,"description":"چای","quantity":2,"unit_price":50,"discount":0,)"
                        R"("tax":0,"line_total":100}])");
        invoice["payments"] = Json::parse(
            R"([{"id":6,"kind":"cash","amount":40,"date":"2025-03-21","treasury_account":"صندوق"}])");
        invoice["attachments"] =
            Json::parse(R"([{"id":8,"name":"scan.png","mime_type":"image/png","size":20}])");
        invoice["returns"] = Json::parse(
            R"([{"id":9,"number":"R-1","status":"draft","date":"2025-03-25","total":10}])");
    }
    void malformPage(int page)
    {
        std::lock_guard lock(m_mutex);
        m_malformedPages.insert(page);
    }

    // Looks the controller up on each call. After an invalidation or a new container it therefore
    // gives the new controller, where a stored reference would still name the old one.
    InvoiceListController& sales()
    {
        return container->read(invoiceListControllerProvider.notifier());
    }
    // The first read also creates the controller and starts its first load. The result is a copy,
    // so pointers into it need a named variable that outlives them.
    InvoiceListState salesState() { return container->read(invoiceListControllerProvider); }

    // Runs the event loop until at least this many answers are parked. A failed assertion leaves
    // only this helper and not the test that called it.
    void awaitHeld(int count)
    {
        ASSERT_TRUE(testing::driveUntil([&] { return held->count() >= count; }))
            << "held " << held->count() << " of " << count;
    }

    // Opens the sales list and lets its first page through.
    void openSalesList()
    {
        // Reading is what opens the list. Nothing else may be held at this point, because the
        // release below takes index 0.
        salesState();
        awaitHeld(1);
        held->release(0);
        ASSERT_TRUE(std::holds_alternative<InvoiceListLoaded>(salesState()));
    }

    // Empty for a list that is loading or failed as well as for one without invoices, so tests
    // that care about the difference check the state itself.
    std::vector<qint64> shownIds()
    {
        std::vector<qint64> ids;
        const InvoiceListState state = salesState();
        if (const auto* loaded = std::get_if<InvoiceListLoaded>(&state)) {
            for (const Invoice& invoice : loaded->invoices)
                ids.push_back(invoice.id);
        }
        return ids;
    }

    // The raw queries in the server's order, from the start of the test. Replacing the container
    // doesn't clear them.
    std::vector<std::string> sentQueries() const
    {
        std::vector<std::string> queries;
        for (const TestRequest& request : server.requests())
            queries.push_back(request.rawQuery);
        return queries;
    }

    std::shared_ptr<HeldAnswers> held = std::make_shared<HeldAnswers>();

private:
    // Guards the settings below, which the test writes and the server handler reads.
    std::mutex m_mutex;
    int m_lastPage = 1;
    std::set<int> m_failingPages;
    std::set<int> m_malformedPages;
    std::set<int> m_shiftedPages;
    bool m_withDetails = false;
};

// One list under test: the name used in the test's title, how to read its state, and the type its
// requests must carry.
struct ListKind
{
    const char* name;
    std::function<InvoiceListState(ProviderContainer&)> read;
    const char* type;
};

class InvoiceListKindTest : public InvoiceListControllerTest,
                            public ::testing::WithParamInterface<ListKind>
{
};

TEST_P(InvoiceListKindTest, OpeningAListLoadsItsFirstPage)
{
    setLastPage(3);
    // The state is Loading straight after the first read, before an answer has come, and the read
    // itself has sent the request.
    const InvoiceListState initial = GetParam().read(*container);
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(initial));
    awaitHeld(1);
    EXPECT_EQ(held->queryValue(0, "type"), QLatin1String(GetParam().type));
    held->release(0);

    const InvoiceListState loaded = GetParam().read(*container);
    ASSERT_TRUE(std::holds_alternative<InvoiceListLoaded>(loaded));
    const auto& list = std::get<InvoiceListLoaded>(loaded);
    ASSERT_EQ(list.invoices.size(), 2u);
    EXPECT_EQ(list.invoices[0].id, 101);
    // Page 1 of 3, so there is more to load.
    EXPECT_TRUE(list.hasMore);
    EXPECT_FALSE(list.loadMoreFailed);
    EXPECT_EQ(sentQueries(),
              (std::vector<std::string>{std::string("type=") + GetParam().type + "&page=1"}));
}

// The same test runs against four providers, which differ in the type they send. The name becomes
// part of the test's title, where googletest doesn't accept spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Lists, InvoiceListKindTest,
    ::testing::Values(
        ListKind{"Sales",
                 [](ProviderContainer& c) { return c.read(invoiceListControllerProvider); },
                 "sales"},
        ListKind{"SalesReturns",
                 [](ProviderContainer& c) { return c.read(salesReturnListControllerProvider); },
                 "sales_return"},
        ListKind{"PurchaseReturns",
                 [](ProviderContainer& c) { return c.read(purchaseReturnListControllerProvider); },
                 "purchase_return"},
        ListKind{"Purchases",
                 [](ProviderContainer& c) { return c.read(purchaseListControllerProvider); },
                 "purchase"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows show an invoice's heading only: a long list keeps no lines, payments, files or
// returns for thousands of invoices, from the first page or a further one.
TEST_F(InvoiceListControllerTest, AListKeepsItsInvoicesHeadingsWithoutTheirDetails)
{
    // Two pages, so both the first load and the appending of a further page are checked for
    // details left behind.
    setLastPage(2);
    sendDetails();
    openSalesList();
    sales().loadMore();
    awaitHeld(1);
    held->release(0);
    EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102, 201, 202}));

    const InvoiceListState state = salesState();
    const auto& list = std::get<InvoiceListLoaded>(state);
    for (const Invoice& invoice : list.invoices) {
        SCOPED_TRACE(invoice.id);
        EXPECT_TRUE(invoice.lines.empty());
        EXPECT_TRUE(invoice.payments.empty());
        EXPECT_TRUE(invoice.attachments.empty());
        EXPECT_TRUE(invoice.returns.empty());
        // The heading itself has to survive the stripping of the details.
        EXPECT_EQ(invoice.partyId, 7);
        EXPECT_EQ(invoice.total, 100);
        EXPECT_EQ(invoice.status, InvoiceStatus::issued);
    }
}

// Two searches are sent back to back and answered in both orders. The tag in the note shows whose
// answer ended up on screen: it must be beta each time.
TEST_F(InvoiceListControllerTest, TheLatestOfTwoQuickLoadsWinsWhicheverAnswersFirst)
{
    for (const bool olderAnswersLast : {true, false}) {
        SCOPED_TRACE(olderAnswersLast ? "older answers last" : "older answers first");
        container = makeContainer();
        general().addInterceptor(held);
        openSalesList();

        sales().search(QStringLiteral("alpha"));
        sales().search(QStringLiteral("beta"));
        // The second search doesn't stop the first one's request, so both answers arrive and the
        // controller has to ignore the outdated one.
        awaitHeld(2);
        const int older = held->indexOf(1, QStringLiteral("alpha"));
        const int newer = held->indexOf(1, QStringLiteral("beta"));
        ASSERT_GE(older, 0);
        ASSERT_GE(newer, 0);
        if (olderAnswersLast) {
            held->release(newer);
            // Looked up again, because releasing the newer answer may have shifted this one's
            // index.
            held->release(held->indexOf(1, QStringLiteral("alpha")));
        } else {
            held->release(older);
            // The outdated answer must not end the loading state, or alpha's rows would show until
            // beta's arrive.
            EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(salesState()));
            held->release(held->indexOf(1, QStringLiteral("beta")));
        }
        const InvoiceListState state = salesState();
        const auto* loaded = std::get_if<InvoiceListLoaded>(&state);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->invoices.front().note, QStringLiteral("beta"));
        EXPECT_EQ(sales().query(), QStringLiteral("beta"));
    }
}

TEST_F(InvoiceListControllerTest, PagesAppendAndOnlyOneNextPageIsOnItsWay)
{
    setLastPage(3);
    openSalesList();

    const int before = held->requested();
    // The first call sends page 2 at once. The second call comes while that page is still on its
    // way and must send nothing, or the same page would be asked for twice.
    sales().loadMore();
    EXPECT_EQ(held->requested(), before + 1); // on its way before loadMore returns
    sales().loadMore();
    testing::processEvents();
    EXPECT_EQ(held->requested(), before + 1);
    awaitHeld(1);
    held->release(0);
    EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102, 201, 202}));
    EXPECT_EQ(sales().page(), 2);

    sales().loadMore();
    awaitHeld(1);
    held->release(0);
    EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102, 201, 202, 301, 302}));
    // Page 3 of 3 has arrived, so the list knows that it is complete.
    EXPECT_FALSE(std::get<InvoiceListLoaded>(salesState()).hasMore);

    // No further page: nothing is asked.
    const int atTheEnd = held->requested();
    // Without a further page even a retry, the call with true, sends nothing.
    sales().loadMore();
    sales().loadMore(true);
    testing::processEvents();
    EXPECT_EQ(held->requested(), atTheEnd);
    EXPECT_EQ(sentQueries(), (std::vector<std::string>{"type=sales&page=1", "type=sales&page=2",
                                                       "type=sales&page=3"}));
}

TEST_F(InvoiceListControllerTest, AnInvoiceThatComesAgainOnTheNextPageIsShownOnce)
{
    setLastPage(3);
    // Page 2 now answers 102, 201, 202, and 102 is already shown from page 1.
    shiftPage(2);
    openSalesList();

    sales().loadMore();
    awaitHeld(1);
    held->release(0);
    EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102, 201, 202}));
    sales().loadMore();
    awaitHeld(1);
    held->release(0);
    // Dropping the repeated row doesn't disturb the paging: the next request is for page 3,
    // whatever the number of rows shown.
    EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102, 201, 202, 301, 302}));
}

// Every paged list appends its further pages this way: a record already shown, or repeated
// within the page, is kept once, where it was first.
TEST(AppendUnseenTest, KeepsEachRecordOnceWhereItFirstCame)
{
    // The letter tells copies with the same id apart. Equality compares it too, so a case fails if
    // a later copy replaces the one that came first.
    struct Row
    {
        qint64 id;
        char from;
        bool operator==(const Row&) const = default;
    };
    struct Case
    {
        const char* what;
        std::vector<Row> shown;
        std::vector<Row> page;
        std::vector<Row> expected;
    };
    // For a record twice in the page, 1a is shown and the page brings 2b, 3b, 2c. 2b is added, and
    // 2c is dropped because id 2 is in the list by then, so rows added from the page count as seen
    // too.
    const Case cases[] = {
        {"a new page",
         {{1, 'a'}, {2, 'a'}},
         {{3, 'b'}, {4, 'b'}},
         {{1, 'a'}, {2, 'a'}, {3, 'b'}, {4, 'b'}}},
        {"a record pushed on from the last page",
         {{1, 'a'}, {2, 'a'}},
         {{2, 'b'}, {3, 'b'}},
         {{1, 'a'}, {2, 'a'}, {3, 'b'}}},
        {"a record twice in the page",
         {{1, 'a'}},
         {{2, 'b'}, {3, 'b'}, {2, 'c'}},
         {{1, 'a'}, {2, 'b'}, {3, 'b'}}},
        {"nothing new", {{1, 'a'}, {2, 'a'}}, {{2, 'b'}, {1, 'b'}}, {{1, 'a'}, {2, 'a'}}},
        {"nothing shown yet", {}, {{5, 'b'}, {5, 'c'}}, {{5, 'b'}}},
        {"an empty page", {{1, 'a'}}, {}, {{1, 'a'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> list = c.shown;
        // Changes the list in place, so each case works on a copy of its starting rows.
        appendUnseen(list, c.page);
        EXPECT_EQ(list, c.expected);
    }
}

TEST_F(InvoiceListControllerTest, AFailedNextPageKeepsTheListAndWaitsForARetry)
{
    setLastPage(3);
    failPage(2);
    openSalesList();

    sales().loadMore();
    awaitHeld(1);
    held->release(0);
    // A failed further page doesn't turn the list into an error: the rows stay, hasMore stays true
    // and loadMoreFailed marks the failure.
    const InvoiceListState afterFailure = salesState();
    const auto* failed = std::get_if<InvoiceListLoaded>(&afterFailure);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->hasMore);
    EXPECT_TRUE(failed->loadMoreFailed);
    EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102}));

    // Scrolling alone does not try again.
    const int sentBefore = held->requested();
    // After a failure a plain loadMore() is ignored. Without that, each scroll to the end would
    // send the failing request again.
    sales().loadMore();
    testing::processEvents();
    EXPECT_EQ(held->requested(), sentBefore);

    failPage(2, false);
    // The argument marks a deliberate retry, which gets past the failure mark. The page number
    // hadn't moved on, so page 2 is asked for again.
    sales().loadMore(true);
    awaitHeld(1);
    held->release(0);
    EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102, 201, 202}));
    EXPECT_FALSE(std::get<InvoiceListLoaded>(salesState()).loadMoreFailed);
    EXPECT_EQ(sales().page(), 2);
}

// An action that changes or removes a record while a further page is on its way: the page lands
// on the list as it is then, not as it was when the page was asked for.
TEST_F(InvoiceListControllerTest, AChangeMadeWhileAFurtherPageLoadsSurvivesIt)
{
    // Builds a change that replaces one invoice's note and passes both paging flags on as they
    // were. The id has to be in the list, since the search result is used without a check.
    const auto withNote = [](qint64 id, const char* note) {
        return [id, note](const InvoiceListLoaded& list) {
            Invoice invoice = *std::find_if(list.invoices.begin(), list.invoices.end(),
                                            [&id = id](const Invoice& i) { return i.id == id; });
            invoice.note = QString::fromUtf8(note);
            return InvoiceListLoaded{list.invoices.updated(invoice), list.hasMore,
                                     list.loadMoreFailed};
        };
    };
    // The steps run in order on one list, so the ids and notes expected in a step include what the
    // earlier steps left behind.
    struct Step
    {
        const char* what;
        bool retry;
        bool pageFails;
        std::function<InvoiceListLoaded(const InvoiceListLoaded&)> change;
        std::vector<qint64> ids;
        bool loadMoreFailed;
        std::map<qint64, QString> notes;
    };
    const Step steps[] = {
        {"a record removed while page 2 loads",
         false,
         false,
         [](const InvoiceListLoaded& list) {
             // 101 goes while page 2 is on its way, which leaves 102. The page then adds 201 and
             // 202. Appending to a list remembered from the time of the request would bring 101
             // back.
             return InvoiceListLoaded{list.invoices.removed(qint64(101)), list.hasMore,
                                      list.loadMoreFailed};
         },
         {102, 201, 202},
         false,
         {}},
        {"a record changed while page 3 loads and fails",
         false,
         true,
         withNote(102, "changed"),
         {102, 201, 202},
         true,
         {{102, QStringLiteral("changed")}}},
        {"a record changed while page 3 is tried again",
         true,
         false,
         withNote(201, "again"),
         {102, 201, 202, 301, 302},
         false,
         {{102, QStringLiteral("changed")}, {201, QStringLiteral("again")}}},
    };
    setLastPage(3);
    openSalesList();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Set before the request goes out, because the server decides on its answer when the
        // request reaches it.
        failPage(3, step.pageFails);
        sales().loadMore(step.retry);
        awaitHeld(1);
        // The order is the point here: the answer is already held, so the change falls between the
        // request and the arrival of its page.
        sales().setState(step.change(std::get<InvoiceListLoaded>(salesState())));
        held->release(0);
        EXPECT_EQ(shownIds(), step.ids);
        const auto list = std::get<InvoiceListLoaded>(salesState());
        EXPECT_EQ(list.loadMoreFailed, step.loadMoreFailed);
        for (const auto& [id, note] : step.notes) {
            // The id is captured through an initializer because it is a structured binding, which
            // C++17 lambdas can't capture by name.
            const auto shown = std::find_if(list.invoices.begin(), list.invoices.end(),
                                            [&id = id](const Invoice& i) { return i.id == id; });
            ASSERT_NE(shown, list.invoices.end());
            EXPECT_EQ(shown->note.value_or(QString()), note) << id;
        }
    }
}

TEST_F(InvoiceListControllerTest, ARefreshStaysOnScreenAndStartsAgainFromPageOne)
{
    setLastPage(3);
    openSalesList();
    sales().loadMore();
    awaitHeld(1);
    held->release(0);
    ASSERT_EQ(sales().page(), 2);

    std::vector<InvoiceListState> seen;
    // Records the changes from here on, so a Loading state that came and went during the refresh
    // would be seen.
    const Subscription watching =
        container->listen(invoiceListControllerProvider,
                          [&](const auto&, const InvoiceListState& next) { seen.push_back(next); });
    sales().refresh();
    awaitHeld(1);
    // The refresh is under way and its answer is held, yet nothing has been announced: the old
    // rows stay on screen.
    EXPECT_TRUE(seen.empty());
    held->release(0);

    EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102}));
    EXPECT_EQ(sales().page(), 1);
    // One change in all, from the old rows straight to the new ones. The rows of page 2 are gone
    // and paging starts again at 1.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoaded>(seen.front()));
}

TEST_F(InvoiceListControllerTest, AFailedRefreshChangesNothing)
{
    // The refused case runs first because its effect can be undone for the next round, while a
    // malformed page stays malformed.
    for (const bool malformed : {false, true}) {
        container = makeContainer();
        general().addInterceptor(held);
        openSalesList();
        const InvoiceListState before = salesState();
        if (malformed)
            malformPage(1);
        else
            failPage(1);
        sales().refresh();
        awaitHeld(1);
        held->release(0);
        // Compares the whole state, so neither the rows nor the paging flags may change when the
        // new answer is refused or unreadable.
        EXPECT_EQ(salesState(), before) << (malformed ? "malformed" : "refused");
        // The next round opens a list of its own and needs a good first page for that.
        failPage(1, false);
    }
}

TEST_F(InvoiceListControllerTest, ARefreshOfAFailedListLoadsThroughLoading)
{
    failPage(1);
    salesState();
    awaitHeld(1);
    held->release(0);
    // The error carries the message from the server's 422 answer.
    EXPECT_EQ(salesState(),
              InvoiceListState(InvoiceListError{QStringLiteral("فهرست فاکتورها در دسترس نیست.")}));

    failPage(1, false);
    sales().refresh();
    // A failed list has no rows to keep on screen, so here the refresh goes through Loading,
    // unlike the refresh of a loaded list.
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(salesState()));
    awaitHeld(1);
    held->release(0);
    EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102}));
}

// A next page asked for before a reload is dropped, whichever answer comes first.
TEST_F(InvoiceListControllerTest, AReloadDropsTheNextPageOnItsWay)
{
    for (const bool nextPageFirst : {true, false}) {
        SCOPED_TRACE(nextPageFirst ? "next page answers first" : "reload answers first");
        container = makeContainer();
        general().addInterceptor(held);
        setLastPage(3);
        openSalesList();

        sales().loadMore();
        awaitHeld(1);
        sales().refresh();
        awaitHeld(2);
        // Found by its page number, since the two answers may arrive in either order.
        const int pageTwo = held->indexOf(2);
        ASSERT_GE(pageTwo, 0);
        if (nextPageFirst) {
            held->release(pageTwo);
            // Page 2 would fit the rows on screen, but it was asked for before the reload and must
            // not be added.
            EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102}));
            held->release(held->indexOf(1));
        } else {
            held->release(held->indexOf(1));
            held->release(held->indexOf(2));
        }
        // Both orders end the same: the reloaded first page alone, with the page number back at 1.
        EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102}));
        EXPECT_EQ(sales().page(), 1);
        // The dropped page does not block the next one.
        sales().loadMore();
        awaitHeld(1);
        held->release(0);
        EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102, 201, 202}));
    }
}

TEST_F(InvoiceListControllerTest, FiltersReloadOnlyWhenTheyShould)
{
    using Step = std::function<void(InvoiceListController&)>;
    // The calls follow two rules. Search and overdue reload only if the value changes, with blanks
    // around a search removed first: " abc\t" equals "abc", and blanks alone mean no query. Status
    // and date range reload on each call, even with the same value.
    const struct
    {
        const char* name;
        Step before; // sets a starting filter, its reload let through
        Step step;
        bool reloads;
    } cases[] = {
        {"search of blanks without a query",
         {},
         [](auto& c) { c.search(QStringLiteral("  ")); },
         false},
        {"search differing only by blanks", [](auto& c) { c.search(QStringLiteral("abc")); },
         [](auto& c) { c.search(QStringLiteral(" abc\t")); }, false},
        {"search of blanks clears a query", [](auto& c) { c.search(QStringLiteral("abc")); },
         [](auto& c) { c.search(QStringLiteral(" ")); }, true},
        {"overdue when already overdue", [](auto& c) { c.filterOverdue(true); },
         [](auto& c) { c.filterOverdue(true); }, false},
        {"overdue off when off", {}, [](auto& c) { c.filterOverdue(false); }, false},
        {"the same status again", [](auto& c) { c.filterByStatus(InvoiceStatus::paid); },
         [](auto& c) { c.filterByStatus(InvoiceStatus::paid); }, true},
        {"no status when there is none", {}, [](auto& c) { c.filterByStatus(std::nullopt); }, true},
        {"the same empty date range",
         {},
         [](auto& c) { c.filterDateRange(std::nullopt, std::nullopt); },
         true},
    };
    for (const auto& c : cases) {
        container = makeContainer();
        general().addInterceptor(held);
        openSalesList();
        // An empty function means the case starts without a filter.
        if (c.before) {
            c.before(sales());
            awaitHeld(1);
            held->release(0);
        }
        // Counted after the starting filter has loaded, so the difference comes from the step
        // alone.
        const int sent = held->requested();
        c.step(sales());
        // Gives a request sent on a later turn the chance to go out, so the cases that expect none
        // don't pass too early.
        testing::processEvents();
        EXPECT_EQ(held->requested(), sent + (c.reloads ? 1 : 0)) << c.name;
        if (c.reloads) {
            EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(salesState())) << c.name;
            awaitHeld(1);
            held->releaseAll();
        } else {
            EXPECT_TRUE(std::holds_alternative<InvoiceListLoaded>(salesState())) << c.name;
        }
    }
}

TEST_F(InvoiceListControllerTest, EveryReloadSendsAllFiltersThatAreSet)
{
    // Listening is enough to open the list: its first request goes out without a separate read.
    const Subscription watching =
        container->listen(purchaseListControllerProvider, [](auto&&...) {});
    awaitHeld(1);
    held->release(0);
    auto& purchases = container->read(purchaseListControllerProvider.notifier());
    // One change at a time, so the last request is the last change's.
    const auto settle = [&](QCoro::Task<>) {
        awaitHeld(1);
        held->releaseAll();
    };

    settle(purchases.filterByStatus(InvoiceStatus::partiallyPaid));
    settle(purchases.filterOverdue(true));
    settle(purchases.search(QStringLiteral(" a+b/ی ")));
    settle(purchases.filterDateRange(QDate(2025, 3, 21), QDate(2025, 4, 20)));
    // The blanks around the search text are gone, and the plus sign is sent as %2B, because a bare
    // one could be read as a space. Each change kept the filters set before it and asked for page
    // 1.
    EXPECT_EQ(sentQueries().back(), "type=purchase&status=partially_paid&overdue=1&q=a%2Bb%2F%DB%8C"
                                    "&from=2025-03-21&to=2025-04-20&page=1");
    EXPECT_EQ(purchases.query(), QStringLiteral("a+b/ی"));

    settle(purchases.filterByStatus(std::nullopt));
    settle(purchases.filterDateRange(std::nullopt, QDate(2025, 4, 20)));
    // A filter that was cleared is left out of the query instead of being sent empty: status and
    // from are gone, while overdue and the search text remain.
    EXPECT_EQ(sentQueries().back(),
              "type=purchase&overdue=1&q=a%2Bb%2F%DB%8C&to=2025-04-20&page=1");
}

TEST_F(InvoiceListControllerTest, AFailedFirstPageShowsTheMessageItGot)
{
    // A refusal shows the server's own message, an unreadable answer the generic text. The refused
    // case comes first because the malformed page can't be set back.
    const struct
    {
        const char* name;
        bool refused;
        QString message;
    } cases[] = {
        {"refused", true, QStringLiteral("فهرست فاکتورها در دسترس نیست.")},
        {"malformed", false, kListGenericText},
    };
    for (const auto& c : cases) {
        container = makeContainer();
        general().addInterceptor(held);
        failPage(1, c.refused);
        if (!c.refused)
            malformPage(1);
        salesState();
        awaitHeld(1);
        held->release(0);
        EXPECT_EQ(salesState(), InvoiceListState(InvoiceListError{c.message})) << c.name;
    }
}

TEST_F(InvoiceListControllerTest, ALoadOfAMalformedPageFailsToItsCaller)
{
    openSalesList();
    malformPage(1);
    // Shared with the coroutine, which may still be running if an assertion ends the test early.
    auto outcome = std::make_shared<std::optional<std::string>>();
    // The lambda captures nothing and takes what it needs as parameters. Those are kept in the
    // coroutine frame, while captures would go with the temporary lambda at the first suspension.
    [](QCoro::Task<> task, std::shared_ptr<std::optional<std::string>> out) -> QCoro::Task<> {
        try {
            co_await std::move(task);
            *out = "done";
        } catch (const InvoicingException&) {
            *out = "invoicing";
        } catch (const MalformedAnswer&) {
            *out = "format";
        }
    }(sales().load(), outcome);
    awaitHeld(1);
    held->release(0);
    ASSERT_TRUE(testing::driveUntil([&] { return outcome->has_value(); }));
    // The malformed answer reaches the caller as it is, not wrapped in an InvoicingException.
    EXPECT_EQ(**outcome, "format");
    // A load() called directly reports its failure to the caller and leaves the state at Loading,
    // whereas a failed opening load ends in an error state.
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(salesState()));
}

TEST_F(InvoiceListControllerTest, InvalidatingGivesAFreshControllerWithoutFilters)
{
    openSalesList();
    sales().search(QStringLiteral("old"));
    sales().filterOverdue(true);
    // Both requests are for page 1 and carry the search text, the second with the overdue filter
    // added.
    awaitHeld(2);
    InvoiceListController* before = &sales();

    // The old controller's answers arrive after it was dropped and touch nothing.
    container->invalidate(invoiceListControllerProvider);
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(salesState()));
    EXPECT_NE(&sales(), before);
    EXPECT_EQ(sales().query(), std::nullopt);
    EXPECT_FALSE(sales().overdueOnly());
    // The new controller's first request joins the two from the old one.
    awaitHeld(3);
    // Both old answers match this lookup. The first release removes one, and the same lookup then
    // finds the other.
    held->release(held->indexOf(1, QStringLiteral("old")));
    held->release(held->indexOf(1, QStringLiteral("old")));
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(salesState()));
    // The new controller's answer is the last one held, and it alone may fill the list.
    held->release(0);
    EXPECT_EQ(shownIds(), (std::vector<qint64>{101, 102}));
    EXPECT_EQ(sentQueries().back(), "type=sales&page=1");
}

} // namespace
} // namespace orvane
