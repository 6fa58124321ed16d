// The chart page against a scripted server keeping a four-level chart: after an account is added,
// edited or deleted through the real form the tree keeps what the user had opened and selects
// the account just saved (its parent after a delete); a click only selects, a double click or
// Enter opens a detail account's ledger; a moved selection repaints the whole rows it leaves and
// reaches; the account form's card keeps its place on the page.

#include "features/accounting/account_form_page.h"
#include "features/accounting/chart_of_accounts_page.h"

#include "accounting/accounting_providers.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/snack_bar_host.h"
#include "support/scripted_general_api.h"
#include "widgets/router_entry.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <map>
#include <mutex>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// Builds a small accounts server in memory and runs the chart page and the account form against it
// through a real router. A request ends in route(), which reads or changes the row map, and the
// page then reloads from the same map, so what a test saves is what it sees come back. Tests act
// with mouse, keys and field texts, then read the tree's current index, expansion, geometry or
// paint events. The helpers that reach the tree need the chart as the router's current page, so
// after a trip to a form or ledger a test waits for the chart before using them.
struct Row
{
    std::optional<qint64> parent;
    std::string level, code, name;
};

class ChartOfAccountsPageTest : public testing::ScriptedGeneralApi
{
protected:
    ChartOfAccountsPageTest()
    {
        // The direction is application-wide and set before widgets exist, so the pages are laid
        // out right to left from their first layout.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        RouterConfig config;
        config.initialLocation = routes::kAccountsChart;
        // The page builders capture this, not the container, and read the member when a page is
        // built. They therefore use the container made further down, although they are written
        // before it exists.
        config.routes = {
            Route::page(routes::kAccountsChart,
                        [this](const RouteState&) { return new ChartOfAccountsPage(*container); }),
            Route::page(routes::kLedgerAccountLedger,
                        [](const RouteState& state) { return new QLabel(state.location); }),
            Route::page(routes::kLedgerAccountNewChild,
                        [this](const RouteState& state) -> QWidget* {
                            // The parent account comes from the navigation's extra; the id in the
                            // path is not looked up here.
                            return AccountFormPage::createChild(*container,
                                                                state.extra.value<Account>());
                        }),
            Route::page(routes::kLedgerAccountEdit,
                        [this](const RouteState& state) -> QWidget* {
                            return AccountFormPage::edit(*container, state.extra.value<Account>());
                        }),
        };
        router = std::make_shared<Router>(std::move(config));
        // The scripted client's scope again, with this router in it.
        container = makeContainer({}, {routerProvider.overrideWithValue(router)});
        general().addInterceptor(gate);
        // Signed in on the new container, the one the pages receive; a state set before the
        // replacement would have stayed with the old one.
        container->read(authControllerProvider.notifier()).setState(AuthAuthenticated{{}, 1});
    }

    ~ChartOfAccountsPageTest() override
    {
        // The window goes first because it holds the router's view. Events are then run for
        // deletions still queued, and the server is stopped here because route() uses the mutex
        // and rows, which are destroyed once this body ends.
        window.reset();
        router.reset();
        processEvents(5);
        stopAnswering();
    }

    TestResponse route(const TestRequest& request) override
    {
        // One lock spans the whole request, so a change to the rows or nextId and the answer built
        // from it belong together.
        std::lock_guard lock(m_mutex);
        if (request.method == "GET" && request.path == "/api/accounts") {
            // The chart goes out as a flat list in id order: 1, 2, 11, 110, 1101. Account 2 comes
            // before the descendants of 1, so the nesting has to come from parent_id and not from
            // the order.
            Json all = Json::array();
            for (const auto& [id, row] : rows)
                all.push_back(json(id, row));
            return TestResponse(200, Json{{"data", all}}.dump());
        }
        if (request.method == "POST" && request.path == "/api/accounts") {
            const Json body = testing::bodyOf(request);
            // A null parent does not convert to qint64, so this branch serves child accounts and
            // not new roots.
            const qint64 parent = body["parent_id"];
            const qint64 id = nextId++;
            rows[id] = {parent, "detail", body["code"].get<std::string>(),
                        body["name"].get<std::string>()};
            return TestResponse(201, Json{{"data", json(id, rows[id])}}.dump());
        }
        const std::string one = "/api/accounts/";
        // A match at position 0 makes this a prefix test. For "/api/accounts/1101" the prefix is
        // 14 characters long and the rest, "1101", becomes the id.
        if (request.path.rfind(one, 0) == 0) {
            const qint64 id = std::stoll(request.path.substr(one.size()));
            if (request.method == "PATCH") {
                const Json body = testing::bodyOf(request);
                // Of an edit just the name is kept. The answer carries the row as stored, so other
                // fields sent by the form come back with their old values.
                if (body.contains("name"))
                    rows[id].name = body["name"].get<std::string>();
                return TestResponse(200, Json{{"data", json(id, rows[id])}}.dump());
            }
            if (request.method == "DELETE") {
                rows.erase(id);
                return TestResponse(200, Json{{"data", nullptr}}.dump());
            }
        }
        return TestResponse(404);
    }

    static Json json(qint64 id, const Row& row)
    {
        // Type, balance, currency and activity are the same for every row because these tests do
        // not look at them. A root gets a null parent_id, and being postable follows from the
        // level: "detail" is, "group", "general" and "sub" are not.
        return Json{{"id", id},
                    {"parent_id", row.parent ? Json(*row.parent) : Json(nullptr)},
                    {"level", row.level},
                    {"type", "asset"},
                    {"code", row.code},
                    {"name", row.name},
                    {"name_en", nullptr},
                    {"normal_balance", "debit"},
                    {"is_postable", row.level == "detail"},
                    {"is_active", true},
                    {"currency", "IRR"}};
    }

    void open()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        new SnackBarHost(window.get());
        layout->addWidget(router->view());
        window->resize(1000, 800);
        window->show();
        router->start();
        // page() is tested first because model() dereferences it; until the router shows the chart
        // it is null. Waiting for a row also means the first load has reached the tree.
        ASSERT_TRUE(driveUntil([&] { return page() && model()->rowCount() > 0; }));
        processEvents(3);
    }

    ChartOfAccountsPage* page()
    {
        // Null while a form or a ledger is the current page. model(), tree(), at(), current() and
        // expanded() use the result unchecked, so call them with the chart in front.
        return qobject_cast<ChartOfAccountsPage*>(router->currentPage());
    }
    AccountTreeModel* model() { return page()->model(); }
    QTreeView* tree() { return page()->tree(); }
    QModelIndex at(qint64 id) { return model()->indexOfId(id); }
    std::optional<qint64> current()
    {
        // No account at the current index gives nullopt, which compares unequal to any id, so a
        // missing selection fails a test instead of crashing it.
        const Account* account = model()->accountAt(tree()->currentIndex());
        return account ? std::optional(account->id) : std::nullopt;
    }
    bool expanded(qint64 id) { return tree()->isExpanded(at(id)); }
    // The row's rectangle on screen, scrolled into view.
    QRect rowOf(qint64 id)
    {
        // visualRect answers in viewport coordinates, so scrolling comes first; a click at the
        // centre of a row outside the viewport would miss it.
        tree()->scrollTo(at(id));
        return tree()->visualRect(at(id));
    }

    void press(const QString& key)
    {
        QWidget* top = router->currentPage();
        auto* button = top ? top->findChild<QAbstractButton*>(key) : nullptr;
        ASSERT_NE(button, nullptr) << key.toStdString();
        // A disabled or hidden button would swallow the click without a sign, so the wait turns
        // that into a failure naming the key.
        ASSERT_TRUE(driveUntil([&] { return button->isVisible() && button->isEnabled(); }))
            << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        processEvents(3);
    }
    void typeInto(const QString& key, const QString& text)
    {
        auto* field = router->currentPage()->findChild<QLineEdit*>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        // setText replaces what the field held, so an edit starts from the new text alone. It
        // emits textChanged but not textEdited.
        field->setText(text);
    }
    // Back on the chart, its reload shown.
    void awaitChart()
    {
        // The location, page type, controller state and visibility must hold together, since the
        // router can be back before the load is. The selection is not part of this, so tests
        // expecting a new one wait for it separately.
        ASSERT_TRUE(driveUntil([&] {
            return router->location() == routes::kAccountsChart && page() &&
                   std::holds_alternative<ChartOfAccountsLoaded>(
                       container->read(chartOfAccountsControllerProvider)) &&
                   tree()->isVisible();
        }));
        processEvents(3);
    }

    std::mutex m_mutex;
    // One branch runs through all four levels, 1 to 11 to 110 to 1101. Account 2 stands beside it
    // without children, as the row no test opens.
    std::map<qint64, Row> rows{
        {1, {std::nullopt, "group", "1", "دارایی‌ها"}},
        {11, {1, "general", "1-11", "دارایی‌های جاری"}},
        {110, {11, "sub", "1-11-110", "موجودی نقد و بانک"}},
        {1101, {110, "detail", "1-11-110-1101", "صندوق"}},
        {2, {std::nullopt, "group", "2", "بدهی‌ها"}},
    };
    // Far from the seeded ids; the first account a test adds is therefore 9001.
    qint64 nextId = 9001;
    std::shared_ptr<Router> router;
    std::unique_ptr<QWidget> window;
};

TEST_F(ChartOfAccountsPageTest, TheTreeKeepsItsPlaceAndSelectsWhatWasSavedAfterEachChange)
{
    open();
    tree()->expand(at(1));
    tree()->expand(at(11));
    // 110 is selected but left closed, so finding it open after the save shows that the page
    // opened it to reveal the new child.
    tree()->setCurrentIndex(at(110));

    // A child of the sub account, three levels down: shown and selected on return.
    press(ChartOfAccountsPage::kAddChildKey);
    ASSERT_EQ(router->location(), QStringLiteral("/accounts/110/new-child"));
    typeInto(AccountFormPage::kCodeKey, QStringLiteral("1-11-110-7"));
    typeInto(AccountFormPage::kNameKey, QStringLiteral("بانک ملت"));
    press(AccountFormPage::kSubmitKey);
    awaitChart();
    ASSERT_TRUE(driveUntil([&] { return current() == 9001; })) << current().value_or(0);
    EXPECT_TRUE(expanded(1) && expanded(11) && expanded(110));
    EXPECT_FALSE(expanded(2)) << "nothing opened that the user had not";
    // An item under a closed parent has an empty visual rectangle, which intersects nothing; this
    // checks both that the row is laid out and that it was scrolled to.
    EXPECT_TRUE(tree()->viewport()->rect().intersects(tree()->visualRect(at(9001))));

    // An edit keeps the edited account selected.
    tree()->setCurrentIndex(at(1101));
    press(ChartOfAccountsPage::kEditKey);
    typeInto(AccountFormPage::kNameKey, QStringLiteral("صندوق اصلی"));
    press(AccountFormPage::kSubmitKey);
    awaitChart();
    ASSERT_TRUE(driveUntil([&] { return current() == 1101; })) << current().value_or(0);
    EXPECT_EQ(model()->accountAt(at(1101))->name, QStringLiteral("صندوق اصلی"));
    EXPECT_TRUE(expanded(1) && expanded(11) && expanded(110));

    // A delete leaves its parent selected, the tree as it was.
    tree()->setCurrentIndex(at(9001));
    press(ChartOfAccountsPage::kDeleteKey);
    QAbstractButton* sure = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        // The confirmation is looked for among the visible top-level windows, because press()
        // searches inside the router's current page alone.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                if (auto* found =
                        top->findChild<QAbstractButton*>(ChartOfAccountsPage::kDeleteConfirmKey))
                    sure = found;
        return sure != nullptr;
    }));
    QTest::mouseClick(sure, Qt::LeftButton, {}, sure->rect().center());
    // Deleting does not leave the chart, so there is no return to wait for. The row's
    // disappearance and the parent's selection are awaited together, as one may show before the
    // other.
    ASSERT_TRUE(driveUntil([&] { return !at(9001).isValid() && current() == 110; }))
        << current().value_or(0);
    EXPECT_TRUE(expanded(1) && expanded(11) && expanded(110));
}

// The new account's card keeps 16 from the window's sides on a narrow window and the form's
// width in the middle of a wide one, and 16 from the app bar above it.
TEST_F(ChartOfAccountsPageTest, TheAccountFormsCardStandsSixteenOffTheSides)
{
    open();
    tree()->setCurrentIndex(at(110));
    press(ChartOfAccountsPage::kAddChildKey);
    ASSERT_EQ(router->location(), QStringLiteral("/accounts/110/new-child"));
    QWidget* card = router->currentPage()->findChild<QWidget*>(AccountFormPage::kCardKey);
    ASSERT_NE(card, nullptr);
    struct Case
    {
        int width, left, right;
    };
    // At 400 the card spans 16 to 384, which is 368 wide. At 1000 it is 720 wide and the remaining
    // 280 is halved, giving 140 to 860.
    for (const Case& c : {Case{400, 16, 384}, Case{1000, 140, 860}}) {
        window->resize(c.width, 800);
        processEvents(5);
        const QRect shown(card->mapTo(window.get(), QPoint(0, 0)), card->size());
        EXPECT_EQ(shown.left(), c.left) << c.width;
        // QRect::right() is left plus width minus one, so a card ending at 860 reports 859.
        EXPECT_EQ(shown.right() + 1, c.right) << c.width;
        QWidget* area = card->parentWidget();
        // The card's place is measured from the viewport of the scroll area around it, found by
        // climbing its parents, so the app bar's height does not enter the sum.
        while (area && !qobject_cast<QAbstractScrollArea*>(area))
            area = area->parentWidget();
        ASSERT_NE(area, nullptr);
        const QWidget* view = static_cast<QAbstractScrollArea*>(area)->viewport();
        EXPECT_EQ(shown.top() - view->mapTo(window.get(), QPoint(0, 0)).y(), 16) << c.width;
    }
}

TEST_F(ChartOfAccountsPageTest, AClickSelectsADoubleClickOrEnterOpensTheLedger)
{
    open();
    tree()->expand(at(1));
    tree()->expand(at(11));
    tree()->expand(at(110));
    processEvents(3);
    const QString ledger = QStringLiteral("/accounts/1101/ledger");

    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rowOf(1101).center());
    processEvents(3);
    EXPECT_EQ(current(), 1101);
    EXPECT_EQ(router->location(), routes::kAccountsChart) << "a click only selects";

    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, rowOf(1101).center());
    ASSERT_TRUE(driveUntil([&] { return router->location() == ledger; }));
    router->pop();
    awaitChart();

    tree()->setFocus();
    tree()->setCurrentIndex(at(1101));
    // Return on the main keys is tried here and the keypad's Enter further down; Qt reports them
    // as different keys.
    QTest::keyClick(tree(), Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return router->location() == ledger; }));
    router->pop();
    awaitChart();

    // Enter on a group closes (or opens) it and leads nowhere.
    tree()->setFocus();
    tree()->setCurrentIndex(at(1));
    // Still open after two trips to the ledger, and it must be, or the key press below could not
    // be seen to close it.
    ASSERT_TRUE(expanded(1));
    QTest::keyClick(tree(), Qt::Key_Enter);
    processEvents(3);
    EXPECT_FALSE(expanded(1));
    EXPECT_EQ(router->location(), routes::kAccountsChart);
}

// Paint events reaching a widget, their regions added up.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Regions are united, so a row painted in several pieces counts as whole. Returning false
        // lets the widget go on to paint itself.
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(ChartOfAccountsPageTest, TheArrowsRepaintTheWholeRowsTheSelectionLeavesAndReaches)
{
    // Right to left, Qt repaints a row's text but not its indent and branch mark when the
    // selection moves: the row left behind kept a painted piece of the highlight and the row
    // reached showed none there.
    open();
    tree()->expand(at(1));
    tree()->expand(at(11));
    tree()->expand(at(110));
    tree()->setFocus();
    tree()->setCurrentIndex(at(110));
    processEvents(5);
    const int width = tree()->viewport()->width();
    const auto wholeRow = [&](qint64 id) {
        const QRect row = rowOf(id);
        // visualRect covers the item without its indent, so the rectangle is widened to the
        // viewport from x = 0 to take in the strip where the branch mark stands.
        return QRect(0, row.top(), width, row.height());
    };
    // Attached after the events above have run, so the first painting of the tree is not counted
    // as a repaint.
    PaintedRegion painted(tree()->viewport());

    // 110 is open, so the next row down is its child 1101.
    QTest::keyClick(tree(), Qt::Key_Down);
    processEvents(5);
    ASSERT_EQ(current(), 1101);
    for (const qint64 id : {110, 1101}) {
        SCOPED_TRACE(id);
        // The row must lie wholly inside what was painted. Painting more than the two rows is
        // accepted.
        EXPECT_EQ(painted.region.intersected(wholeRow(id)), QRegion(wholeRow(id)));
    }
}

} // namespace
} // namespace orvane
