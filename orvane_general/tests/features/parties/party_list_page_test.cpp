// The party list against a scripted server: the search waits for the pause, the chips and the
// sort menu send their filters, further pages come one at a time, the empty and error states,
// where rows and buttons lead, and the delete flow with the server's refusal.

#include "features/parties/party_delete_flow.h"
#include "features/parties/party_list_page.h"
#include "features/parties/party_list_rows.h"
#include "parties/parties_providers.h"
#include "parties/party_list_controller.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "support/general_client_fixture.h"
#include "support/typing.h"
#include "widgets/catalog_chip.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/paged_list_footer.h"
#include "widgets/paged_list_view.h"
#include "widgets/router_entry.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <map>
#include <mutex>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// Derives type, phone and balance from the id, so a test can foretell a row by arithmetic. An odd
// id is a customer. An id divisible by 3 has a null phone and a balance of -250,000; a remainder
// of 1 gives 0 and a remainder of 2 gives 250,000. So 101 is a customer with phone 09121000101 and
// balance 250,000, while 102 is a supplier without a phone.
Json partyJson(qint64 id, bool active = true)
{
    return Json{{"id", id},
                {"type", id % 2 ? "customer" : "supplier"},
                {"name", "طرف " + std::to_string(id)},
                {"is_active", active},
                {"phone", id % 3 ? Json("0912" + std::to_string(1000000 + id)) : Json(nullptr)},
                {"outstanding_balance", (id % 3 - 1) * 250'000}};
}

// Answers the party list with made-up pages of 20 (none when `lastPage` is 0), and a party's
// delete and deactivate as scripted; a route answered once with `answerNext` goes back to that.
class ScriptedParties
{
public:
    // Applies from the next list request on, so a test calls it before `open()` or before the
    // click that reloads. With 0 the list is empty but still reports one page.
    void setPages(int lastPage)
    {
        std::lock_guard lock(m_mutex);
        m_lastPage = lastPage;
    }
    // `route` is the method, a space and the path without the query, as `handle` builds it.
    // Several answers for one route queue up and go out in the order given, one per request.
    void answerNext(const std::string& route, TestResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_once[route].push_back(std::move(response));
    }

    // Looks for a queued answer first and falls back to the standing script, so a scripted failure
    // affects one request and the retry after it succeeds.
    TestResponse handle(const TestRequest& request)
    {
        // Held for the whole answer, because the test may change the script while a request is
        // being handled on another thread.
        std::lock_guard lock(m_mutex);
        const std::string route = request.method + " " + request.path;
        // A route whose answers are used up stays in the map with an empty vector, hence the
        // second check before `front()`.
        if (auto once = m_once.find(route); once != m_once.end() && !once->second.empty()) {
            TestResponse response = once->second.front();
            once->second.erase(once->second.begin());
            return response;
        }
        if (route == "GET /api/parties") {
            const QUrlQuery query(QString::fromStdString(request.rawQuery));
            // A missing or unreadable page number converts to 0 and is raised to 1.
            const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
            Json data = Json::array();
            // Ids carry their page: page 1 holds 101 to 120, page 2 holds 201 to 220. Rows of
            // different pages thus never share a key.
            if (m_lastPage > 0)
                for (int i = 1; i <= 20; ++i)
                    data.push_back(partyJson(page * 100 + i));
            // An empty list still reports `last_page` 1, so page 1 is also the last one and
            // nothing further is offered.
            return {200,
                    Json{{"data", data},
                         {"meta", {{"current_page", page}, {"last_page", std::max(1, m_lastPage)}}}}
                        .dump()};
        }
        // Every path is accepted here, and the made-up pages don't change: a deleted party is
        // listed again after the reload.
        if (request.method == "DELETE")
            return {200, R"({"message":"ok"})"};
        // Answers with party 101 whatever id the path names, so deactivation tests should use 101.
        if (request.method == "POST" && request.path.ends_with("/deactivate"))
            return {200, Json{{"data", partyJson(101, false)}}.dump()};
        // A request to an unscripted route fails visibly instead of passing for a success.
        return {404, R"({"message":"no route"})"};
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::vector<TestResponse>> m_once;
    // One full page by default, so a test that ignores paging gets 20 rows and no further page.
    int m_lastPage = 1;
};

// The routes hold plain labels, since the tests only compare `location()`. The page under test is
// not among them: `open()` shows it in its own window, where it survives each navigation.
RouterConfig partyStubRoutes()
{
    RouterConfig config;
    config.initialLocation = QStringLiteral("/parties");
    for (const char* location : {"/parties", "/parties/new", "/parties/portal-invite",
                                 "/parties/:id", "/parties/:id/edit"})
        config.routes.push_back(Route::page(QString::fromLatin1(location), [](const RouteState& s) {
            auto* page = new QLabel(s.location);
            page->setObjectName(QStringLiteral("stub:") + s.location);
            return page;
        }));
    return config;
}

// Wires a real container to the scripted server, with the clock, storage, tenant and router
// replaced. A test scripts `parties`, calls `open()`, acts through the helpers and then reads the
// list state, the widgets or the requests the server saw. The `ASSERT_` checks inside helpers
// leave just the helper; the test itself goes on after them.
class PartyListPageTest : public testing::GeneralClientFixture
{
protected:
    PartyListPageTest()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        activeTenant = 1;
        storeSession(QStringLiteral("token"));
        // The handler captures its own copy of the shared pointer, so the script lives as long as
        // the handler does, independently of the fixture.
        server.setHandler(
            [parties = parties](const TestRequest& request) { return parties->handle(request); });
        std::vector<Override> overrides;
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(server.baseUrl()));
        // Time moves only when a test advances this clock, which lets the search pause be checked
        // to the millisecond.
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        overrides.push_back(activeTenantReaderProvider.overrideWithValue(activeTenantReader()));
        // A refresh always reports failure, so no new token can be obtained during a test.
        overrides.push_back(tokenRefresherProvider.overrideWithValue(
            TokenRefresher([]() -> QCoro::Task<bool> { co_return false; })));
        // Built with `overrideWith` rather than as a ready value, so the router is made and
        // started by the container that will hold it.
        overrides.push_back(routerProvider.overrideWith([](Ref&) {
            auto router = std::make_shared<Router>(partyStubRoutes());
            router->start();
            return router;
        }));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    ~PartyListPageTest() override
    {
        // The page was built with a reference to the container, so the window goes first and the
        // container last. The event rounds in between let deferred deletions and resumed
        // coroutines finish while the container still exists.
        window.reset();
        processEvents(5);
        server.stop();
        container.reset();
    }

    // Builds the page, shows it and returns once the first load has ended, in rows or in an error.
    // The answer to that first load must therefore be scripted beforehand.
    void open(int width = 480)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new PartyListPage(*container, window.get());
        layout->addWidget(page);
        // Shares the test's clock, so a message does not time out by itself while a test waits for
        // it.
        snackBars = new SnackBarHost(window.get(), clock);
        window->resize(width, 800);
        window->show();
        awaitSettled();
    }

    // Returns a copy, so a caller that wants a pointer into the state must keep that copy in a
    // local variable, as `rowCount` does.
    PartyListState listState() { return container->read(partyListControllerProvider); }
    // An error counts as settled too. Just after an action the old state may still be in place, so
    // tests that expect a new request also wait for the request count to grow.
    void awaitSettled()
    {
        ASSERT_TRUE(
            driveUntil([&] { return !std::holds_alternative<PartyListLoading>(listState()); }));
        // The state changes before the widgets do; this gives the page a turn to show it.
        processEvents();
    }
    // Gives 0 while loading and after an error as well as for an empty list.
    size_t rowCount()
    {
        const PartyListState state = listState();
        const auto* loaded = std::get_if<PartyListLoaded>(&state);
        return loaded ? loaded->items.size() : 0;
    }

    // The party list requests the server has seen, as their queries without the page.
    std::vector<QString> listQueries()
    {
        std::vector<QString> queries;
        for (const TestRequest& request : server.requests()) {
            if (request.method != "GET" || request.path != "/api/parties")
                continue;
            QUrlQuery query(QString::fromStdString(request.rawQuery));
            // Dropping the page number makes a further page of the same filters compare equal to
            // the first one. It still adds an entry, so the size counts requests, not distinct
            // queries.
            query.removeAllQueryItems(QStringLiteral("page"));
            // Fully decoded, so expectations can be written as readable Persian text rather than
            // percent escapes.
            queries.push_back(query.toString(QUrl::FullyDecoded));
        }
        return queries;
    }
    int requestsTo(const std::string& method, const std::string& path)
    {
        int count = 0;
        for (const TestRequest& request : server.requests())
            count += request.method == method && request.path == path;
        return count;
    }

    // Several widgets may carry the same key, for instance a replaced one that is hidden but not
    // yet deleted. The first visible one is taken, and null means that none is on screen.
    template<typename W = QWidget> W* visible(const QString& key)
    {
        for (W* widget : window->findChildren<W*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // Sends a real mouse click rather than calling `click()`, so a button covered by the
    // visibility check is pressed the way a user does it.
    void click(const QString& key)
    {
        auto* button = visible<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }
    // Does not ask for visibility, unlike `click`; a chip that cannot be found counts as not
    // selected.
    bool chipSelected(const QString& key)
    {
        auto* chip = window->findChild<CatalogChip*>(key);
        return chip && chip->isSelected();
    }
    PagedListView* listView()
    {
        return window->findChild<PagedListView*>(PartyListPage::kKeys.list);
    }

    // Row buttons are painted by the delegate and are no widgets of their own, so the click goes
    // to the viewport at the centre of the button's rectangle.
    void pressRowButton(qint64 id, const QString& button)
    {
        PagedListView* view = listView();
        const QModelIndex row = view->indexOfKey(PartyListPage::rowKey(id));
        ASSERT_TRUE(row.isValid()) << "no row for party " << id;
        // Scrolling comes before `buttonRect`, because the rectangle is in viewport coordinates
        // and moves with the scroll position.
        view->scrollTo(row);
        processEvents();
        const QRect at = view->buttonRect(row, button);
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
        processEvents();
    }

    // The dialog is a top-level widget, not a child of `window`, so it is searched for among the
    // application's top-level widgets.
    static QWidget* modal()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                return top;
        return nullptr;
    }
    template<typename W = QWidget> static W* inModal(const QString& key)
    {
        QWidget* open = modal();
        return open ? open->findChild<W*>(key) : nullptr;
    }
    // Waits for the button, since the dialog opens from a coroutine and may appear some turns
    // after the action that asked for it.
    void pressInModal(const QString& key)
    {
        ASSERT_TRUE(driveUntil([&] { return inModal<QPushButton>(key) != nullptr; }))
            << key.toStdString();
        QTest::mouseClick(inModal<QPushButton>(key), Qt::LeftButton);
        processEvents();
    }
    // Joins the text of all labels in the bar with spaces, so comparing it with one message also
    // shows that no other label adds text.
    QString snackText()
    {
        QWidget* bar = snackBars->current();
        if (!bar)
            return {};
        QStringList texts;
        for (QLabel* label : bar->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(u' ');
    }
    QString location() { return container->read(routerProvider)->location(); }

    // Initialised before the constructor's body runs, which is why the handler can capture it
    // there.
    std::shared_ptr<ScriptedParties> parties = std::make_shared<ScriptedParties>();
    std::unique_ptr<QWidget> window;
    // Both are set by `open()` and must not be used once `window` has been reset.
    PartyListPage* page = nullptr;
    SnackBarHost* snackBars = nullptr;
};

// Each key is followed by 349 ms, one short of the 350 ms pause. The seven keys thus span 2,443 ms
// without a search, which shows that every key starts the pause anew instead of the first one
// fixing its end.
TEST_F(PartyListPageTest, TypingWithinThePauseSendsOneSearchWithThePhoneAsTyped)
{
    open();
    // The load made on opening; later counts build on it.
    ASSERT_EQ(listQueries().size(), 1u);
    auto* field = visible<QLineEdit>(PartyListPage::kSearchKey);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Persian digits and a space, as a phone is often written; then a trailing blank.
    for (const QString& key :
         {QStringLiteral("۰"), QStringLiteral("۹"), QStringLiteral("۱"), QStringLiteral("۲"),
          QStringLiteral(" "), QStringLiteral("۳"), QStringLiteral(" ")}) {
        testing::typeText(field, key);
        clock.advance(349ms);
        processEvents();
    }
    EXPECT_EQ(listQueries().size(), 1u) << "searched before the pause";
    EXPECT_TRUE(visible(PartyListPage::kSearchClearKey));
    // Completes 350 ms since the last key, so the search becomes due exactly here.
    clock.advance(1ms);
    awaitSettled();
    ASSERT_TRUE(driveUntil([&] { return listQueries().size() == 2; }));
    // The field keeps the text as typed; the query is trimmed, spaces and digits inside kept.
    EXPECT_EQ(page->filters().query, QStringLiteral("۰۹۱۲ ۳ "));
    EXPECT_EQ(listQueries().back(), QStringLiteral("q=۰۹۱۲ ۳"));

    click(PartyListPage::kSearchClearKey);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(visible(PartyListPage::kSearchClearKey));
    // A full pause, so that a search delayed like the typed one becomes due for the emptied field
    // as well.
    clock.advance(350ms);
    ASSERT_TRUE(driveUntil([&] { return listQueries().size() == 3; }));
    EXPECT_EQ(listQueries().back(), QString());
    // An emptied search is no filter at all rather than an empty string, so the request carries no
    // `q`.
    EXPECT_EQ(page->filters().query, std::nullopt);
}

// The steps run on one page and build on each other: each starts with the filters the previous one
// left. The clock is never advanced, so chips and sort entries are shown to send without the
// search pause.
TEST_F(PartyListPageTest, ChipsAndSortEntriesSendTheirFilters)
{
    open();
    struct Step
    {
        const char* what;
        QString key;
        bool menu;
        QString query;
        // Chips that must be selected after the step; an empty list means nothing is checked.
        std::vector<QString> selected;
    };
    const QString debtor = PartyListPage::balanceChipKey(PartyBalanceFilter::debtor);
    const QString customer = PartyListPage::typeChipKey(PartyType::customer);
    // Pressing the chosen debtor chip again clears the balance filter, while pressing the chosen
    // type again keeps it and reloads. Defaults send no parameter: after "active" or "most used"
    // the expected query is empty.
    const std::vector<Step> steps{
        {"debtor", debtor, false, "balance=debtor", {debtor, PartyListPage::kTypeAllKey}},
        {"debtor again toggles off", debtor, false, "", {PartyListPage::kBalanceAllKey}},
        {"customer", customer, false, "type=customer", {customer}},
        {"customer again reloads", customer, false, "type=customer", {customer}},
        {"supplier", PartyListPage::typeChipKey(PartyType::supplier), false, "type=supplier", {}},
        {"type all", PartyListPage::kTypeAllKey, false, "", {PartyListPage::kTypeAllKey}},
        {"inactive",
         PartyListPage::activeChipKey(PartyActiveFilter::inactive),
         false,
         "is_active=0",
         {}},
        {"all", PartyListPage::activeChipKey(PartyActiveFilter::all), false, "is_active=all", {}},
        {"active",
         PartyListPage::activeChipKey(PartyActiveFilter::active),
         false,
         "",
         {PartyListPage::activeChipKey(PartyActiveFilter::active)}},
        {"name desc",
         PartyListPage::sortKey(PartySort::name, PartySortDirection::desc),
         true,
         "sort=name&direction=desc",
         {}},
        {"balance asc",
         PartyListPage::sortKey(PartySort::balance, PartySortDirection::asc),
         true,
         "sort=balance&direction=asc",
         {}},
        {"most used", PartyListPage::kSortDefaultKey, true, "", {}},
    };
    size_t sent = listQueries().size();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.menu) {
            QAction* action = page->sortMenu()->findChild<QAction*>(step.key);
            ASSERT_NE(action, nullptr);
            action->trigger();
            processEvents();
            EXPECT_TRUE(action->isChecked());
            // The sort button marks itself for each order but the default.
            EXPECT_EQ(visible(PartyListPage::kSortKey)->property("sorted").toBool(),
                      step.key != PartyListPage::kSortDefaultKey);
        } else {
            click(step.key);
        }
        // Checked before the answer is awaited: the selection follows the click, not the server.
        for (const QString& key : step.selected)
            EXPECT_TRUE(chipSelected(key)) << key.toStdString();
        awaitSettled();
        // Exactly one more request per step, even where the filters did not change, as in the
        // second press on "customer".
        ASSERT_TRUE(driveUntil([&] { return listQueries().size() == sent + 1; }));
        sent = listQueries().size();
        EXPECT_EQ(listQueries().back(), step.query);
    }
    EXPECT_FALSE(chipSelected(debtor));
}

// Three pages of 20 make the row count tell which pages have arrived: 20, 40, then 60.
TEST_F(PartyListPageTest, FurtherPagesComeOneAtATimeAndAFailureKeepsTheRows)
{
    parties->setPages(3);
    open();
    ASSERT_EQ(rowCount(), 20u);
    PagedListView* view = listView();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_TRUE(driveUntil([&] { return rowCount() == 40; }));
    processEvents();
    // Page 3 exists but must not be fetched by itself once page 2 has arrived; another scroll has
    // to ask for it.
    EXPECT_EQ(requestsTo("GET", "/api/parties"), 2);

    parties->answerNext("GET /api/parties", {500, R"({"message":"سرور در دسترس نیست."})"});
    // Two scroll changes near the end while page 3 is pending: they may lead to one request only,
    // which the count of 3 below confirms.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() - 1);
    ASSERT_TRUE(driveUntil([&] {
        const PartyListState state = listState();
        // `std::get` throws unless the state is still a loaded one, so this also checks that a
        // failed further page does not replace the list by an error.
        return std::get<PartyListLoaded>(state).loadMoreFailed;
    }));
    processEvents();
    EXPECT_EQ(rowCount(), 40u);
    EXPECT_EQ(requestsTo("GET", "/api/parties"), 3) << "asked again without a retry";
    auto* footer = window->findChild<PagedListFooter*>(PartyListPage::kKeys.footer);
    ASSERT_NE(footer, nullptr);
    // The footer's earlier rows go on a later turn: only the shown retry is the failure's.
    QAbstractButton* retry = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        for (auto* button :
             footer->findChildren<QAbstractButton*>(PagedListFooter::kRetryObjectName))
            if (button->isVisible())
                retry = button;
        return retry != nullptr;
    }));
    // The queued failure is used up, so the same page now succeeds. It is page 3 of 3, hence no
    // more pages afterwards.
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return rowCount() == 60; }));
    EXPECT_FALSE(std::get<PartyListLoaded>(listState()).hasMore);
}

// Follows one page from a failed load through an empty list to filters without a match. The
// request count carries on throughout: 1 failed, 2 retried, 3 searched, then 4 to 6 for sort and
// chips and 7 for the clearing.
TEST_F(PartyListPageTest, EmptyAndErrorStatesOfferWhatFits)
{
    parties->answerNext("GET /api/parties", {500, R"({"message":"سرور در دسترس نیست."})"});
    open();
    ErrorStateView* error = nullptr;
    for (ErrorStateView* view : window->findChildren<ErrorStateView*>())
        error = view->isVisible() ? view : error;
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), QStringLiteral("سرور در دسترس نیست."));
    // Set before the retry is pressed, so that the retry and all later loads find no parties.
    parties->setPages(0);
    click(ErrorStateView::kRetryObjectName);
    awaitSettled();

    const auto emptyText = [&] {
        auto* label = visible<QLabel>(EmptyStateView::kMessageObjectName);
        return label ? label->text() : QString();
    };
    // An empty string stands for no visible button, which is how the absence of an action is
    // checked below.
    const auto action = [&] {
        auto* button = visible<QAbstractButton>(EmptyStateView::kActionObjectName);
        return button ? button->text() : QString();
    };
    EXPECT_EQ(emptyText(), PartyListPage::kEmptyText);
    EXPECT_EQ(action(), PartyListPage::kAddText);

    // Only the search text filters: no button.
    auto* field = visible<QLineEdit>(PartyListPage::kSearchKey);
    testing::typeText(field, QStringLiteral("کیان"));
    clock.advance(350ms);
    ASSERT_TRUE(driveUntil([&] { return listQueries().size() == 3; }));
    awaitSettled();
    EXPECT_EQ(emptyText(), PartyListPage::kNoMatchText);
    EXPECT_EQ(action(), QString());

    // A chip filters too: the button clears the chips, keeping the search text and the sort.
    page->sortMenu()
        ->findChild<QAction*>(PartyListPage::sortKey(PartySort::name, PartySortDirection::asc))
        ->trigger();
    click(PartyListPage::activeChipKey(PartyActiveFilter::all));
    click(PartyListPage::balanceChipKey(PartyBalanceFilter::creditor));
    awaitSettled();
    // The sort entry and the two chips send one request each, taking the count from 3 to 6.
    // Settling once more afterwards waits for the answer to the last of them.
    ASSERT_TRUE(driveUntil([&] { return listQueries().size() == 6; }));
    awaitSettled();
    EXPECT_EQ(emptyText(), PartyListPage::kNoMatchText);
    EXPECT_EQ(action(), PartyListPage::kClearFiltersText);
    click(EmptyStateView::kActionObjectName);
    ASSERT_TRUE(driveUntil([&] { return listQueries().size() == 7; }));
    // The active and balance filters are gone from the query, while search and order remain.
    EXPECT_EQ(listQueries().back(), QStringLiteral("q=کیان&sort=name&direction=asc"));
    EXPECT_TRUE(chipSelected(PartyListPage::activeChipKey(PartyActiveFilter::active)));
    EXPECT_TRUE(chipSelected(PartyListPage::kBalanceAllKey));
    EXPECT_EQ(field->text(), QStringLiteral("کیان"));
}

// Each case must leave the router at `/parties` for the next. That `pop` gets back there also
// shows that the page pushes its targets instead of replacing the location.
TEST_F(PartyListPageTest, RowsAndButtonsOpenTheirPages)
{
    open();
    struct Case
    {
        const char* what;
        std::function<void()> act;
        QString location;
    };
    const std::vector<Case> cases{
        {"add", [&] { click(PartyListPage::kAddKey); }, QStringLiteral("/parties/new")},
        {"portal invite", [&] { click(PartyListPage::kPortalInviteKey); },
         QStringLiteral("/parties/portal-invite")},
        {"edit button", [&] { pressRowButton(102, PartyRowDelegate::kEditButton); },
         QStringLiteral("/parties/102/edit")},
        {"Enter on a row",
         [&] {
             PagedListView* view = listView();
             view->setFocus();
             // Enter acts on the current row, so both the focus and the current index are set
             // before the key is sent.
             view->setCurrentIndex(view->indexOfKey(PartyListPage::rowKey(104)));
             QTest::keyClick(view, Qt::Key_Return);
         },
         QStringLiteral("/parties/104")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        ASSERT_TRUE(driveUntil([&] { return location() == c.location; }))
            << location().toStdString();
        container->read(routerProvider)->pop();
        ASSERT_TRUE(driveUntil([&] { return location() == QStringLiteral("/parties"); }));
    }
}

// The three ids cover the remainders by 3: 101 has a phone, 102 has none and is inactive, and 103
// has a balance of 0, which must still be shown.
TEST_F(PartyListPageTest, RowsShowPhoneInactivityAndBalance)
{
    parties->answerNext(
        "GET /api/parties",
        {200, Json{{"data", {partyJson(101), partyJson(102, false), partyJson(103)}},
                   {"meta", {{"current_page", 1}, {"last_page", 1}}}}
                  .dump()});
    open();
    PagedListView* view = listView();
    // A missing row would yield empty data and let a negative check pass. For that reason 101 and
    // 102 each have a positive check as well.
    const auto parts = [&](qint64 id) {
        return view->indexOfKey(PartyListPage::rowKey(id))
            .data(PagedListView::kPartKeysRole)
            .toStringList();
    };
    const auto subtitle = [&](qint64 id) {
        return view->indexOfKey(PartyListPage::rowKey(id))
            .data(PartyRowDelegate::kSubtitleRole)
            .toString();
    };
    EXPECT_TRUE(subtitle(101).contains(QStringLiteral("09121000101")));
    EXPECT_FALSE(subtitle(102).contains(QStringLiteral("0912")));
    EXPECT_FALSE(parts(101).contains(PartyListPage::inactiveKey(101)));
    EXPECT_TRUE(parts(102).contains(PartyListPage::inactiveKey(102)));
    EXPECT_TRUE(parts(103).contains(PartyListPage::balanceKey(103)));
}

// One run of the delete dialog: what the server answers, which buttons are pressed, and what must
// come of it.
struct DeleteCase
{
    const char* what;
    // State of the party handed to the flow, which decides whether the refusal offers to
    // deactivate it.
    bool active;
    std::optional<TestResponse> deleteAnswer; // none: deleted
    QString firstAnswer;                      // the key pressed in the question
    QString secondAnswer;                     // in the refusal; empty when none is shown
    std::optional<TestResponse> deactivateAnswer;
    // The expected result of the flow; a party that was merely deactivated counts as not deleted.
    bool deleted;
    // Requests added by this case alone; the test sums them up.
    int deletes;
    int deactivates;
    // Empty means the message is not checked.
    QString snack;
};

TEST_F(PartyListPageTest, DeleteAsksDeletesAndOffersToDeactivateOnARefusal)
{
    const TestResponse refused{422,
                               R"({"message":"این طرف‌حساب فاکتور دارد."})"};
    const std::vector<DeleteCase> cases{
        {"cancelled", true, {}, PartyDeleteKeys::kCancel, {}, {}, false, 0, 0, {}},
        {"deleted",
         true,
         {},
         PartyDeleteKeys::kConfirm,
         {},
         {},
         true,
         1,
         0,
         QStringLiteral("طرف‌حساب حذف شد.")},
        {"refused, then deactivated",
         true,
         refused,
         PartyDeleteKeys::kConfirm,
         PartyDeleteKeys::kDeactivate,
         {},
         false,
         1,
         1,
         QStringLiteral("طرف‌حساب غیرفعال شد.")},
        {"refused, then closed",
         true,
         refused,
         PartyDeleteKeys::kConfirm,
         PartyDeleteKeys::kRefusedClose,
         {},
         false,
         1,
         0,
         {}},
        {"refused, deactivating fails", true, refused, PartyDeleteKeys::kConfirm,
         PartyDeleteKeys::kDeactivate,
         TestResponse{403, R"({"message":"اجازه‌ی این کار را ندارید."})"},
         false, 1, 1, QStringLiteral("اجازه‌ی این کار را ندارید.")},
        {"refused, already inactive",
         false,
         refused,
         PartyDeleteKeys::kConfirm,
         PartyDeleteKeys::kRefusedClose,
         {},
         false,
         1,
         0,
         {}},
    };
    open();
    // The server's log is never cleared, so the expected counts are running totals. Over the six
    // cases the deletes go 0, 1, 2, 3, 4, 5 and the deactivations 0, 0, 1, 1, 2, 2.
    int deletes = 0, deactivates = 0;
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's message, which could otherwise satisfy this case's check.
        snackBars->hideCurrent();
        if (c.deleteAnswer)
            parties->answerNext("DELETE /api/parties/101", *c.deleteAnswer);
        if (c.deactivateAnswer)
            parties->answerNext("POST /api/parties/101/deactivate", *c.deactivateAnswer);
        Party party = Party::fromJson(partyJson(101, c.active));
        // Stays empty while the flow runs, which tells an unfinished flow from one that ended with
        // false.
        std::optional<bool> result;
        // The lambda captures nothing and takes parameters instead: those are kept in the
        // coroutine's frame, whereas captures would die with the temporary lambda at the first
        // suspension. `result` is passed by reference, so the loop waits for it before the
        // iteration ends.
        runDetached([](PartyListPage* screen, ProviderContainer& scope, Party party,
                       std::optional<bool>& result) -> QCoro::Task<> {
            result = co_await confirmAndDeleteParty(screen, scope, party);
        }(page, *container, party, result));
        pressInModal(c.firstAnswer);
        if (!c.secondAnswer.isEmpty()) {
            // The first dialog may still be on screen, so the refusal is recognised by its own key
            // before its buttons are examined.
            ASSERT_TRUE(driveUntil([&] { return inModal(PartyDeleteKeys::kRefused) != nullptr; }));
            EXPECT_EQ(inModal<QPushButton>(PartyDeleteKeys::kDeactivate) != nullptr, c.active);
            pressInModal(c.secondAnswer);
        }
        ASSERT_TRUE(driveUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.deleted);
        deletes += c.deletes;
        deactivates += c.deactivates;
        EXPECT_EQ(requestsTo("DELETE", "/api/parties/101"), deletes);
        EXPECT_EQ(requestsTo("POST", "/api/parties/101/deactivate"), deactivates);
        if (!c.snack.isEmpty())
            EXPECT_TRUE(driveUntil([&] { return snackText() == c.snack; }))
                << snackText().toStdString();
        EXPECT_EQ(modal(), nullptr);
    }
}

// First a complete delete from the row, then a second one abandoned by destroying the window while
// the question is open.
TEST_F(PartyListPageTest, ARowsDeleteButtonRunsTheFlowAndAClosedScreenSendsNothing)
{
    open();
    const int loads = requestsTo("GET", "/api/parties");
    pressRowButton(101, PartyRowDelegate::kDeleteButton);
    pressInModal(PartyDeleteKeys::kConfirm);
    ASSERT_TRUE(driveUntil(
        [&] { return snackText() == QStringLiteral("طرف‌حساب حذف شد."); }));
    // The delete reloads the list.
    ASSERT_TRUE(driveUntil([&] { return requestsTo("GET", "/api/parties") == loads + 1; }));
    awaitSettled();

    // Party 101 is listed again, because the scripted pages ignore the delete.
    pressRowButton(101, PartyRowDelegate::kDeleteButton);
    ASSERT_TRUE(driveUntil([&] { return inModal(PartyDeleteKeys::kConfirm) != nullptr; }));
    // Destroys the page while the flow is suspended on the question. The event rounds that follow
    // give it the chance to resume, and it must then send nothing.
    window.reset();
    processEvents(5);
    EXPECT_EQ(modal(), nullptr);
    // The one request is from the first, confirmed delete.
    EXPECT_EQ(requestsTo("DELETE", "/api/parties/101"), 1);
}

} // namespace
} // namespace orvane
