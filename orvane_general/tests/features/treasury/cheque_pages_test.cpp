// The cheque screens against a scripted server: the detail page's action bar for every
// direction and status, the list page's due-soon section and empty views, and the form's
// validation and digit fields.

#include "features/treasury/cheque_action_dialog.h"
#include "features/treasury/cheque_detail_page.h"
#include "features/treasury/cheque_edit_page.h"
#include "features/treasury/cheque_form_page.h"
#include "features/treasury/cheque_list_page.h"
#include "features/treasury/cheque_list_rows.h"
#include "features/treasury/cheque_photo_view.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "support/general_client_fixture.h"
#include "support/typing.h"
#include "theme/orvane_theme.h"
#include "treasury/cheque_display.h"
#include "treasury/cheque_photo.h"
#include "treasury/treasury_providers.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/feature_entries.h"
#include "widgets/list_states.h"
#include "widgets/paged_list_view.h"
#include "widgets/router_entry.h"
#include "widgets/row_columns.h"
#include "widgets/theme_application.h"
#include "widgets/unsaved_changes_guard.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <mutex>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// A cheque as the server sends it. The due date counts from today, so -3 is three days overdue and
// 0 is due today. The number ends in the id: id 7 gives "12347".
Json chequeJson(qint64 id, const char* direction, const char* status, int dueInDays = 20)
{
    return Json{
        {"id", id},
        {"direction", direction},
        {"cheque_number", "1234" + std::to_string(id)},
        {"bank_name", "ملت"},
        {"due_date", QDate::currentDate().addDays(dueInDays).toString(Qt::ISODate).toStdString()},
        {"status", status},
        {"amount", 5'000'000},
        {"party_id", 3},
        {"party", nullptr}};
}

// One page of a paged answer. A last page above the current one tells the client that there is
// more to load.
Json pageOf(const std::vector<Json>& cheques, int page = 1, int last = 1)
{
    return Json{{"data", cheques}, {"meta", {{"current_page", page}, {"last_page", last}}}};
}

// Gives each cheque location a plain label in place of its page. The tests put the real pages in
// their own window, so a navigation shows only as a change of the router's location.
RouterConfig chequeStubRoutes()
{
    RouterConfig config;
    config.initialLocation = QStringLiteral("/cheques");
    for (const char* location : {"/cheques", "/cheques/new", "/cheques/:id", "/cheques/:id/edit"})
        config.routes.push_back(Route::page(QString::fromLatin1(location), [](const RouteState& s) {
            auto* page = new QLabel(s.location);
            page->setObjectName(QStringLiteral("stub:") + s.location);
            return page;
        }));
    return config;
}

// Holds the scripted data that the server answers from, the container the pages read and the
// window they stand in. A test fills the data, calls open() for a page and finds its widgets
// through shown() or the window.
class ChequePagesTest : public testing::GeneralClientFixture
{
protected:
    ChequePagesTest()
    {
        // The action bar test measures from the right edge as the start, which holds only in a
        // right-to-left layout.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        activeTenant = 1;
        storeSession(QStringLiteral("token"));
        // Answers are put together when a request arrives, so a test changes what the server says
        // by assigning the fields, without setting a new handler.
        server.setHandler([this](const TestRequest& request) { return answer(request); });
        std::vector<Override> overrides;
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        overrides.push_back(activeTenantReaderProvider.overrideWithValue(activeTenantReader()));
        // Refreshing a token fails at once here, so no test depends on a second token.
        overrides.push_back(tokenRefresherProvider.overrideWithValue(
            TokenRefresher([]() -> QCoro::Task<bool> { co_return false; })));
        overrides.push_back(routerProvider.overrideWith([](Ref&) {
            auto router = std::make_shared<Router>(chequeStubRoutes());
            router->start();
            return router;
        }));
        // Counts the requests for permission and answers each with a refusal, so no real prompt
        // comes up.
        overrides.push_back(
            notificationPermissionRequestProvider.overrideWithValue(NotificationPermissionRequest(
                [this](QWidget*, ProviderContainer&) -> QCoro::Task<bool> {
                    ++permissionAsks;
                    co_return false;
                })));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // chequeJson() counts due dates from the real current day. The test clock is set to the
        // same moment, so that texts such as "tomorrow" agree with it.
        clock.setNow(QDateTime::currentDateTime());
    }

    // The order matters: the pages in the window hold a reference to the container, so the window
    // goes first. Pending events then run while the server and the container still exist, and the
    // container goes last.
    ~ChequePagesTest() override
    {
        window.reset();
        processEvents(5);
        server.stop();
        container.reset();
    }

    // Serves the photo, the single cheque and the two lists from the fields. Other requests,
    // writes among them, get a 404.
    TestResponse answer(const TestRequest& request)
    {
        // Held for the whole answer, so a request never sees a list that a test is halfway through
        // filling.
        std::lock_guard lock(mutex);
        // Has to come before the check for a single cheque, because "/api/cheques/5/photo" also
        // starts with "/api/cheques/".
        if (request.method == "GET" && request.path.ends_with("/photo"))
            return {200, photoBody, "image/png"};
        if (request.method == "GET" && request.path.starts_with("/api/cheques/"))
            return {200, Json{{"data", shownCheque}}.dump()};
        if (request.method == "GET" && request.path == "/api/cheques") {
            // Both parameters have to match, since a status on its own may also come from the main
            // list's filter.
            const QUrlQuery query(QString::fromStdString(request.rawQuery));
            // The due-soon list asks for cheques in hand.
            if (query.queryItemValue(QStringLiteral("status")) == QStringLiteral("in_hand") &&
                query.hasQueryItem(QStringLiteral("due_before")))
                return {200, pageOf(dueSoon, 1, dueSoonHasMore ? 2 : 1).dump()};
            // The main list is returned whole, whatever filter the request carries. A test of
            // filtering therefore checks the page's own state and texts, not a shorter list.
            return {200, pageOf(mainList).dump()};
        }
        return {404, R"({"message":"no route"})"};
    }

    // Builds a page inside a new window of 900 by 900 with its own snack bar host. Assigning the
    // window destroys the earlier one together with its page, so pointers from an earlier open()
    // must not be used afterwards.
    template<typename Page> Page* open(std::function<Page*(QWidget*)> make)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        Page* page = make(window.get());
        layout->addWidget(page);
        new SnackBarHost(window.get(), clock);
        window->resize(900, 900);
        window->show();
        processEvents();
        return page;
    }

    // Waits for a visible widget with this name and returns null when the time runs out, so
    // callers check the result before using it. It searches below the test window; a widget that
    // exists but is hidden does not count.
    template<typename W = QWidget> W* shown(const QString& key)
    {
        W* found = nullptr;
        driveUntil(
            [&] {
                for (W* widget : window->findChildren<W*>(key))
                    if (widget->isVisible())
                        return (found = widget) != nullptr;
                return false;
            },
            2000);
        return found;
    }

    // Guards the scripted data below, which answer() reads while it serves a request.
    std::mutex mutex;
    // Returned for any id: the id in the path is not compared with the one in this cheque.
    Json shownCheque;
    std::vector<Json> mainList;
    std::vector<Json> dueSoon;
    // Makes the due-soon answer claim a second page, as if the server held more than it sent.
    bool dueSoonHasMore = false;
    int permissionAsks = 0;
    // Sent as image/png whatever the bytes are, so a broken image reaches the client under a valid
    // type.
    std::string photoBody;
    std::unique_ptr<QWidget> window;
};

TEST_F(ChequePagesTest, TheDetailActionBarAndDueInFollowDirectionAndStatus)
{
    struct Case
    {
        const char* direction;
        const char* status;
        // Filled first, then outlined, then the red text button for a cancel.
        std::vector<QString> buttons;
        // Set exactly where the button list is empty: the page shows either actions or a sentence
        // saying why there are none.
        std::optional<QString> noActions;
        bool editable;
        int dueInDays;
        QString dueIn;
        // Only a cheque still waiting for its date shows how near it is in the due colours.
        bool urgent;
    };
    // The same day count appears with different results: three days overdue is urgent for a
    // deposited cheque but neutral for a cleared one. The last case uses a status the client does
    // not know, which must end in a general sentence and no actions.
    const std::vector<Case> cases{
        {"receivable",
         "in_hand",
         {"واگذاری به بانک", "خرج کردن چک", "ابطال"},
         std::nullopt,
         true,
         20,
         QStringLiteral("20 روز دیگر"),
         true},
        {"payable",
         "in_hand",
         {"ارائه به بانک", "ابطال"},
         std::nullopt,
         true,
         1,
         QStringLiteral("فردا"),
         true},
        {"receivable",
         "deposited",
         {"وصول", "برگشت"},
         std::nullopt,
         false,
         -3,
         QStringLiteral("3 روز گذشته"),
         true},
        {"payable",
         "cleared",
         {},
         QStringLiteral(
             "این چک وصول شده و تغییر دیگری نمی‌پذیرد."),
         false,
         -3,
         QStringLiteral("3 روز گذشته"),
         false},
        {"receivable",
         "bounced",
         {},
         QStringLiteral(
             "این چک برگشت خورده و تغییر دیگری نمی‌پذیرد."),
         false,
         1,
         QStringLiteral("فردا"),
         false},
        {"receivable",
         "strange",
         {},
         QStringLiteral("برای این چک اقدامی در دسترس نیست."),
         false,
         20,
         QStringLiteral("20 روز دیگر"),
         false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.direction) + " " + testCase.status);
        {
            // The lock is released before the page opens; if it were held on, answer() could not
            // serve the page's request and the wait below would fail.
            std::lock_guard lock(mutex);
            shownCheque = chequeJson(5, testCase.direction, testCase.status, testCase.dueInDays);
        }
        auto* page = open<ChequeDetailPage>(
            [this](QWidget* parent) { return new ChequeDetailPage(*container, 5, parent); });
        ASSERT_TRUE(driveUntil([&] { return page->cheque().has_value(); }));
        processEvents();
        // Collects the visible action buttons in the order of the widget tree, so the comparison
        // checks their order as well as their texts.
        std::vector<QString> labels;
        std::vector<QPushButton*> shownActions;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->isVisible() &&
                button->objectName().startsWith(QStringLiteral("cheque-detail-action-"))) {
                labels.push_back(button->text());
                shownActions.push_back(button);
            }
        EXPECT_EQ(labels, testCase.buttons);
        // At their texts' widths in a row from the start edge (the right), the main action
        // first: no pill spans the page.
        int lastRight = page->width() + 1;
        for (QPushButton* button : shownActions) {
            SCOPED_TRACE(button->text().toStdString());
            // Equal to the size hint means that the layout has not stretched the button to fill
            // free space.
            EXPECT_EQ(button->width(), button->sizeHint().width());
            EXPECT_LT(button->width(), page->width() / 3);
            // Mapped to the page because the buttons sit in nested containers, where their own
            // positions could not be compared with the page's width.
            const QRect at(button->mapTo(page, QPoint(0, 0)), button->size());
            // Each button must end before the left edge of the one before it. If the first starts
            // at x = 700, the next may reach 699 at most. The starting value, one past the page's
            // width, lets the first button pass.
            EXPECT_LT(at.right(), lastRight);
            lastRight = at.left();
        }
        if (!shownActions.empty()) {
            const QRect first(shownActions.front()->mapTo(page, QPoint(0, 0)),
                              shownActions.front()->size());
            EXPECT_GT(first.right(), page->width() / 2) << "the main action stands at the start";
        }
        // A message that comes up meanwhile stands above the actions, not over them.
        if (SnackBarHost* host = SnackBarHost::of(page); host && !shownActions.empty()) {
            SnackBar message;
            message.text = QStringLiteral("چک واگذار شد.");
            host->show(std::move(message));
            processEvents();
            // Stops here when no message came up, because its geometry is read next.
            ASSERT_NE(host->current(), nullptr);
            // The message and the buttons have different parents, so both are mapped to the window
            // before they are compared.
            const QRect shownAt(host->current()->mapTo(window.get(), QPoint(0, 0)),
                                host->current()->size());
            for (QPushButton* button : shownActions)
                EXPECT_FALSE(shownAt.intersects(
                    QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size())))
                    << button->text().toStdString() << " is under the message";
            // Takes the message down before the focus is checked below.
            host->hideCurrent();
        }
        // The router puts the focus where the page opens: on the filled main action.
        auto* opening = qobject_cast<QPushButton*>(openingFocusIn(page));
        // Optionals let one comparison cover both situations: a page without actions must have no
        // opening button, and a page with actions must open on the first of them.
        EXPECT_EQ(opening ? std::optional(opening->text()) : std::nullopt,
                  testCase.buttons.empty() ? std::nullopt
                                           : std::optional(testCase.buttons.front()));
        // The widget may exist but be hidden. That is treated the same as missing, because what
        // counts is what the user sees.
        QWidget* none = window->findChild<QWidget*>(ChequeDetailPage::kNoActionsKey);
        if (none && !none->isVisible())
            none = nullptr;
        EXPECT_EQ(none != nullptr, testCase.noActions.has_value());
        if (none && testCase.noActions) {
            bool found = false;
            for (QLabel* label : none->findChildren<QLabel*>())
                found = found || label->text() == *testCase.noActions;
            EXPECT_TRUE(found);
        }
        // The button must exist in each case; whether the cheque can be edited decides only if it
        // is visible.
        auto* edit = window->findChild<QToolButton*>(ChequeDetailPage::kEditKey);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->isVisibleTo(window.get()), testCase.editable);
        // Every cheque says how far its due date is.
        auto* dueIn = window->findChild<QLabel*>(ChequeDetailPage::kRelativeDueKey);
        ASSERT_NE(dueIn, nullptr);
        EXPECT_TRUE(dueIn->isVisibleTo(window.get()));
        EXPECT_EQ(dueIn->text(), testCase.dueIn);
        const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
        // Applies the style to the label first; before that, its palette need not hold the final
        // colours.
        dueIn->ensurePolished();
        EXPECT_EQ(dueIn->palette().color(QPalette::WindowText),
                  testCase.urgent ? chequeDueColor(scheme, testCase.dueInDays)
                                  : scheme.onSurfaceVariant);
    }
}

TEST_F(ChequePagesTest, TheDueSoonSectionShowsFiveUntilToggled)
{
    // The toggle depends on what is hidden, not just on the count: five cheques need none, but
    // five with more on the server do. Six show five and the toggle, and two simply show two.
    struct Case
    {
        int count;
        bool hasMore;
        int collapsed;
        bool toggle;
    };
    for (const Case& testCase : std::vector<Case>{
             {6, false, 5, true}, {5, false, 5, false}, {5, true, 5, true}, {2, false, 2, false}}) {
        SCOPED_TRACE(testCase.count);
        {
            std::lock_guard lock(mutex);
            dueSoon.clear();
            // Due dates start at yesterday: with six cheques they run from -1 to 4 days, so the
            // section holds an overdue one too.
            for (int i = 0; i < testCase.count; ++i)
                dueSoon.push_back(chequeJson(100 + i, "receivable", "in_hand", i - 1));
            dueSoonHasMore = testCase.hasMore;
            mainList = dueSoon;
        }
        // The container outlives each window, so without this the next page could start from the
        // list loaded for the case before.
        container->invalidate(chequeListControllerProvider);
        auto* page = open<ChequeListPage>(
            [this](QWidget* parent) { return new ChequeListPage(*container, parent); });
        auto* list = shown<PagedListView>(ChequeListPage::kDueSoonListKey);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(driveUntil([&] { return list->model()->rowCount() == testCase.collapsed; }));
        auto* toggle = window->findChild<QPushButton*>(ChequeListPage::kDueSoonToggleKey);
        EXPECT_EQ(toggle->isVisibleTo(window.get()), testCase.toggle);
        // Without a toggle there is nothing to expand, so the case ends here.
        if (!testCase.toggle)
            continue;
        EXPECT_EQ(toggle->text(), QStringLiteral("نمایش همه"));
        toggle->click();
        processEvents();
        EXPECT_TRUE(page->isDueSoonExpanded());
        // With five loaded and more on the server, the count is 5 both before and after the click.
        // There, only the expanded flag and the button's text show the change.
        EXPECT_EQ(list->model()->rowCount(), testCase.count);
        EXPECT_EQ(toggle->text(), QStringLiteral("نمایش کمتر"));
    }
}

TEST_F(ChequePagesTest, AnOverdueChequeSaysHowLongAgoAndTodaySaysToday)
{
    {
        std::lock_guard lock(mutex);
        dueSoon = {chequeJson(7, "receivable", "in_hand", -5),
                   chequeJson(8, "payable", "in_hand", 0)};
    }
    open<ChequeListPage>(
        [this](QWidget* parent) { return new ChequeListPage(*container, parent); });
    auto* list = shown<PagedListView>(ChequeListPage::kDueSoonListKey);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driveUntil([&] { return list->model()->rowCount() == 2; }));
    // Reads the text from the model by the row's key, so the check depends neither on painting nor
    // on the order of the rows.
    const auto relative = [&](const QString& key) {
        return list->model()->data(list->indexOfKey(key), ChequeTileDelegate::kRelativeDueRole);
    };
    EXPECT_EQ(relative(QStringLiteral("cheque-due-soon-tile-7")).toString(),
              QStringLiteral("5 روز گذشته"));
    EXPECT_EQ(relative(QStringLiteral("cheque-due-soon-tile-8")).toString(),
              QStringLiteral("امروز"));
}

// Both lists stay empty here, and the server answers the same with or without a filter. The
// difference between the two empty views must therefore come from the page's own filter.
TEST_F(ChequePagesTest, TheEmptyListOffersARegistrationOnlyWithoutAFilter)
{
    auto* page = open<ChequeListPage>(
        [this](QWidget* parent) { return new ChequeListPage(*container, parent); });
    // Gathers the texts of the visible labels, so a text left on a hidden view does not count as
    // shown.
    const auto emptyText = [&] {
        QStringList texts;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        return texts;
    };
    ASSERT_TRUE(driveUntil([&] { return emptyText().contains(ChequeListPage::kEmptyText); }));
    EXPECT_NE(shown<QPushButton>(EmptyStateView::kActionObjectName), nullptr);

    window->findChild<QAbstractButton*>(ChequeListPage::statusChipKey(ChequeStatus::bounced))
        ->click();
    EXPECT_EQ(page->filter().status, ChequeStatus::bounced);
    ASSERT_TRUE(driveUntil([&] { return emptyText().contains(ChequeListPage::kNoMatchText); }));
    // Lets pending changes finish before checking that the button is gone; checked too early, a
    // leftover button would fail the test.
    processEvents();
    auto* action = window->findChild<QPushButton*>(EmptyStateView::kActionObjectName);
    // Either is right: the view may have been built again without the button, or may just hide it.
    EXPECT_TRUE(action == nullptr || !action->isVisible());

    // Clearing the filter must bring back the first empty text, not leave the one for a search
    // without matches.
    window->findChild<QAbstractButton*>(ChequeListPage::kStatusAllKey)->click();
    EXPECT_FALSE(page->filter().status.has_value());
    EXPECT_TRUE(driveUntil([&] { return emptyText().contains(ChequeListPage::kEmptyText); }));
}

// Dense rows under a header from the expanded width up, cards below it; the due-soon section
// keeps its tiles.
TEST_F(ChequePagesTest, ExpandedWindowsShowTheListAsTableRows)
{
    {
        std::lock_guard lock(mutex);
        mainList = {chequeJson(7, "receivable", "in_hand", 40),
                    chequeJson(8, "payable", "cleared")};
        dueSoon = {chequeJson(9, "receivable", "in_hand", 2)};
    }
    // One width below the breakpoint and two above it, so a very wide window is checked to keep
    // the table as well.
    const struct
    {
        int width;
        bool table;
    } cases[] = {{500, false}, {1280, true}, {1920, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        container->invalidate(chequeListControllerProvider);
        open<ChequeListPage>(
            [this](QWidget* parent) { return new ChequeListPage(*container, parent); });
        // open() makes the window 900 wide, so the page has to switch its layout after it is
        // already up, as when a user resizes it.
        window->resize(c.width, 900);
        auto* list = shown<PagedListView>(ChequeListPage::kListKey);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(driveUntil([&] { return list->model()->rowCount() == 2; }));
        processEvents();
        EXPECT_EQ(list->showsTable(), c.table);
        // The list may have no header at all while it shows cards, so the pointer is tested before
        // its visibility.
        EXPECT_EQ(list->header() && list->header()->isVisible(), c.table);
        const int height =
            list->visualRect(list->indexOfKey(QStringLiteral("cheque-tile-7"))).height();
        // The row height is checked along with the table flag, so a table that kept the tall tiles
        // would be noticed.
        if (c.table) {
            EXPECT_EQ(list->header()->titles(),
                      (QStringList{QStringLiteral("طرف‌حساب"), QStringLiteral("شماره چک"),
                                   QStringLiteral("نام بانک"), QStringLiteral("نوع"),
                                   QStringLiteral("وضعیت"), QStringLiteral("سررسید"),
                                   QStringLiteral("مبلغ")}));
            EXPECT_LE(height, 56) << "a dense row";
        } else {
            EXPECT_GE(height, ChequeTileDelegate::kRowHeight) << "a tile";
        }
        auto* dueSoon = shown<PagedListView>(ChequeListPage::kDueSoonListKey);
        ASSERT_NE(dueSoon, nullptr);
        // The due-soon section must keep its tiles at each of the widths, also where the main list
        // has become a table.
        EXPECT_FALSE(dueSoon->showsTable());
        // A click on a row opens its cheque.
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {},
            list->visualRect(list->indexOfKey(QStringLiteral("cheque-tile-8"))).center());
        EXPECT_TRUE(driveUntil([&] {
            return container->read(routerProvider)->location() == QStringLiteral("/cheques/8");
        }));
        // The router lives in the container and outlasts the window. Left at "/cheques/8", it
        // would satisfy the next width's wait before its click had done anything.
        container->read(routerProvider)->go(QStringLiteral("/cheques"));
        window.reset();
        processEvents(5);
    }
}

TEST_F(ChequePagesTest, TheListAsksForLeaveToNotifyOnceShown)
{
    open<ChequeListPage>(
        [this](QWidget* parent) { return new ChequeListPage(*container, parent); });
    EXPECT_TRUE(driveUntil([&] { return permissionAsks == 1; }));
    // Gives a second request time to appear; without these turns the count of one would prove
    // little.
    processEvents(5);
    EXPECT_EQ(permissionAsks, 1);
}

TEST_F(ChequePagesTest, ABrokenOrHugePhotoShowsAMessageInTheViewer)
{
    // A hundred million pixels at one bit each take about 12.5 MB here and compress to a small
    // PNG, but at 32 bits a pixel they would need about 400 MB. The viewer therefore has to judge
    // the dimensions, not the size of the download.
    QImage bomb(10'000, 10'000, QImage::Format_Mono);
    // A new QImage holds undefined pixels; filling it makes the content uniform, so it compresses
    // well.
    bomb.fill(0);
    QByteArray bombBytes;
    QBuffer buffer(&bombBytes);
    buffer.open(QIODevice::WriteOnly);
    bomb.save(&buffer, "PNG");
    struct Case
    {
        std::string body;
        QString message;
    };
    // The second body begins with the PNG signature and then breaks off, so it looks like an image
    // by its start but can't be decoded. The two failures must show different messages.
    for (const Case& testCase :
         std::vector<Case>{{bombBytes.toStdString(), kChequePhotoTooLargeText},
                           {std::string("\x89PNG\r\n\x1a\n broken"), kChequePhotoUnreadableText}}) {
        {
            std::lock_guard lock(mutex);
            photoBody = testCase.body;
        }
        auto* anchor = open<QWidget>([](QWidget* parent) { return new QWidget(parent); });
        // The viewer is a task of its own; running it detached lets the test go on to find it and
        // close it.
        runDetached(
            showChequePhotoViewer(anchor, *container, QStringLiteral("/api/cheques/5/photo")));
        QLabel* message = nullptr;
        // Searches the visible top-level windows rather than the test window, so the viewer is
        // found also when it opens as a window of its own.
        ASSERT_TRUE(driveUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    if (auto* found = top->findChild<QLabel*>(ChequePhotoViewer::kMessageKey))
                        if (found->isVisible())
                            message = found;
            return message != nullptr;
        }));
        EXPECT_EQ(message->text(), testCase.message);
        auto* close = message->window()->findChild<QAbstractButton*>(ChequePhotoViewer::kCloseKey);
        ASSERT_NE(close, nullptr);
        // Closed in each round, because the search above would otherwise find the last viewer with
        // its old message.
        close->click();
        processEvents(5);
    }
}

TEST_F(ChequePagesTest, TheFormChecksEachFieldAndTakesPersianDigitsAsLatin)
{
    auto* form = open<ChequeFormPage>(
        [this](QWidget* parent) { return new ChequeFormPage(*container, parent); });
    // Collects the visible texts anew on each call, since messages come and go as fields change.
    const auto errors = [&] {
        QStringList texts;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        return texts;
    };
    // Submits the untouched form, so the required fields have to report together and not just the
    // first one.
    window->findChild<QPushButton*>(ChequeFormPage::kSubmitKey)->click();
    processEvents();
    for (const QString& message : {ChequeFormPage::kPartyRequired, ChequeFormPage::kRequired,
                                   ChequeFormPage::kDueRequired, ChequeFormPage::kAccountRequired})
        EXPECT_TRUE(errors().contains(message)) << message.toStdString();
    // The checks must stop the form before it begins to submit.
    EXPECT_FALSE(form->isSubmitting());

    struct Typing
    {
        QString key;
        QString typed;
        QString shown;
    };
    // The rows build on each other. The number keeps its hyphen, and the second row puts 15 digits
    // in the Sayad field. The third adds three more to that same field, of which only the first
    // fits: 15 + 1 = 16, and the 7 and 8 are dropped.
    for (const Typing& typing : std::vector<Typing>{
             {ChequeFormPage::kNumberKey, QStringLiteral("۱۲۳-۴۵"), QStringLiteral("123-45")},
             {ChequeFormPage::kSayadKey, QStringLiteral("۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵"),
              QStringLiteral("123456789012345")},
             {ChequeFormPage::kSayadKey, QStringLiteral("۶۷۸"), QStringLiteral("1234567890123456")},
         }) {
        auto* field = window->findChild<QLineEdit*>(typing.key);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // Puts the cursor at the end with nothing selected, so typing adds to the field instead of
        // replacing what an earlier row left there.
        field->end(false);
        testing::typeText(field, typing.typed);
        processEvents();
        EXPECT_EQ(field->text(), typing.shown) << typing.key.toStdString();
    }
    // The field now holds its full 16 digits, so the message about the length must be gone.
    EXPECT_FALSE(errors().contains(ChequeFormPage::kSayadLength));

    auto* amount = window->findChild<QLineEdit*>(ChequeFormPage::kAmountKey);
    amount->setFocus();
    // Zero is a readable number but not a positive one, so it must get its own message rather than
    // the one for an empty field.
    testing::typeText(amount, QStringLiteral("0"));
    processEvents();
    EXPECT_TRUE(errors().contains(ChequeFormPage::kAmountPositive));
    // On this desktop only the gallery is offered.
    EXPECT_EQ(window->findChild<QPushButton*>(ChequeFormPage::kCameraKey), nullptr);
    EXPECT_NE(window->findChild<QPushButton*>(ChequeFormPage::kGalleryKey), nullptr);
}

// A key pressed in a field of the registration form: Enter in any line field and Ctrl+S anywhere
// save, which here shows what is missing.
struct ChequeSaveKeyCase
{
    const char* name;
    const char* field;
    // Kept as a plain int and turned back into Qt::Key when the key is sent.
    int key;
    Qt::KeyboardModifiers modifiers;
};

TEST_F(ChequePagesTest, EnterInAnyFieldAndCtrlSSaveTheNewCheque)
{
    // Return and Enter are different keys in Qt, the main one and the one on the keypad, so both
    // have a case.
    for (const ChequeSaveKeyCase& c : {
             ChequeSaveKeyCase{"enterInNumber", "cheque-form-number-field", Qt::Key_Return, {}},
             ChequeSaveKeyCase{"enterInBank", "cheque-form-bank-name-field", Qt::Key_Return, {}},
             ChequeSaveKeyCase{"enterInSayad", "cheque-form-sayad-field", Qt::Key_Enter, {}},
             ChequeSaveKeyCase{"ctrlSInBank", "cheque-form-bank-name-field", Qt::Key_S,
                               Qt::ControlModifier},
         }) {
        SCOPED_TRACE(c.name);
        open<ChequeFormPage>(
            [this](QWidget* parent) { return new ChequeFormPage(*container, parent); });
        auto* field = window->findChild<QLineEdit*>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // Sent to the field rather than the page: Ctrl+S has to work while a line field has the
        // focus.
        QTest::keyClick(field, Qt::Key(c.key), c.modifiers);
        processEvents();
        // The form is new in each round and no button is pressed, so the message about the missing
        // party can only come from this key.
        QLabel* missingParty = nullptr;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == ChequeFormPage::kPartyRequired)
                missingParty = label;
        EXPECT_NE(missingParty, nullptr);
    }
}

// What was done on the registration form, and whether leaving it then asks first.
struct ChequeLeaveCase
{
    const char* name;
    std::function<void(QWidget* window)> change;
    // Compared with the guard's dirty flag; the test does not go as far as leaving the page and
    // opening the question.
    bool asks;
};

TEST_F(ChequePagesTest, LeavingTheNewChequeWithChangesAsksFirst)
{
    // Makes a change that types into the given field. The key is captured by value because the
    // returned function runs later, when the case is tried. The digits typed suit the amount as
    // well as the text fields.
    const auto typeInto = [](const QString& key) {
        return [key](QWidget* window) {
            auto* field = window->findChild<QLineEdit*>(key);
            field->setFocus();
            testing::typeText(field, QStringLiteral("۱۲"));
        };
    };
    for (const ChequeLeaveCase& c : std::vector<ChequeLeaveCase>{
             {"untouched", [](QWidget*) {}, false},
             {"number", typeInto(ChequeFormPage::kNumberKey), true},
             {"bank", typeInto(ChequeFormPage::kBankKey), true},
             {"amount", typeInto(ChequeFormPage::kAmountKey), true},
             {"direction",
              [](QWidget* window) {
                  window
                      ->findChild<QPushButton*>(
                          ChequeFormPage::directionKey(ChequeDirection::payable))
                      ->click();
              },
              true},
         }) {
        SCOPED_TRACE(c.name);
        auto* form = open<ChequeFormPage>(
            [this](QWidget* parent) { return new ChequeFormPage(*container, parent); });
        c.change(window.get());
        processEvents();
        // The guard is looked up below the form itself, so the state read belongs to this page.
        auto* guard = form->findChild<UnsavedChangesGuard*>();
        ASSERT_NE(guard, nullptr);
        EXPECT_EQ(guard->isDirty(), c.asks);
    }
}

// Clears the number first, so each key must lead to the message about a required field. That
// message shows that the key reached the save, while nothing has to be sent.
TEST_F(ChequePagesTest, TheEditPageSavesOnEnterOrCtrlSAndAsksBeforeLeavingChanges)
{
    for (const ChequeSaveKeyCase& c : {
             ChequeSaveKeyCase{"enterInNumber", "cheque-edit-number-field", Qt::Key_Return, {}},
             ChequeSaveKeyCase{"enterInBank", "cheque-edit-bank-field", Qt::Key_Return, {}},
             ChequeSaveKeyCase{"ctrlSInSayad", "cheque-edit-sayad-field", Qt::Key_S,
                               Qt::ControlModifier},
         }) {
        SCOPED_TRACE(c.name);
        // Must still be in hand: a cheque in a later status gets an error view and no fields, as
        // the next test shows.
        const Cheque cheque = Cheque::fromJson(chequeJson(7, "receivable", "in_hand"));
        auto* page = open<ChequeEditPage>([this, cheque](QWidget* parent) {
            return new ChequeEditPage(*container, cheque.id, cheque, parent);
        });
        // Filling the fields from the cheque must not count as a change by the user.
        EXPECT_FALSE(page->findChild<UnsavedChangesGuard*>()->isDirty());
        // An empty number is refused before anything is sent.
        auto* number = window->findChild<QLineEdit*>(ChequeEditPage::kNumberKey);
        // Emptied through the keyboard, as a user would do it, so the guard sees a real edit.
        number->setFocus();
        number->selectAll();
        QTest::keyClick(number, Qt::Key_Backspace);
        EXPECT_TRUE(page->findChild<UnsavedChangesGuard*>()->isDirty());
        auto* field = window->findChild<QLineEdit*>(QString::fromLatin1(c.field));
        field->setFocus();
        QTest::keyClick(field, Qt::Key(c.key), c.modifiers);
        processEvents();
        QLabel* required = nullptr;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == ChequeEditPage::kRequired)
                required = label;
        EXPECT_NE(required, nullptr);
        EXPECT_FALSE(page->isSaving());
    }
}

TEST_F(ChequePagesTest, CtrlSOnAChequeNoLongerInHandDoesNothing)
{
    const Cheque cheque = Cheque::fromJson(chequeJson(8, "receivable", "deposited"));
    auto* page = open<ChequeEditPage>([this, cheque](QWidget* parent) {
        return new ChequeEditPage(*container, cheque.id, cheque, parent);
    });
    // Waits for the error view, so the key below is pressed when the page has settled on showing
    // no form.
    ASSERT_NE(shown(ErrorStateView::kRetryObjectName), nullptr);
    QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
    processEvents();
    EXPECT_FALSE(page->isSaving());
    // The shortcut must not bring up a form either: the page still has no number field.
    EXPECT_EQ(window->findChild<QLineEdit*>(ChequeEditPage::kNumberKey), nullptr);
}

// On a narrow window the description wraps to more lines: the dialog grows with it while the
// window has room, so the date at the foot of its fields stays whole instead of half under
// the lower edge of a scroll the height of the unwrapped text.
TEST_F(ChequePagesTest, TheActionDialogGrowsWithItsWrappedTextOnANarrowWindow)
{
    // The fields' padding and font, which make the dialog as tall as it is, are the theme's.
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    // The theme is set on the whole application, so it has to be undone for later tests. The guard
    // does this also when an ASSERT leaves the test early.
    const auto plain = qScopeGuard([] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    });
    TreasuryAccount cash;
    cash.id = 1;
    cash.type = TreasuryAccountType::cash;
    cash.name = QStringLiteral("صندوق اصلی");
    cash.isActive = true;
    Account ledger;
    ledger.id = 7;
    ledger.code = QStringLiteral("1101");
    ledger.name = QStringLiteral("دریافتنی");
    ledger.isPostable = true;
    const QString description = QStringLiteral(
        "این چک به طرف حسابی دیگر واگذار می‌شود؛ حسابی که بدهی آن با این چک تسویه "
        "می‌شود را انتخاب کنید.");
    struct Case
    {
        const char* name;
        ChequeActionDialogSetup setup;
    };
    // The two setups show different fields: one offers treasury accounts, the other ledger
    // accounts in two places. Lists that an action does not use stay empty optionals. The long
    // description is the same in both, so it wraps in each.
    const std::vector<Case> cases = {
        {"clear",
         {QStringLiteral("وصول"), description, std::vector<TreasuryAccount>{cash}, std::nullopt,
          std::nullopt}},
        {"transfer",
         {QStringLiteral("خرج کردن چک"), description, std::nullopt, std::vector<Account>{ledger},
          std::vector<Account>{ledger}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open<QWidget>([](QWidget* parent) { return new QWidget(parent); });
        // Narrow enough to wrap the text but 800 high, so the dialog has room to grow. The size is
        // set before the dialog opens.
        window->resize(360, 800);
        processEvents();
        runDetached(showChequeActionDialog(window.get(), clock, c.setup));
        auto* date = shown<QPushButton>(ChequeActionDialog::kDateKey);
        ASSERT_NE(date, nullptr);
        // The size may settle over several event turns, so the geometry is read after them.
        processEvents(5);
        // Follows the button up to its window, moving its rectangle into each parent's coordinates
        // and cutting it to that parent. A button 40 high at y = 380 in a viewport 400 high keeps
        // 20, which the comparison below reports as cut.
        QRect seen = date->rect();
        for (QWidget* part = date; !part->isWindow(); part = part->parentWidget())
            seen = seen.translated(part->pos()) & part->parentWidget()->rect();
        EXPECT_EQ(seen.height(), date->height()) << "the date is cut by the dialog's scroll";
        // Closes the dialog along with its window, so the next case can't find this one's date
        // button.
        window.reset();
        processEvents(5);
    }
}

// Submitting a status action without the account it asks for says so where it is seen, also in
// a window too short for the whole dialog: not under the fields, where its scroll hides it.
TEST_F(ChequePagesTest, TheActionDialogsMissingAccountIsSaidInSight)
{
    std::vector<TreasuryAccount> accounts;
    // Accounts are on offer and none is chosen, so the expected error is about the missing choice
    // and not about an empty list.
    for (const qint64 id : {1, 2}) {
        TreasuryAccount account;
        account.id = id;
        account.type = id == 1 ? TreasuryAccountType::cash : TreasuryAccountType::bank;
        account.name = id == 1 ? QStringLiteral("صندوق اصلی") : QStringLiteral("بانک ملت");
        account.isActive = true;
        accounts.push_back(account);
    }
    Account ledger;
    ledger.id = 7;
    ledger.code = QStringLiteral("1101");
    ledger.name = QStringLiteral("دریافتنی");
    ledger.isPostable = true;
    struct Case
    {
        const char* name;
        ChequeActionDialogSetup setup;
        // Differs by action: the first setup lacks a treasury account, the second the contra
        // account, and each must be named by its own message.
        QString error;
    };
    const std::vector<Case> cases = {
        {"clear",
         {QStringLiteral("وصول"),
          QStringLiteral(
              "مبلغ چک در حسابی که انتخاب می‌کنید ثبت می‌شود."),
          accounts, std::nullopt, std::nullopt},
         ChequeActionDialog::kTreasuryRequired},
        {"transfer",
         {QStringLiteral("خرج کردن چک"),
          QStringLiteral("چک به حساب مقابل واگذار می‌شود."), std::nullopt,
          std::vector<Account>{ledger}, std::vector<Account>{ledger}},
         ChequeActionDialog::kContraRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open<QWidget>([](QWidget* parent) { return new QWidget(parent); });
        // Wide enough for the text but only 380 high, so the dialog has to scroll its fields.
        window->resize(1200, 380);
        processEvents();
        runDetached(showChequeActionDialog(window.get(), clock, c.setup));
        auto* submit = shown<QPushButton>(ChequeActionDialog::kSubmitKey);
        ASSERT_NE(submit, nullptr);
        // Submits straight away, with nothing chosen and nothing scrolled, so the message must be
        // in sight without the user's help.
        submit->click();
        processEvents(5);
        // Being visible in Qt's sense is not enough here: a label scrolled out of the viewport
        // still counts as visible. The geometry check below settles it.
        auto* error = shown<QLabel>(ChequeActionDialog::kErrorKey);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->text(), c.error);
        // What of the line its parents leave in sight, the scroll's viewport among them.
        QRect seen = error->rect();
        for (QWidget* part = error; !part->isWindow(); part = part->parentWidget())
            seen = seen.translated(part->pos()) & part->parentWidget()->rect();
        EXPECT_EQ(seen.height(), error->height()) << "the error is hidden by the dialog's scroll";
        window.reset();
        processEvents(5);
    }
}

} // namespace
} // namespace orvane
