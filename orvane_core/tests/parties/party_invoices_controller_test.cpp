/*
 * Checks how one party's invoice history loads, pages, fails and reloads, using an interceptor
 * that holds each answer after the server has given it. A test starts a load, waits with awaitHeld
 * until the answer is held, opens it by page number and only then awaits the task; awaiting
 * earlier would hang. With two loads under way, the order of opening decides which one finishes
 * first. The server computes its rows from the page number, and the sets of failing and unreadable
 * pages are shared with its handler under a mutex.
 */
#include "invoicing/invoice_list_state.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/party_invoices_controller.h"
#include "support/general_client_fixture.h"

#include <QUrlQuery>

#include <coroutine>
#include <mutex>
#include <set>

namespace orvane {
namespace {

using testing::TestRequest;
using testing::TestResponse;

// historyInvoiceJson() and the query check in the first test spell this id out as 5, so they have
// to change with it.
constexpr qint64 kHistoryPartyId = 5;

// Holds every answer of the general client until the test lets the one of a page through.
class PageGate final : public Interceptor
{
public:
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override
    {
        const QString page = pageOf(response.request);
        // The page text is a local of this coroutine, so the pointer stays valid for as long as
        // the coroutine is suspended.
        co_await Wait{this, &page};
        co_return response;
    }

    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        const QString page = pageOf(failure.request());
        // Failures are held just like successes; afterwards the failure is handed on unchanged.
        co_await Wait{this, &page};
        co_return failure;
    }

    int count() const { return int(m_waiting.size()); }

    // Lets the first held answer of that page through; false when none is held.
    bool open(int page)
    {
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            if (it->first == QString::number(page)) {
                // The handle is copied and its entry erased before resuming, because the resumed
                // code may send another request and change m_waiting, which would invalidate the
                // iterator.
                const std::coroutine_handle<> waiter = it->second;
                m_waiting.erase(it);
                waiter.resume();
                return true;
            }
        }
        return false;
    }

    void openAll()
    {
        // Takes the front anew on each pass instead of iterating, so that entries added or removed
        // by a resumed coroutine do no harm.
        while (!m_waiting.empty()) {
            const std::coroutine_handle<> waiter = m_waiting.front().second;
            m_waiting.erase(m_waiting.begin());
            waiter.resume();
        }
    }

private:
    static QString pageOf(const HttpRequest& request)
    {
        for (const auto& [name, value] : request.query) {
            if (name == u"page")
                return value;
        }
        // An answer without a page number is stored under an empty text, which open() can't match;
        // openAll() still releases it.
        return {};
    }

    // Holds pointers only: g++ 12 mishandles awaiter temporaries that own memory.
    struct Wait
    {
        PageGate* gate;
        const QString* page;
        // Suspends without exception, so a page can't be opened ahead of time: open() finds only
        // answers that are already held.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            gate->m_waiting.emplace_back(*page, waiter);
        }
        void await_resume() const noexcept {}
    };

    // In order of arrival, which is why open() releases the oldest answer of a page. The handles
    // own nothing, so a coroutine left here stays suspended until it is opened.
    std::vector<std::pair<QString, std::coroutine_handle<>>> m_waiting;
};

Json historyInvoiceJson(qint64 id, const char* type)
{
    Json invoice = Json::parse(R"({"party_id":5,"date":"2025-03-21","status":"issued",)"
                               R"("currency":"IRR","subtotal":100,"discount_total":0,)"
                               R"("tax_total":0,"total":100})");
    invoice["id"] = id;
    invoice["type"] = type;
    return invoice;
}

class PartyInvoicesControllerTest : public testing::GeneralClientFixture
{
protected:
    PartyInvoicesControllerTest()
    {
        server.setHandler([this](const TestRequest& request) { return answer(request); });
        general().addInterceptor(gate);
    }

    ~PartyInvoicesControllerTest() override
    {
        // Held coroutines are released first so that they can finish. The server is then stopped
        // while the mutex and the page sets used by answer() still exist, since members are
        // destroyed only after this body.
        gate->openAll();
        server.stop();
    }

    // Page n holds a purchase n*10+1 and a sales return n*10+2; the last page is m_lastPage.
    TestResponse answer(const TestRequest& request)
    {
        const QUrlQuery query(QString::fromStdString(request.rawQuery));
        const int page = query.queryItemValue(QStringLiteral("page")).toInt();
        std::lock_guard lock(m_mutex);
        // Checked before the unreadable pages, so a page in both sets answers with the 500.
        if (m_failing.contains(page))
            return TestResponse(500, R"({"message":"فاکتورها خوانده نشد."})");
        // A success status whose one invoice has a text id and no other fields: the request
        // succeeds but its content can't be read.
        if (m_unreadable.contains(page))
            return TestResponse(200, R"({"data":[{"id":"x"}]})");
        Json body = Json::object();
        body["data"] = Json::array({historyInvoiceJson(page * 10 + 1, "purchase"),
                                    historyInvoiceJson(page * 10 + 2, "sales_return")});
        body["meta"] = {{"current_page", page}, {"last_page", m_lastPage}};
        return TestResponse(200, body.dump());
    }

    void failPage(int page, bool fail = true)
    {
        std::lock_guard lock(m_mutex);
        if (fail)
            m_failing.insert(page);
        else
            m_failing.erase(page);
    }
    void unreadablePage(int page)
    {
        std::lock_guard lock(m_mutex);
        m_unreadable.insert(page);
    }

    // Shows the tab: the controller lives while this subscription does.
    void show()
    {
        watching =
            container->listen(partyInvoicesControllerProvider(kHistoryPartyId), [](auto&&...) {});
    }
    PartyInvoicesController& controller()
    {
        return container->read(partyInvoicesControllerProvider(kHistoryPartyId).notifier());
    }
    InvoiceListState state()
    {
        return container->read(partyInvoicesControllerProvider(kHistoryPartyId));
    }

    // Counts the answers held at this moment, not all those seen so far: an older page that is
    // still held is part of the number.
    void awaitHeld(int count)
    {
        ASSERT_TRUE(testing::driveUntil([&] { return gate->count() >= count; }))
            << "held " << gate->count() << " of " << count;
    }
    void awaitState(const std::function<bool(const InvoiceListState&)>& done)
    {
        ASSERT_TRUE(testing::driveUntil([&] { return done(state()); }));
    }

    // Shows the tab and lets page 1 through.
    void showFirstPage()
    {
        show();
        awaitHeld(1);
        ASSERT_TRUE(gate->open(1));
        awaitState([](const auto& s) { return std::holds_alternative<InvoiceListLoaded>(s); });
    }

    std::vector<qint64> shownIds()
    {
        std::vector<qint64> ids;
        const InvoiceListState current = state();
        if (const auto* loaded = std::get_if<InvoiceListLoaded>(&current)) {
            for (const Invoice& invoice : loaded->invoices)
                ids.push_back(invoice.id);
        }
        return ids;
    }

    // Throws std::bad_variant_access when the list is in another state, which fails the test.
    InvoiceListLoaded loaded() { return std::get<InvoiceListLoaded>(state()); }

    std::shared_ptr<PageGate> gate = std::make_shared<PageGate>();
    Subscription watching;
    int m_lastPage = 3;
    std::mutex m_mutex;
    std::set<int> m_failing;
    std::set<int> m_unreadable;
};

TEST_F(PartyInvoicesControllerTest, TheFirstPageAsksForEveryTypeOfTheParty)
{
    show();
    // The answer is still held by the gate, so the loading state can be observed reliably.
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(state()));
    awaitHeld(1);
    gate->open(1);
    awaitState([](const auto& s) { return std::holds_alternative<InvoiceListLoaded>(s); });

    EXPECT_EQ(shownIds(), (std::vector<qint64>{11, 12}));
    EXPECT_EQ(std::get<InvoiceListLoaded>(state()).invoices[0].type, InvoiceType::purchase);
    EXPECT_TRUE(loaded().hasMore);
    EXPECT_FALSE(loaded().loadMoreFailed);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/invoices");
    const QUrlQuery query(QString::fromStdString(requests[0].rawQuery));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("party_id")), QStringLiteral("5"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
    // Without a type in the request, purchases and sales returns come back together.
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("type")));
}

TEST_F(PartyInvoicesControllerTest, PagesAppendUntilTheLastOne)
{
    showFirstPage();
    for (int page : {2, 3}) {
        auto more = controller().loadMore();
        awaitHeld(1);
        gate->open(page);
        testing::syncAwait(std::move(more));
    }
    EXPECT_EQ(shownIds(), (std::vector<qint64>{11, 12, 21, 22, 31, 32}));
    EXPECT_FALSE(loaded().hasMore);
    EXPECT_EQ(controller().page(), 3);

    // Nothing more to fetch: no request goes out.
    testing::syncAwait(controller().loadMore());
    // The retry flag gets past an earlier failure but not past the end of the list, so the count
    // stays at the three pages.
    testing::syncAwait(controller().loadMore(true));
    EXPECT_EQ(server.requestCount(), 3);
}

TEST_F(PartyInvoicesControllerTest, AFailedNextPageKeepsTheRowsUntilARetry)
{
    showFirstPage();
    failPage(2);
    auto more = controller().loadMore();
    awaitHeld(1);
    gate->open(2);
    testing::syncAwait(std::move(more));
    EXPECT_TRUE(loaded().hasMore);
    EXPECT_TRUE(loaded().loadMoreFailed);
    EXPECT_EQ(shownIds(), (std::vector<qint64>{11, 12}));

    // A plain loadMore sends nothing after a failure.
    testing::syncAwait(controller().loadMore());
    // Page 1 and the failed page 2; the retry further down makes it three.
    EXPECT_EQ(server.requestCount(), 2);

    failPage(2, false);
    auto retry = controller().loadMore(true);
    awaitHeld(1);
    gate->open(2);
    testing::syncAwait(std::move(retry));
    EXPECT_EQ(shownIds(), (std::vector<qint64>{11, 12, 21, 22}));
    EXPECT_FALSE(loaded().loadMoreFailed);
    EXPECT_EQ(server.requestCount(), 3);
}

TEST_F(PartyInvoicesControllerTest, OneNextPageAtATime)
{
    showFirstPage();
    auto first = controller().loadMore();
    auto second = controller().loadMore();
    awaitHeld(1);
    // Gives a second request the chance to turn up before the count is checked.
    testing::processEvents();
    EXPECT_EQ(gate->count(), 1);
    gate->open(2);
    testing::syncAwait(std::move(first));
    // The call that sent nothing must still complete, or this wait would hang.
    testing::syncAwait(std::move(second));
    EXPECT_EQ(shownIds(), (std::vector<qint64>{11, 12, 21, 22}));
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(PartyInvoicesControllerTest, AReloadDropsTheNextPageOnItsWay)
{
    showFirstPage();
    auto more = controller().loadMore();
    awaitHeld(1);
    auto reload = controller().load();
    // load() switches the state at once, before its task is awaited or its answer arrives.
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(state()));
    awaitHeld(2);
    // With page 1 opened first, the stale page 2 meets a loaded list that it could extend; had it
    // been accepted, 21 and 22 would be shown as well.
    gate->open(1);
    testing::syncAwait(std::move(reload));
    gate->open(2);
    testing::syncAwait(std::move(more));
    EXPECT_EQ(shownIds(), (std::vector<qint64>{11, 12}));
    EXPECT_EQ(controller().page(), 1);

    // The same in the other order: the stale page arrives first and is dropped too.
    auto staleMore = controller().loadMore();
    awaitHeld(1);
    auto secondReload = controller().load();
    awaitHeld(2);
    gate->open(2);
    testing::syncAwait(std::move(staleMore));
    // The stale page must neither end the loading state nor put back the old rows; only the answer
    // to the reload may do that.
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoading>(state()));
    gate->open(1);
    testing::syncAwait(std::move(secondReload));
    EXPECT_EQ(shownIds(), (std::vector<qint64>{11, 12}));
}

TEST_F(PartyInvoicesControllerTest, AFailedFirstPageShowsTheMessageAndLoadRetries)
{
    failPage(1);
    show();
    awaitHeld(1);
    gate->open(1);
    awaitState([](const auto& s) { return std::holds_alternative<InvoiceListError>(s); });
    EXPECT_EQ(std::get<InvoiceListError>(state()).message, QStringLiteral("فاکتورها خوانده نشد."));

    // The page is healed before the load starts, as the server decides on its answer when the
    // request reaches it.
    failPage(1, false);
    auto retry = controller().load();
    awaitHeld(1);
    gate->open(1);
    testing::syncAwait(std::move(retry));
    EXPECT_EQ(shownIds(), (std::vector<qint64>{11, 12}));
}

TEST_F(PartyInvoicesControllerTest, AnUnreadableFirstPageEndsInTheGenericError)
{
    unreadablePage(1);
    show();
    awaitHeld(1);
    gate->open(1);
    // The load that starts with the tab has no caller to report to, so an unreadable answer must
    // end in the error state and not leave the list loading.
    awaitState([](const auto& s) { return std::holds_alternative<InvoiceListError>(s); });
    EXPECT_EQ(
        std::get<InvoiceListError>(state()).message,
        QStringLiteral(
            "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش "
            "کنید."));

    // An awaited load passes such a failure on to its caller.
    auto again = controller().load();
    awaitHeld(1);
    gate->open(1);
    EXPECT_ANY_THROW(testing::syncAwait(std::move(again)));
}

TEST_F(PartyInvoicesControllerTest, ShowingTheTabAgainStartsFromPageOne)
{
    showFirstPage();
    auto more = controller().loadMore();
    awaitHeld(1);
    gate->open(2);
    testing::syncAwait(std::move(more));
    ASSERT_EQ(shownIds().size(), 4u);

    watching = {};
    // The controller is gone once events have run after its last subscription was dropped.
    testing::processEvents();
    EXPECT_FALSE(container->exists(partyInvoicesControllerProvider(kHistoryPartyId)));

    showFirstPage();
    EXPECT_EQ(shownIds(), (std::vector<qint64>{11, 12}));
    // Were the old controller reused, this would still be 2 and the rows of page 2 would still be
    // shown.
    EXPECT_EQ(controller().page(), 1);
}

} // namespace
} // namespace orvane
