// A party's page against a scripted server: the route's id, the app bar while loading and for an
// active or inactive party, settling with no, one or several treasury accounts, the cheques tab
// read afresh on each visit, invoice rows that keep their type, a delete landing on the list,
// the statement's strips, rows, erase menu and single-flight export, and the insights cards.

#include "features/parties/party_detail_page.h"
#include "features/parties/party_insights_tab.h"
#include "features/parties/party_records_tabs.h"
#include "features/parties/party_statement_rows.h"
#include "features/parties/party_statement_tab.h"
#include "formatting/formatting_providers.h"
#include "parties/parties_providers.h"
#include "parties/party_statement_print_data.h"
#include "platform/router/router.h"
#include "platform/ui/snack_bar_host.h"
#include "router/app_router.h"
#include "support/general_client_fixture.h"
#include "support/list_rows.h"
#include "treasury/models/treasury_account.h"
#include "treasury/models/treasury_values.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/feature_entries.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_footer.h"
#include "widgets/router_entry.h"
#include "widgets/row_columns.h"
#include "widgets/soft_card.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// The name holds a run of two spaces and a run of three. The app bar test expects both kept as
// they are, and the export test expects each run to become a single hyphen in the file name, so
// tidying the string here would empty both checks of meaning.
Json partyJson(bool active = true)
{
    return Json{{"id", 7},
                {"type", "customer"},
                {"name", "بازرگانی  نور   شرق"},
                {"is_active", active},
                {"outstanding_balance", 120000}};
}

// The settle test varies just the id and the active flag. The id also goes into the name, so two
// accounts in one list can be told apart.
Json accountJson(qint64 id, bool active)
{
    return Json{{"id", id},
                {"type", "cash"},
                {"name", "صندوق " + std::to_string(id)},
                {"account_id", 90},
                {"is_active", active}};
}

// Builds a statement row whose amounts follow from n: row 3 has a debit and a running balance of
// 3000. Keys in `extra` win over these defaults, so a test can turn the same row into a zero row
// or attach a source document.
Json rowJson(int n, Json extra = Json::object())
{
    Json row{{"date", "2025-03-21"},
             {"entry_number", std::to_string(n)},
             {"description", "ردیف " + std::to_string(n)},
             {"debit", 1000 * n},
             {"credit", 0},
             {"running_balance", 1000 * n}};
    // Assigning by key replaces a default or adds a new field, as the case may be: `{"debit", 0}`
    // overwrites 3000 in row 3, while `source_id` is new to the row.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

// Answers one party's page: the party, its statement in scripted pages, the treasury accounts,
// its invoices and cheques, with each request counted.
class ScriptedParty
{
public:
    // The handler runs on the server's side while a test edits the script, so a test takes this
    // lock before touching the fields below. Holding it also stalls the server's answers, which
    // the app bar test uses to keep the page loading.
    std::mutex mutex;
    // Live state, not just a fixture: the activate and deactivate routes write to it, so a later
    // read of the party returns the changed flag.
    Json party = partyJson();
    Json accounts = Json::array();
    // Must hold at least one page, since the handler indexes it with the page number less one. A
    // statement without rows is therefore one empty array, not an empty vector. The same goes for
    // `chequePages`.
    std::vector<Json> statementPages{Json::array()};
    Json invoices = Json::array();
    // By page when set, else the one page of `invoices`.
    std::vector<Json> invoicePages;
    std::vector<Json> chequePages{Json::array()};
    // Keyed by method and path without the query, such as "GET /api/cheques", so reads of
    // different pages of one list add up under one key.
    std::map<std::string, int> hits;

    // Matches the whole "METHOD path" text and answers from the script. The lock is held from
    // start to end, so a request sees the script either before or after a test's edit, not halfway
    // through it.
    TestResponse handle(const TestRequest& request)
    {
        std::lock_guard lock(mutex);
        const std::string route = request.method + " " + request.path;
        // Counted before the route is matched, so a request that ends in the 404 at the bottom is
        // counted too.
        ++hits[route];
        const QUrlQuery query(QString::fromStdString(request.rawQuery));
        // A missing or unreadable page parameter converts to 0 and is raised to 1, so a plain
        // request gets the first page.
        const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
        // Wraps the data with the paging fields the lists go by: with `last` at 3, a request for
        // page 1 or 2 tells the client that more follows, and page 3 that it has reached the end.
        const auto paged = [&](Json data, int last) {
            return TestResponse{
                200, Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", last}}}}
                         .dump()};
        };
        if (route == "GET /api/parties/7")
            return {200, Json{{"data", party}}.dump()};
        if (route == "GET /api/parties/8")
            return {404, R"({"message":"طرف‌حساب پیدا نشد."})"};
        if (route == "POST /api/parties/7/deactivate" || route == "POST /api/parties/7/activate") {
            // The slash in the suffix matters: "/deactivate" also ends in "activate", but not in
            // "/activate", so it sets the flag to false.
            party["is_active"] = route.ends_with("/activate");
            return {200, Json{{"data", party}}.dump()};
        }
        if (route == "DELETE /api/parties/7")
            return {200, R"({"message":"ok"})"};
        if (route == "GET /api/treasury-accounts")
            return {200, Json{{"data", accounts}}.dump()};
        if (route == "GET /api/parties/7/statement") {
            const int last = int(statementPages.size());
            // The page is clamped to the last one before it becomes an index: with three pages,
            // page 2 reads index 1 and page 5 reads index 2. Both balances are the same on each
            // page, whatever the rows say.
            return paged(Json{{"opening_balance", 5000},
                              {"closing_balance", 9000},
                              {"rows", statementPages[size_t(std::min(page, last) - 1)]}},
                         last);
        }
        // Has to stand before the plain invoices branch, which would otherwise answer first and
        // leave the scripted pages unread.
        if (route == "GET /api/invoices" && !invoicePages.empty()) {
            const int last = int(invoicePages.size());
            return paged(invoicePages[size_t(std::min(page, last) - 1)], last);
        }
        if (route == "GET /api/invoices")
            return paged(invoices, 1);
        if (route == "GET /api/cheques") {
            const int last = int(chequePages.size());
            return paged(chequePages[size_t(std::min(page, last) - 1)], last);
        }
        return {404, R"({"message":"no route"})"};
    }
};

// Runs the program's own party page in a real router and provider container, with the network
// answered by `script`. The other routes are stubs, and the transaction sheet and the PDF builder
// are replaced by recorders, so a test checks what the page asked for in `sheets` and `built` and
// where it went in `location()`.
class PartyDetailPageTest : public testing::GeneralClientFixture
{
protected:
    PartyDetailPageTest()
    {
        // Set before a widget exists, so the page is laid out right to left from its first layout.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        activeTenant = 1;
        storeSession(QStringLiteral("token"));
        // The handler copies the shared pointer, so the script lives as long as the handler does,
        // whichever of the server and the fixture lets go first.
        server.setHandler(
            [script = script](const TestRequest& request) { return script->handle(request); });
        std::vector<Override> overrides;
        // Both base addresses lead to the one scripted server, so requests to either service land
        // in the same handler and the same counters.
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        overrides.push_back(activeTenantReaderProvider.overrideWithValue(activeTenantReader()));
        // Reports failure at once and sends nothing, so no refresh request gets mixed into the
        // counted traffic.
        overrides.push_back(tokenRefresherProvider.overrideWithValue(
            TokenRefresher([]() -> QCoro::Task<bool> { co_return false; })));
        // Stands in for the sheet: it records which account, party and direction it was asked to
        // open with, and finishes at once, so the settle flow runs through without a dialog to
        // close.
        overrides.push_back(
            manualTreasuryTransactionSheetProvider.overrideWithValue(ManualTransactionSheetOpener(
                [this](QWidget*, ProviderContainer&, TreasuryAccount account,
                       std::optional<Party> party, TreasuryTransactionType type) -> QCoro::Task<> {
                    sheets.push_back({account.id, party ? party->id : 0, type});
                    co_return;
                })));
        // Keeps the data the page wanted printed and returns four bytes in place of a document.
        // The export then goes on to its save dialog as if a PDF had been made.
        overrides.push_back(
            partyStatementPdfBuilderProvider.overrideWithValue(PartyStatementPdfBuilder(
                [this](PartyStatementPrintData data) -> QCoro::Task<QByteArray> {
                    built.push_back(data);
                    co_return QByteArray("%PDF");
                })));
        overrides.push_back(routerProvider.overrideWith([this](Ref&) {
            RouterConfig config;
            config.initialLocation = QStringLiteral("/parties");
            for (const char* location :
                 {"/parties", "/parties/:id/edit", "/invoices/:id", "/cheques/:id"})
                config.routes.push_back(
                    Route::page(QString::fromLatin1(location), [](const RouteState& s) {
                        // A stub is a bare label, so `page()` gives null while one is on top.
                        // Tests rely on that to see when a pop has brought the party page back.
                        auto* stub = new QLabel(s.location);
                        stub->setObjectName(QStringLiteral("stub"));
                        return stub;
                    }));
            // Built by the program's own route table rather than by constructing the page here, so
            // its parsing of the id is tested along with the page.
            config.routes.push_back(
                Route::page(QStringLiteral("/parties/:id"),
                            [this](const RouteState& s) -> QWidget* { return appRouteFor(s); }));
            auto router = std::make_shared<Router>(config);
            router->start();
            return router;
        }));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    ~PartyDetailPageTest() override
    {
        // The order matters. The widgets were built from the container and go while it is still
        // alive; the events then let work they queued run out; the server stops next, and the
        // container goes last.
        window.reset();
        processEvents(5);
        server.stop();
        container.reset();
    }

    // The program's own route for "/parties/:id", built from its route table.
    QWidget* appRouteFor(const RouteState& state)
    {
        const auto find = [](const std::vector<Route>& routes) -> const Route* {
            for (const Route& route : routes)
                if (route.pattern == QStringLiteral("/parties/:id"))
                    return &route;
            return nullptr;
        };
        // An entry of the table is either a single route or a shell holding a list of routes, so
        // the pattern is looked for in both kinds.
        for (const RouteEntry& entry : appRoutes(*container)) {
            const Route* found = nullptr;
            if (const auto* route = std::get_if<Route>(&entry))
                found = find({*route});
            else
                found = find(std::get<ShellRoute>(entry).routes);
            if (found)
                return found->build(state, nullptr);
        }
        return nullptr;
    }

    // The window is made on the first call and kept after that, so `width` counts only then. Later
    // calls just navigate; a test that wants another width resizes the window itself.
    void open(const QString& location = QStringLiteral("/parties/7"), int width = 560)
    {
        Router& router = *container->read(routerProvider);
        if (!window) {
            window = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(router.view());
            snackBars = new SnackBarHost(window.get(), clock);
            window->resize(width, 900);
            window->show();
        }
        router.go(location);
        processEvents();
    }
    // Off the page, so the next open builds it afresh.
    void leave()
    {
        // Loops call `leave()` before their first `open()`, when there is no window yet. Then
        // there is nothing to navigate away from.
        if (window)
            container->read(routerProvider)->go(QStringLiteral("/parties"));
        processEvents(5);
    }
    // Null whenever the router's current page is something else, such as a stub or the label shown
    // for a bad id.
    PartyDetailPage* page()
    {
        return qobject_cast<PartyDetailPage*>(container->read(routerProvider)->currentPage());
    }
    // The name appears once the party has been read. The extra round of events lets what follows
    // from that, such as layout and further reads, get under way before the test looks.
    void awaitParty()
    {
        ASSERT_TRUE(driveUntil([&] { return visible(QStringLiteral("party-detail-name")); }));
        processEvents();
    }
    // Searches all matches instead of taking the first, because a key may occur more than once in
    // the window: both the statement and the cheques tab show an "empty-state-message". A widget
    // inside a hidden parent does not count as visible, so a tab out of sight is passed over.
    template<typename W = QWidget> W* visible(const QString& key)
    {
        for (W* widget : window->findChildren<W*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    void click(const QString& key)
    {
        // Asks for a visible button, so a test cannot press one that the user would not see.
        auto* button = visible<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }
    int hits(const std::string& route)
    {
        // Do not call this while the test itself holds the script's mutex: it is not recursive,
        // and the call would block for good. A route that was not requested yet gives 0, as the
        // map creates the entry on lookup.
        std::lock_guard lock(script->mutex);
        return script->hits[route];
    }
    QString location() { return container->read(routerProvider)->location(); }
    // Joins the texts of the bar's labels with line breaks, so comparing the result with a single
    // sentence also requires that no other label has a text of its own. Gives an empty string when
    // no bar is up, which lets a test poll it.
    QString lastMessage()
    {
        QWidget* bar = snackBars->current();
        if (!bar)
            return {};
        QStringList texts;
        for (QLabel* label : bar->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(u'\n');
    }
    // The row of a painted list shown on the page, or an invalid index.
    QModelIndex rowOf(const QString& listKey, const QString& rowKey)
    {
        // The index is invalid both while the list is not on screen and while it lacks the row, so
        // one check waits for either.
        auto* list = visible<PagedListView>(listKey);
        return list ? list->indexOfKey(rowKey) : QModelIndex();
    }
    PartyStatementTab* statementTab() { return window->findChild<PartyStatementTab*>(); }
    // An open menu is a window of its own and not found under `window`, so the application's
    // top-level widgets are searched for one that is visible and has this name.
    static QMenu* openMenu(const QString& key)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top);
                menu && menu->isVisible() && menu->objectName() == key)
                return menu;
        return nullptr;
    }
    // The tab is tested for first, as it may not exist yet when polling starts. Both conditions
    // are needed: the loading sign being gone would also be true before the statement has begun to
    // load.
    void awaitStatement()
    {
        ASSERT_TRUE(driveUntil([&] {
            return statementTab() && !visible(PartyStatementTab::kLoadingKey) &&
                   visible(PartyStatementTab::kOpeningKey);
        }));
        processEvents();
    }

    // What the replaced sheet opener was called with. A party of 0 means that none was passed.
    struct Sheet
    {
        qint64 account;
        qint64 party;
        TreasuryTransactionType type;
    };
    std::shared_ptr<ScriptedParty> script = std::make_shared<ScriptedParty>();
    std::vector<Sheet> sheets;
    std::vector<PartyStatementPrintData> built;
    std::unique_ptr<QWidget> window;
    // Null until the first `open()`, so `lastMessage()` needs a page opened before it.
    SnackBarHost* snackBars = nullptr;
};

// A statement row's entry number reads "#" and then its code, left to right as one unit, also
// when the row is painted right to left: not "T-1#" with the sign after the code.
TEST(PartyStatementRows, TheEntryNumberKeepsItsSignBeforeTheCode)
{
    // The two codes behave differently in right-to-left text. By the Unicode bidirectional rules a
    // "#" next to digits is treated as part of the number, so "#12" holds together by itself;
    // before the letter of "T-1" it takes the direction of the line and would move to the other
    // side.
    for (const QString& number : {QStringLiteral("T-1"), QStringLiteral("12")}) {
        SCOPED_TRACE(number.toStdString());
        PartyStatementRowsModel* rows = PartyStatementRowDelegate::makeModel(
            [] { return MoneyFormatter(CurrencyUnit::rial); }, nullptr);
        // The model was made with a null last argument, so nobody else frees it and the test takes
        // it over.
        const std::unique_ptr<PartyStatementRowsModel> owned(rows);
        PartyStatementRow row;
        row.date = QDateTime(QDate(2025, 5, 4), QTime(10, 0));
        row.entryNumber = number;
        rows->setItems(PagedItems<PartyStatementRow>({row}));
        // The row's accessible text is a list of parts joined by the Persian comma and a space,
        // and the entry number is the second part.
        const QStringList said =
            rows->index(0, 0).data(Qt::AccessibleTextRole).toString().split(QStringLiteral("، "));
        ASSERT_GE(said.size(), 2);
        const QString text = said[1];
        // Laid out as a right-to-left row paints it.
        QTextLayout layout(text, QApplication::font());
        // The direction is forced, because otherwise the layout could choose it from the text
        // itself, and a code starting with a Latin letter would come out left to right without
        // testing anything.
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough to hold the text on one line, so both positions below are measured on the
        // same line.
        line.setLineWidth(1000);
        layout.endLayout();
        // The positions are searched for, not assumed to be 0 and 1, since the text may carry
        // invisible direction marks around the code.
        const int sign = int(text.indexOf(u'#'));
        const int first = int(text.indexOf(number.front()));
        ASSERT_GE(sign, 0);
        // Smaller x is further left. In a left-to-right unit the sign's x comes before the code's;
        // had the sign been laid out from right to left, it would stand at the far right with the
        // larger x.
        EXPECT_LT(line.cursorToX(sign), line.cursorToX(first)) << "the sign stands after the code";
    }
}

// "-7" and "%2B7", which is "+7" encoded, are listed because a usual integer conversion accepts a
// sign. "7a" checks that a leading number is not enough.
TEST_F(PartyDetailPageTest, OnlyADecimalIdOpensThePage)
{
    const struct
    {
        const char* location;
        bool opens;
    } cases[] = {{"/parties/7", true},
                 {"/parties/abc", false},
                 {"/parties/7a", false},
                 {"/parties/-7", false},
                 {"/parties/%2B7", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // Leaves the page of the previous case, so a page found after `open()` was built for this
        // location.
        leave();
        open(QString::fromLatin1(c.location));
        EXPECT_EQ(page() != nullptr, c.opens);
        if (!c.opens) {
            // For a bad id the route gives a plain label as the whole page, so the message is read
            // from the current page itself.
            auto* shown = qobject_cast<QLabel*>(container->read(routerProvider)->currentPage());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->text(), QStringLiteral("طرف‌حساب یافت نشد."));
        }
    }
}

TEST_F(PartyDetailPageTest, AppBarFollowsThePartyAndAMissingPartyEndsInTheErrorView)
{
    // With the script locked the server cannot answer, so the page is certain to be loading during
    // the checks below, however fast the machine is.
    std::unique_lock hold(script->mutex);
    open();
    auto* bar = window->findChild<OrvaneSubPageAppBar*>();
    ASSERT_NE(bar, nullptr);
    // Until the party is read the bar has a generic title and offers neither edit nor menu, since
    // both need a party to act on.
    EXPECT_EQ(bar->title(), QStringLiteral("طرف‌حساب"));
    EXPECT_EQ(visible(PartyDetailPage::kEditKey), nullptr);
    EXPECT_EQ(visible(PartyDetailPage::kMenuKey), nullptr);
    // Must come before the wait: `awaitParty()` depends on an answer that the handler cannot give
    // while the lock is held.
    hold.unlock();
    awaitParty();
    EXPECT_EQ(bar->title(), QStringLiteral("بازرگانی  نور   شرق"));
    ASSERT_NE(visible(PartyDetailPage::kMenuKey), nullptr);
    // An action is not a widget, so `visible()` cannot find it. The pointer is used again after
    // the change, which also requires that the page renames the same action instead of making a
    // new menu.
    auto* toggle = window->findChild<QAction*>(PartyDetailPage::kMenuToggleKey);
    EXPECT_EQ(toggle->text(), QStringLiteral("غیرفعال کردن"));
    EXPECT_EQ(visible(QStringLiteral("party-detail-inactive")), nullptr);

    // Deactivated from the menu: the server's party comes back inactive.
    toggle->trigger();
    // The badge depends on the party's state after the answer, so waiting for it covers the whole
    // way from the menu through the server and back to the page.
    ASSERT_TRUE(driveUntil([&] { return visible(QStringLiteral("party-detail-inactive")); }));
    EXPECT_EQ(toggle->text(), QStringLiteral("فعال‌سازی"));
    EXPECT_EQ(lastMessage(), QStringLiteral("طرف‌حساب غیرفعال شد."));
    EXPECT_FALSE(page()->isBusy());
    // Both settle buttons stay for an inactive party.
    EXPECT_NE(visible(PartyDetailPage::kReceiveKey), nullptr);
    EXPECT_NE(visible(PartyDetailPage::kPayKey), nullptr);

    // A numeric id the server does not know: its message in the error view.
    leave();
    open(QStringLiteral("/parties/8"));
    ASSERT_TRUE(driveUntil([&] { return visible(QStringLiteral("error-state-message")); }));
    EXPECT_EQ(visible<QLabel>(QStringLiteral("error-state-message"))->text(),
              QStringLiteral("طرف‌حساب پیدا نشد."));
}

// Runs the settle buttons with no, one and two active accounts. With none the user gets a message,
// with one the sheet opens directly, and with more a picker comes in between. Account 3 is
// inactive in each case and must not be picked or counted.
TEST_F(PartyDetailPageTest, SettleChoosesAmongActiveAccountsOnly)
{
    struct Case
    {
        const char* what;
        Json accounts;
        QString button;
        std::set<qint64> offered; // empty: no picker
        // Empty when no sheet may open and the message is expected instead. In the case of several
        // it is the account to pick, and it is 5 and not 4, so a page that took the first active
        // one would fail.
        std::optional<qint64> sheetAccount;
    };
    const std::vector<Case> cases{
        {"none, even after reloading",
         Json::array({accountJson(3, false)}),
         PartyDetailPage::kReceiveKey,
         {},
         std::nullopt},
        {"one active",
         Json::array({accountJson(3, false), accountJson(4, true)}),
         PartyDetailPage::kPayKey,
         {},
         4},
        {"several",
         Json::array({accountJson(4, true), accountJson(3, false), accountJson(5, true)}),
         PartyDetailPage::kReceiveKey,
         {4, 5},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(script->mutex);
            script->accounts = c.accounts;
        }
        // The checks read `sheets.front()`, so a sheet left from the case before would be taken
        // for this one.
        sheets.clear();
        leave();
        // The container serves all the cases, and the account list it has cached is the one from
        // the previous case. Dropping it makes the page read the accounts scripted above.
        container->invalidate(treasuryAccountListControllerProvider);
        open();
        awaitParty();
        // Taken after the page has settled, so that a higher count later can be put down to the
        // press of the button.
        const int listed = hits("GET /api/treasury-accounts");
        click(c.button);
        if (!c.offered.empty()) {
            // The picker opens in a window of its own, so it is looked for under the visible
            // top-level widgets and not under `window`.
            ASSERT_TRUE(driveUntil([&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible() &&
                        top->findChild<QWidget*>(PartyDetailPage::kSettleSheetKey))
                        return true;
                return false;
            }));
            std::set<qint64> offered;
            // Tries the ids used by the cases, the inactive 3 among them, and gathers those with a
            // row on screen. Comparing the whole set catches a missing account as well as one too
            // many.
            for (qint64 id : {3, 4, 5})
                if (testing::shownRow(PartyDetailPage::settleOptionKey(id)))
                    offered.insert(id);
            EXPECT_EQ(offered, c.offered) << "inactive accounts are never offered";
            ASSERT_TRUE(testing::clickShownRow(PartyDetailPage::settleOptionKey(*c.sheetAccount)));
        }
        if (c.sheetAccount) {
            ASSERT_TRUE(driveUntil([&] { return !sheets.empty(); }));
            EXPECT_EQ(sheets.front().account, *c.sheetAccount);
            EXPECT_EQ(sheets.front().party, 7);
            // Receiving from the party is a receipt and paying it is a payment, so swapped buttons
            // would fail here.
            EXPECT_EQ(sheets.front().type, c.button == PartyDetailPage::kReceiveKey
                                               ? TreasuryTransactionType::receipt
                                               : TreasuryTransactionType::payment);
        } else {
            // No active account was found, so the page reads the list once more before giving up,
            // in case an account was added elsewhere. The message comes after that read, which is
            // why it is safe to compare the counts below it.
            ASSERT_TRUE(driveUntil([&] {
                return lastMessage() == QStringLiteral("ابتدا یک حساب خزانه تعریف کنید.");
            }));
            EXPECT_GT(hits("GET /api/treasury-accounts"), listed) << "the list was read again";
            EXPECT_TRUE(sheets.empty());
        }
    }
}

TEST_F(PartyDetailPageTest, TabsReadTheirListsAndRowsOpenTheirDocuments)
{
    {
        std::lock_guard lock(script->mutex);
        // The two invoices differ in type, and the locations expected further down show why: a
        // purchase return carries its type in the query, while a sales invoice opens without one.
        const auto invoice = [](qint64 id, const char* type, const char* number) {
            return Json{{"id", id},          {"type", type},         {"party_id", 7},
                        {"number", number},  {"date", "2025-03-21"}, {"status", "issued"},
                        {"currency", "IRR"}, {"subtotal", 40000},    {"discount_total", 0},
                        {"tax_total", 0},    {"total", 40000}};
        };
        script->invoices =
            Json::array({invoice(31, "purchase_return", "PR-1"), invoice(32, "sales", "S-2")});
    }
    open();
    awaitParty();
    EXPECT_EQ(page()->tab(), PartyTab::statement);

    click(PartyDetailPage::tabKey(PartyTab::cheques));
    // The count is 1 on the first visit and must reach 2 on the next, so a tab that merely showed
    // its earlier result again would hang here and fail.
    ASSERT_TRUE(driveUntil([&] { return hits("GET /api/cheques") == 1; }));
    click(PartyDetailPage::tabKey(PartyTab::invoices));
    ASSERT_TRUE(driveUntil([&] {
        return rowOf(PartyInvoicesTab::kKeys.list, PartyInvoicesTab::rowKey(31)).isValid();
    }));
    // Every type of the party's invoices: the request names no type.
    {
        const auto requests = server.requests();
        // Searched from the end, so the latest read of the invoices is judged, whatever other
        // requests came in between.
        const auto it = std::find_if(requests.rbegin(), requests.rend(), [](const TestRequest& r) {
            return r.path == "/api/invoices";
        });
        ASSERT_NE(it, requests.rend());
        const QUrlQuery query(QString::fromStdString(it->rawQuery));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("party_id")), QStringLiteral("7"));
        EXPECT_FALSE(query.hasQueryItem(QStringLiteral("type")));
    }
    // Back to the cheques: read again.
    click(PartyDetailPage::tabKey(PartyTab::cheques));
    ASSERT_TRUE(driveUntil([&] { return hits("GET /api/cheques") == 2; }));
    // The script has one empty page of cheques by default, so the second visit ends in the empty
    // message.
    ASSERT_TRUE(driveUntil([&] {
        return visible<QLabel>(QStringLiteral("empty-state-message")) &&
               visible<QLabel>(QStringLiteral("empty-state-message"))->text() ==
                   PartyChequesTab::kEmptyText;
    }));

    // A row opens by a click as by Enter.
    const struct
    {
        qint64 invoice;
        bool byKey;
        QString location;
    } opens[] = {{31, false, QStringLiteral("/invoices/31?type=purchase_return")},
                 {32, false, QStringLiteral("/invoices/32")},
                 {31, true, QStringLiteral("/invoices/31?type=purchase_return")}};
    for (const auto& o : opens) {
        SCOPED_TRACE(o.location.toStdString());
        click(PartyDetailPage::tabKey(PartyTab::invoices));
        const QString key = PartyInvoicesTab::rowKey(o.invoice);
        ASSERT_TRUE(driveUntil([&] { return rowOf(PartyInvoicesTab::kKeys.list, key).isValid(); }));
        // Lets the layout finish, since the click below depends on where the row stands.
        processEvents(3);
        auto* list = visible<PagedListView>(PartyInvoicesTab::kKeys.list);
        const QModelIndex row = list->indexOfKey(key);
        if (o.byKey) {
            list->setFocus(Qt::TabFocusReason);
            // Enter acts on the current row, so focus alone would not choose which invoice opens.
            list->setCurrentIndex(row);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // A row is painted and has no widget of its own, so the click goes to the viewport at
            // the middle of the row's rectangle.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        }
        ASSERT_TRUE(driveUntil([&] { return location() == o.location; }))
            << location().toStdString();
        // Goes back to the party page for the next round. The invoice is a stub, so `page()` is
        // null until the pop has taken effect.
        container->read(routerProvider)->pop();
        ASSERT_TRUE(driveUntil([&] { return page() != nullptr; }));
    }
}

// Long lists in the tabs: the rows are painted, so two pages of records build no widget per
// record, and a row of the second page opens its document.
TEST_F(PartyDetailPageTest, LongTabListsBuildNoWidgetPerRecord)
{
    // Serves both as the page size and as the limit for widgets: a tab with one widget per record
    // would have at least 50 of them.
    constexpr int kPerPage = 50;
    {
        std::lock_guard lock(script->mutex);
        for (int page = 0; page < 2; ++page) {
            Json invoices = Json::array();
            Json cheques = Json::array();
            for (int i = 0; i < kPerPage; ++i) {
                // The first page has ids 100 to 149 and the second 150 to 199, so no key occurs
                // twice and the last row is known in advance.
                const int id = 100 + page * kPerPage + i;
                invoices.push_back(Json{{"id", id},
                                        {"type", "sales"},
                                        {"party_id", 7},
                                        {"number", "S-" + std::to_string(id)},
                                        {"date", "2025-03-21"},
                                        {"status", "issued"},
                                        {"currency", "IRR"},
                                        {"subtotal", 1000 * id},
                                        {"discount_total", 0},
                                        {"tax_total", 0},
                                        {"total", 1000 * id}});
                cheques.push_back(Json{{"id", id},
                                       {"direction", "receivable"},
                                       {"cheque_number", std::to_string(5000 + id)},
                                       {"bank_name", "ملت"},
                                       {"due_date", "2025-04-01T00:00:00Z"},
                                       {"status", "in_hand"},
                                       {"amount", 2000 * id},
                                       {"party_id", 7}});
            }
            script->invoicePages.push_back(invoices);
            // The first page replaces the empty one the script starts with. If it were appended,
            // the tab would open on an empty page and the records would begin on page 2.
            if (page == 0)
                script->chequePages = {cheques};
            else
                script->chequePages.push_back(cheques);
        }
    }
    open();
    awaitParty();
    // Both tabs go through the same steps, so the table holds just what differs: keys, the way a
    // row key is made, and the document's location with %1 for the id.
    const struct
    {
        PartyTab tab;
        QString list;
        QString loadMore;
        std::function<QString(qint64)> rowKey;
        QString location;
    } tabs[] = {{PartyTab::invoices, PartyInvoicesTab::kKeys.list, PartyInvoicesTab::kKeys.loadMore,
                 PartyInvoicesTab::rowKey, QStringLiteral("/invoices/%1")},
                {PartyTab::cheques, PartyChequesTab::kKeys.list, PartyChequesTab::kKeys.loadMore,
                 PartyChequesTab::rowKey, QStringLiteral("/cheques/%1")}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.list.toStdString());
        click(PartyDetailPage::tabKey(t.tab));
        ASSERT_TRUE(driveUntil([&] { return rowOf(t.list, t.rowKey(100)).isValid(); }));
        processEvents(3);
        auto* list = visible<PagedListView>(t.list);
        // Climbs from the list to the tab that holds it, so the count takes in the footer and
        // other parts of the tab, not the list alone.
        QWidget* tab = list->parentWidget();
        while (tab && !qobject_cast<PartyInvoicesTab*>(tab) && !qobject_cast<PartyChequesTab*>(tab))
            tab = tab->parentWidget();
        ASSERT_NE(tab, nullptr);
        const qsizetype widgets = tab->findChildren<QWidget*>().size();
        EXPECT_LT(widgets, kPerPage) << "a widget per record";

        click(t.loadMore);
        // 100 + 2 * 50 - 1 = 199, the last record of the second page. Its row can appear only
        // after that page has been read.
        const qint64 last = 100 + 2 * kPerPage - 1;
        ASSERT_TRUE(driveUntil([&] { return rowOf(t.list, t.rowKey(last)).isValid(); }));
        processEvents(3);
        EXPECT_EQ(list->model()->rowCount(), 2 * kPerPage);
        // Leaves room for two widgets of the tab's own, far below the 50 that a widget for each
        // new record would bring.
        EXPECT_LE(tab->findChildren<QWidget*>().size(), widgets + 2)
            << "the second page added widgets";
        EXPECT_EQ(visible(t.loadMore), nullptr) << "no page after the last";

        const QModelIndex row = list->indexOfKey(t.rowKey(last));
        // The row lies below the visible part at first, where its rectangle is outside the
        // viewport and a click at its centre would hit nothing.
        list->scrollTo(row);
        processEvents(3);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        ASSERT_TRUE(driveUntil([&] { return location() == t.location.arg(last); }))
            << location().toStdString();
        container->read(routerProvider)->pop();
        ASSERT_TRUE(driveUntil([&] { return page() != nullptr; }));
    }
}

TEST_F(PartyDetailPageTest, ADeleteOpenedDirectlyLandsOnTheList)
{
    open();
    awaitParty();
    window->findChild<QAction*>(PartyDetailPage::kMenuDeleteKey)->trigger();
    QAbstractButton* confirm = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        // The confirmation is a separate window. The assignment inside the return keeps the button
        // for the click while it also ends the polling.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                if (auto* button =
                        top->findChild<QAbstractButton*>(QStringLiteral("party-delete-confirm")))
                    return (confirm = button) != nullptr;
        return false;
    }));
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The page was reached by `go`, not from a list beneath it, so after the delete the page has
    // to lead to the list itself instead of staying on a party that is gone.
    ASSERT_TRUE(driveUntil([&] { return location() == QStringLiteral("/parties"); }));
    EXPECT_EQ(hits("DELETE /api/parties/7"), 1);
}

TEST_F(PartyDetailPageTest, StatementStripsRowsAndEraseMenu)
{
    {
        std::lock_guard lock(script->mutex);
        // Five rows on pages of 3, 1 and 1. The first names an invoice, the second has an id that
        // is not a number, the third is a transaction that may not be erased, the fourth has
        // neither a document nor a transaction, and the fifth can be erased. Row keys count from
        // 0, so the fifth is `rowKey(4)`.
        script->statementPages = {
            Json::array({rowJson(1, {{"source_type", "App\\Models\\Invoice"}, {"source_id", 42}}),
                         rowJson(2, {{"source_type", "App\\Models\\Cheque"}, {"source_id", "4x"}}),
                         rowJson(3, {{"treasury_transaction_id", 9},
                                     {"can_erase", false},
                                     {"erase_blocked_reason", "در سند بسته است."},
                                     {"debit", 0},
                                     {"running_balance", 0}})}),
            Json::array({rowJson(4)}),
            Json::array({rowJson(5, {{"treasury_transaction_id", 10}, {"can_erase", true}})})};
    }
    open();
    awaitParty();
    awaitStatement();
    // Three pages: the closing strip only after the third. The rows shown stay as they are and
    // only the new ones are measured: a long statement is not laid out afresh for each page.
    auto* list = visible<PagedListView>(PartyStatementTab::kRowsKey);
    ASSERT_NE(list, nullptr);
    auto* delegate = qobject_cast<PagedRowDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 3);
    // The footer the pages come through stays, with its button and its height: the spinner
    // stands in the button's place, so nothing above the footer is laid out again for it.
    const QPointer<QWidget> moreButton = visible(PartyStatementTab::kLoadMoreKey);
    ASSERT_TRUE(moreButton);
    QPointer<PagedListFooter> footer;
    // Climbs the parents of the button until the footer is met, and stops at the top of the tree
    // if there is none.
    for (QWidget* up = moreButton; up && !footer; up = up->parentWidget())
        footer = qobject_cast<PagedListFooter*>(up);
    ASSERT_TRUE(footer);
    processEvents(3);
    const int footerHeight = footer->height();
    for (int more = 0; more < 2; ++more) {
        EXPECT_EQ(visible(PartyStatementTab::kClosingKey), nullptr);
        // The delegate's counter keeps running, so the difference is what this page cost. Each of
        // the two pages brings one row, so it must be 1; laying out the list afresh would give 4
        // or 5.
        const int measured = delegate->measuredRows();
        click(PartyStatementTab::kLoadMoreKey);
        // The last page may be in already, with the closing strip in the footer's place.
        if (more == 0) {
            ASSERT_TRUE(footer);
            EXPECT_EQ(footer->height(), footerHeight);
        }
        // The first press adds index 3 and the second index 4, after the three rows, 0 to 2, of
        // the first page.
        ASSERT_TRUE(driveUntil(
            [&] { return list->indexOfKey(PartyStatementTab::rowKey(3 + more)).isValid(); }));
        processEvents(3);
        EXPECT_EQ(delegate->measuredRows() - measured, 1);
        if (more == 0) {
            EXPECT_EQ(visible(PartyStatementTab::kLoadMoreKey), moreButton.data());
            EXPECT_EQ(footer->height(), footerHeight);
        }
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        // The list is as tall as its content and has nothing left to scroll by itself. The 1 is
        // there because `QRect::bottom()` is the last row of pixels inside: a row at 200 with
        // height 50 has its bottom at 249 and needs 250. A table adds its header on top.
        EXPECT_EQ(list->height(),
                  list->visualRect(last).bottom() + 1 + (list->showsTable() ? kRowHeaderHeight : 0))
            << "the page scrolls, not it";
    }
    ASSERT_TRUE(driveUntil([&] { return visible(PartyStatementTab::kClosingKey); }));
    EXPECT_EQ(visible(PartyStatementTab::kLoadMoreKey), nullptr);
    // The same object as before the two presses, so focus and position in the list survive loading
    // more.
    EXPECT_EQ(visible<PagedListView>(PartyStatementTab::kRowsKey), list);
    EXPECT_EQ(list->model()->rowCount(), 5);

    // What each row offers: its document on a click, and a receipt's or payment's menu.
    const struct
    {
        int row;
        bool opens;
        bool menu;
        bool erasable;
    } rows[] = {{0, true, false, false},
                {1, false, false, false},
                {2, false, true, false},
                {3, false, false, false},
                {4, false, true, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const QModelIndex index = list->indexOfKey(PartyStatementTab::rowKey(r.row));
        ASSERT_TRUE(index.isValid());
        // An empty route means that the row opens nothing.
        EXPECT_EQ(index.data(PartyStatementRowDelegate::kRouteRole).toString().isEmpty(), !r.opens);
        EXPECT_EQ(index.data(PagedListView::kPartKeysRole)
                      .toStringList()
                      .contains(PartyStatementTab::kRowMenuKey),
                  r.menu);
        // The menu button is painted as well, so it is known by its rectangle, which is empty when
        // the row has none.
        const QRect button = list->buttonRect(index, PartyStatementRowDelegate::kMenuButton);
        ASSERT_EQ(!button.isEmpty(), r.menu);
        // A right click on the row opens its menu at the pointer; a row without one has none.
        const QPoint at = list->visualRect(index).center();
        // Sent straight to the viewport, as there is no row widget to take it. It needs the point
        // in both the viewport's and the screen's coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        processEvents();
        QMenu* menu = openMenu(PartyStatementTab::kRowMenuKey);
        ASSERT_EQ(menu != nullptr, r.menu);
        if (!menu)
            continue;
        EXPECT_EQ(menu->findChild<QAction*>(PartyStatementTab::kRowEraseKey)->isEnabled(),
                  r.erasable);
        // The blocked reason under the disabled entry.
        EXPECT_EQ(menu->findChild<QLabel*>(PartyStatementTab::kRowEraseKey +
                                           QStringLiteral("-reason")) != nullptr,
                  r.row == 2);
        // Closed before the next round, where `openMenu()` would otherwise find this menu and
        // report one for a row without any.
        menu->close();
        processEvents();
    }
    // "تسویه" with no amounts for a zero row.
    const QModelIndex zero = list->indexOfKey(PartyStatementTab::rowKey(2));
    // Row 2 has a debit, a credit and a running balance of 0, so it reads as settled, and its
    // accessible text leaves out the debit instead of announcing a zero.
    EXPECT_EQ(zero.data(PartyStatementRowDelegate::kRunningRole).toString(),
              QStringLiteral("مانده: تسویه"));
    EXPECT_FALSE(zero.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("بدهکار ")));

    // A row that opens nothing stays; the invoice's row opens it by Enter as by a click.
    list->setFocus(Qt::TabFocusReason);
    // This row's source id is "4x", which gives no document to open, so Enter has to leave the
    // page where it is.
    list->setCurrentIndex(list->indexOfKey(PartyStatementTab::rowKey(1)));
    QTest::keyClick(list, Qt::Key_Return);
    processEvents(3);
    EXPECT_NE(location(), QStringLiteral("/invoices/42"));
    list->setCurrentIndex(list->indexOfKey(PartyStatementTab::rowKey(0)));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return location() == QStringLiteral("/invoices/42"); }));
}

TEST_F(PartyDetailPageTest, EmptyStatementAndFilteredRange)
{
    open();
    awaitParty();
    awaitStatement();
    // Without rows there is still an opening strip, but no closing one, and the empty message
    // takes the place of the list.
    EXPECT_NE(visible(PartyStatementTab::kOpeningKey), nullptr);
    EXPECT_EQ(visible(PartyStatementTab::kClosingKey), nullptr);
    EXPECT_EQ(visible<QLabel>(QStringLiteral("empty-state-message"))->text(),
              PartyStatementTab::kEmptyText);
    EXPECT_EQ(visible(PartyStatementTab::kClearKey), nullptr);

    // An open-ended range from one day. The scripted server ignores it and returns no rows either
    // way, so the new message shows that the page itself tells an empty range from an empty
    // statement.
    statementTab()->setRange(QDate(2025, 3, 21), std::nullopt);
    ASSERT_TRUE(driveUntil([&] {
        auto* empty = visible<QLabel>(QStringLiteral("empty-state-message"));
        return empty && empty->text() == PartyStatementTab::kEmptyRangeText;
    }));
    // The button shows the day in the Persian calendar, where 2025-03-21 is 1404/01/01, the first
    // day of the year. The request below must carry the Gregorian form.
    EXPECT_EQ(visible<QPushButton>(PartyStatementTab::kFromKey)->text(),
              QStringLiteral("از 1404/01/01"));
    // Other tabs may still be reading after the statement: its own request is the one that counts.
    const auto requests = server.requests();
    const auto statement =
        std::find_if(requests.rbegin(), requests.rend(), [](const TestRequest& request) {
            return request.path == "/api/parties/7/statement";
        });
    ASSERT_NE(statement, requests.rend());
    EXPECT_EQ(QUrlQuery(QString::fromStdString(statement->rawQuery))
                  .queryItemValue(QStringLiteral("from")),
              QStringLiteral("2025-03-21"));
    click(PartyStatementTab::kClearKey);
    ASSERT_TRUE(driveUntil([&] {
        auto* empty = visible<QLabel>(QStringLiteral("empty-state-message"));
        return empty && empty->text() == PartyStatementTab::kEmptyText;
    }));
    // Clearing brings back the message for the whole statement, hides the clear button and returns
    // the date button to its label without a date.
    EXPECT_EQ(visible(PartyStatementTab::kClearKey), nullptr);
    EXPECT_EQ(visible<QPushButton>(PartyStatementTab::kFromKey)->text(),
              QStringLiteral("از تاریخ"));
}

TEST_F(PartyDetailPageTest, ExportReadsEveryPageOnceAndNamesTheFileSafely)
{
    {
        std::lock_guard lock(script->mutex);
        script->statementPages = {Json::array({rowJson(1)}), Json::array({rowJson(2)})};
    }
    open();
    awaitParty();
    awaitStatement();
    // The tab has read the statement by now, so its reads are taken off before the export's are
    // counted.
    const int statementReads = hits("GET /api/parties/7/statement");
    // Twice at once: one document.
    QMetaObject::invokeMethod(visible<QPushButton>(PartyStatementTab::kExportKey), "click");
    // Both calls are made before events are processed, so the second arrives while the first
    // export is under way. If it started another, `built` would hold two documents.
    QMetaObject::invokeMethod(visible<QPushButton>(PartyStatementTab::kExportKey), "click");
    processEvents();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        // Waits for the save dialog, which opens after the document has been built. It is
        // recognised by its class name among the top-level windows.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->inherits("QFileDialog"))
                return (dialog = top) != nullptr;
        return false;
    }));
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built.front().rows.size(), 2u) << "every page, not the rows on screen";
    EXPECT_EQ(built.front().partyName, QStringLiteral("بازرگانی  نور   شرق"));
    // One read for each of the two pages. The export fetches page 1 again although the tab already
    // shows it.
    EXPECT_EQ(hits("GET /api/parties/7/statement") - statementReads, 2);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // The runs of two and three spaces in the party's name each become one hyphen, so the name
    // holds no blanks.
    EXPECT_EQ(name->text(), QStringLiteral("statement-بازرگانی-نور-شرق.pdf"));
    // The export lasts until the dialog is closed, not just until the file is made, so the button
    // stays disabled while the user chooses a place.
    EXPECT_TRUE(statementTab()->isExporting());
    EXPECT_FALSE(visible<QPushButton>(PartyStatementTab::kExportKey)->isEnabled());
    // Cancelling is also an end of the export: the button must come back, and nothing is built
    // again.
    static_cast<QDialog*>(dialog)->reject();
    ASSERT_TRUE(driveUntil([&] { return !statementTab()->isExporting(); }));
    EXPECT_TRUE(visible<QPushButton>(PartyStatementTab::kExportKey)->isEnabled());
    EXPECT_EQ(built.size(), 1u);
}

// Pressed with the keyboard, the export button has the focus again once the save dialog has
// closed, though it was disabled while the file was made.
TEST_F(PartyDetailPageTest, TheSaveDialogClosesOntoTheExportButton)
{
    open();
    awaitParty();
    awaitStatement();
    window->activateWindow();
    // A widget can hold the keyboard focus only in the active window, so the key press below would
    // go astray without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* exportButton = visible<QPushButton>(PartyStatementTab::kExportKey);
    exportButton->setFocus(Qt::TabFocusReason);
    // Space presses a focused button, so the export starts from the keyboard as the test needs.
    QTest::keyClick(exportButton, Qt::Key_Space);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->inherits("QFileDialog"))
                return (dialog = static_cast<QDialog*>(top)) != nullptr;
        return false;
    }));
    dialog->reject();
    ASSERT_TRUE(driveUntil([&] { return !statementTab()->isExporting(); }));
    // The window manager's part: the offscreen platform gives the window no focus back.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    processEvents();
    // The button lost the focus when it was disabled, so the page has to give it back after
    // enabling it. The message names the widget that has it instead, if the check fails.
    EXPECT_EQ(QApplication::focusWidget(), exportButton)
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "nothing");
}

TEST_F(PartyDetailPageTest, TabRunsDownTheSideColumnBeforeTheTabsAndTheStatement)
{
    {
        std::lock_guard lock(script->mutex);
        // One row is enough for the rows list to be on the page, and the list is the last stop the
        // test looks for.
        script->statementPages = {Json::array({rowJson(1)})};
    }
    open();
    awaitParty();
    awaitStatement();
    // Side by side the cards stand at the start, read first; narrow they stand above the tabs.
    for (const int width : {560, 1200}) {
        SCOPED_TRACE(width);
        // The same page is resized from narrow to wide, so the order has to hold after the layout
        // has changed and not just for a page built at that width.
        window->resize(width, 900);
        processEvents();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        visible(PartyDetailPage::kReceiveKey)->setFocus(Qt::TabFocusReason);
        QStringList visited;
        // Presses Tab until the rows list has been noted. The limit of 40 ends the loop if the
        // focus goes round without reaching it; the missing key then fails below.
        for (int i = 0; i < 40 && !visited.contains(PartyStatementTab::kRowsKey); ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // These must occur in this order, but other stops may lie between them, so a new button on
        // the page does not break the test.
        const QStringList expected{PartyDetailPage::kReceiveKey,
                                   PartyDetailPage::kPayKey,
                                   PartyDetailPage::tabKey(PartyTab::statement),
                                   PartyStatementTab::kFromKey,
                                   PartyStatementTab::kExportKey,
                                   PartyStatementTab::kRowsKey};
        qsizetype last = -1;
        for (const QString& key : expected) {
            const qsizetype at = visited.indexOf(key);
            EXPECT_GT(at, last) << key.toStdString() << " in " << visited.join(u' ').toStdString();
            // A key that was not visited has index -1 and fails the check above. Keeping the
            // larger value stops that miss from lowering the bar: after 0, 1 and -1 the next key
            // must still come after 1.
            last = std::max(last, at);
        }
    }
}

// ---- insights cards ----

class PartyInsightSectionsTest : public ::testing::Test
{
protected:
    PartyInsightSectionsTest() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }

    // Builds the cards for the given insights and returns the names of those shown. The result
    // replaces the earlier `sections`, so `textOf()` reads from the latest call.
    std::set<QString> cardsOf(const PartyInsights& insights, PartyType type = PartyType::customer)
    {
        Party party;
        party.id = 7;
        party.type = type;
        party.name = QStringLiteral("نور");
        sections = std::make_unique<PartyInsightSections>(container, insights, party,
                                                          MoneyFormatter(CurrencyUnit::rial));
        std::set<QString> keys;
        // Direct children only, since each card has named parts inside, such as its labels.
        // Children without a name are layout helpers and are left out.
        for (QWidget* child : sections->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->objectName().isEmpty())
                keys.insert(child->objectName());
        return keys;
    }
    QString textOf(const QString& key)
    {
        auto* label = sections->findChild<QLabel*>(key);
        return label ? label->text() : QString();
    }

    // Declared before `sections` and so destroyed after it, as the cards were built with this
    // container.
    ProviderContainer container;
    std::unique_ptr<PartyInsightSections> sections;
};

TEST_F(PartyInsightSectionsTest, CardsShowOnlyWithTheirData)
{
    PartySalesSummary sales;
    sales.revenue = 1'000'000;
    sales.invoicesCount = 3;
    PartyPaymentBehavior twoPayments;
    twoPayments.paymentsCount = 2;
    // Twelve months, all zero: there is data, but nothing to draw.
    std::vector<PartyTrendPoint> flat(12, PartyTrendPoint{QStringLiteral("ماه"), 0});
    PartyRelationship relation;
    relation.invoicesCount = 3;
    relation.daysSinceLast = 0;

    // `cards` is the complete set expected, so a card that should stay hidden fails a case just as
    // a missing one does.
    struct Case
    {
        const char* what;
        std::function<void(PartyInsights&)> fill;
        std::set<QString> cards;
    };
    const std::vector<Case> cases{
        {"nothing at all", [](PartyInsights&) {}, {QStringLiteral("party-insights-empty")}},
        {"sales, a limit and a customer's payments",
         [&](PartyInsights& i) {
             i.summary = sales;
             // A credit card needs a limit. The figures agree with each other: 9,000,000 used of
             // 10,000,000 leaves 1,000,000, which is 90 percent.
             i.credit.limit = 10'000'000;
             i.credit.used = 9'000'000;
             i.credit.remaining = 1'000'000;
             i.credit.percent = 90;
             i.isCustomer = true;
             i.paymentBehavior = twoPayments;
         },
         {QStringLiteral("party-insights-hero"), QStringLiteral("party-credit-card"),
          QStringLiteral("party-payment-card")}},
        {"a flat trend hides, the relationship shows",
         [&](PartyInsights& i) {
             i.summary = sales;
             // The trend is present but flat, so the expected set has no card for it. The same
             // sales without a limit show no credit card either.
             i.trend = flat;
             i.relationship = relation;
         },
         {QStringLiteral("party-insights-hero"), QStringLiteral("party-relationship-card")}},
        {"purchases without payments",
         [&](PartyInsights& i) {
             PartyPurchases bought;
             bought.invoicesCount = 2;
             bought.total = 300;
             i.purchases = bought;
             // Limited access adds a note to the cards that can be shown; it does not replace
             // them.
             i.limitedAccess = true;
         },
         {QStringLiteral("party-purchases-card"), QStringLiteral("party-insights-limited-note")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartyInsights insights;
        c.fill(insights);
        EXPECT_EQ(cardsOf(insights), c.cards);
    }
}

TEST_F(PartyInsightSectionsTest, PaymentCreditAndRelationshipTexts)
{
    PartyInsights insights;
    PartySalesSummary sales;
    sales.revenue = 1000;
    sales.invoicesCount = 1;
    insights.summary = sales;
    insights.isCustomer = true;
    PartyPaymentBehavior behavior;
    // One short of the three payments an assessment needs, so the text gives both numbers and the
    // grade reads as not assessed.
    behavior.paymentsCount = 2;
    behavior.overdue.count = 3;
    // A count without an amount, to show that the overdue box goes by the amount.
    behavior.overdue.amount = 0;
    insights.paymentBehavior = behavior;
    insights.credit.limit = 100;
    insights.credit.used = 150;
    // Over the limit: 100 - 150 = -50. The text must then speak of going past the limit, so the
    // test checks how it starts and leaves the amount open.
    insights.credit.remaining = -50;
    insights.credit.percent = 150;
    PartyRelationship relation;
    relation.invoicesCount = 1;
    // Zero days since the last invoice is a real value and reads as today, not as missing data.
    relation.daysSinceLast = 0;
    insights.relationship = relation;
    // Called for its effect of building `sections`; the names it returns are not needed here.
    cardsOf(insights);

    EXPECT_EQ(textOf(QStringLiteral("party-payment-few")),
              QStringLiteral("برای ارزیابی حداقل ۳ پرداخت لازم است (تا حالا ۲ تا)."));
    EXPECT_EQ(
        sections->findChild<QWidget*>(QStringLiteral("party-payment-grade"))->accessibleName(),
        QStringLiteral("رفتار پرداخت: بدون ارزیابی"));
    // No overdue amount: no box and no reminder, whatever the count.
    EXPECT_EQ(sections->findChild<QWidget*>(QStringLiteral("party-payment-overdue")), nullptr);
    EXPECT_EQ(sections->findChild<QWidget*>(QStringLiteral("party-reminder-button")), nullptr);
    EXPECT_TRUE(
        textOf(QStringLiteral("party-credit-remaining")).startsWith(QStringLiteral("از سقف ")));
    EXPECT_EQ(textOf(QStringLiteral("party-relationship-last")), QStringLiteral("امروز"));
}

TEST(PartyTrendDescription, BestMonthIsTheEarlierOfEqualHighs)
{
    const MoneyFormatter money(CurrencyUnit::rial);
    // The high of 9 occurs at index 1 and again at index 2, so a search that let equal values
    // replace the best would return 2 and name the later month.
    const std::vector<PartyTrendPoint> tie{{QStringLiteral("فروردین"), 5},
                                           {QStringLiteral("اردیبهشت"), 9},
                                           {QStringLiteral("خرداد"), 9}};
    EXPECT_EQ(partyTrendBestPoint(tie), 1u);
    EXPECT_TRUE(
        partyTrendDescription(tie, money).endsWith(QStringLiteral("، بهترین ماه اردیبهشت")));
    // The highest value here is 0, and a month without a gain is not praised as the best, so the
    // description leaves that part out.
    const std::vector<PartyTrendPoint> losses{{QStringLiteral("فروردین"), -5},
                                              {QStringLiteral("اردیبهشت"), 0}};
    EXPECT_FALSE(partyTrendDescription(losses, money).contains(QStringLiteral("بهترین ماه")));
    // No points means no index at all, which differs from index 0 for the first month.
    EXPECT_EQ(partyTrendBestPoint({}), std::nullopt);
}

} // namespace
} // namespace orvane
