// The purchases screen: the tab the location opens, the add button following the tab, the route's
// permission gate, and the inbox button's count of what waits for an answer.

#include "connected_business/connected_business_exception.h"
#include "connected_business/connected_business_models.h"
#include "connected_business/connected_business_providers.h"
#include "features/invoicing/invoice_list_page.h"
#include "features/invoicing/purchases_page.h"
#include "features/invoicing/received_inbox_action.h"
#include "features/onboarding/permission_gate.h"
#include "nav/routes.h"
#include "platform/async/resume_later.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "router/app_router.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/router_entry.h"

#include "features/invoicing/invoicing_fixture.h"

#include <QPushButton>

#include <variant>

namespace orvane::testing {
namespace {

// A router of plain pages that only tells where it was sent.
std::shared_ptr<Router> recordingRouter()
{
    // Two routes are enough: the purchases page itself and the form that the add button leads to.
    // Each page is a plain label, so navigation builds none of the real screens.
    RouterConfig config;
    config.initialLocation = routes::kPurchases;
    for (const QString& pattern : {routes::kPurchases, routes::kInvoiceNew})
        config.routes.push_back(Route::page(
            pattern, [](const RouteState& state) { return new QLabel(state.location); }));
    auto router = std::make_shared<Router>(std::move(config));
    router->start();
    return router;
}

// Only the exact lower-case value `returns` selects tab 1. A missing or empty value, another word,
// percent-encoded text and `Returns` all fall back to tab 0.
TEST(PurchasesLocationTest, OnlyTabReturnsOpensTheReturnsTab)
{
    const struct
    {
        const char* location;
        int tab;
    } cases[] = {
        {"/purchases", 0},
        {"/purchases?tab=returns", 1},
        {"/purchases?tab=invoices", 0},
        {"/purchases?tab=%D8%A8%D8%B1%DA%AF%D8%B4%D8%AA", 0},
        {"/purchases?tab=Returns", 0},
        {"/purchases?tab=", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PurchasesPage::tabFromLocation(QString::fromLatin1(c.location)), c.tab)
            << c.location;
}

class PurchasesPageTest : public InvoicingFixture
{
protected:
    // The page navigates through routerProvider, so overriding it here lets the tests read where
    // the add button went.
    PurchasesPageTest() : InvoicingFixture({routerProvider.overrideWithValue(recordingRouter())}) {}

    Router& router() { return *program->read(routerProvider); }

    // Replaces any page left from an earlier call and returns once the list of the new one has
    // loaded. The out-of-range tabs are passed on unchanged, since holding them to a valid tab is
    // the page's job.
    void openPage(int tab)
    {
        // On the first call the pointer is null and the delete does nothing. On later calls the
        // QPointer clears itself, and the events that follow let leftovers of the old page finish
        // before a new one is built.
        delete page;
        processEvents();
        page = new PurchasesPage(*program, tab, window.get());
        window->layout()->addWidget(page);
        window->show();
        awaitSettled();
    }
    // Reads the list state for the type of the tab now shown, so the same call follows a switch of
    // tabs.
    InvoiceListState state() { return invoiceListStateFor(*program, page->currentView()->type()); }
    void awaitSettled()
    {
        // All three conditions are needed: a loaded state can still belong to a view that is
        // opening or refreshing its rows. The view is fetched again on each pass because it
        // depends on the current tab. A failed ASSERT leaves only this helper, and the calling
        // test goes on.
        ASSERT_TRUE(driveUntil([&] {
            InvoiceListView* view = page->currentView();
            return !view->isOpening() && !view->isRefreshing() &&
                   std::holds_alternative<InvoiceListLoaded>(state());
        }));
        processEvents(5);
    }
    std::vector<Invoice> shown()
    {
        // The state is kept in a local because get_if returns a pointer into it, which must stay
        // valid while the invoices are copied out.
        const InvoiceListState now = state();
        const auto* loaded = std::get_if<InvoiceListLoaded>(&now);
        // Any state other than loaded gives an empty list, so callers first assert that the list
        // is not empty.
        return loaded ? loaded->invoices.toVector() : std::vector<Invoice>{};
    }
    QPushButton* addButton() { return page->findChild<QPushButton*>(PurchasesPage::kAddKey); }
    // Where the add button leads; the recording router is put back on the page afterwards.
    QString addTarget()
    {
        QTest::mouseClick(addButton(), Qt::LeftButton);
        // The location includes the query, so it differs from the bare purchases path as soon as
        // the form is opened.
        const bool moved = driveUntil([&] { return router().location() != routes::kPurchases; });
        const QString target = router().location();
        // Without going back, the next call would find the router already away from the page and
        // return the old target without waiting for the new one.
        router().go(routes::kPurchases);
        EXPECT_TRUE(driveUntil([&] { return router().location() == routes::kPurchases; }));
        // If the press led nowhere the result is a null string, which matches none of the expected
        // targets.
        return moved ? target : QString();
    }
    void click(const QString& key)
    {
        auto* button = page->findChild<QAbstractButton*>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }

    // The window owns the page as its parent, and the QPointer turns null when the page is deleted
    // from either side.
    QPointer<PurchasesPage> page;
};

// Opens a fresh page per case and follows the chosen tab through to the checked button, the type
// of the listed invoices, the add button's text and the address it opens.
TEST_F(PurchasesPageTest, EachTabListsItsTypeAndTheAddButtonStartsOneOfIt)
{
    const struct
    {
        int initialTab;
        int tab;
        InvoiceType type;
        const char* add;
        const char* target;
    } cases[] = {
        {0, 0, InvoiceType::purchase, "فاکتور خرید جدید", "/invoices/new?type=purchase"},
        {1, 1, InvoiceType::purchaseReturn, "برگشت جدید", "/invoices/new?type=purchase_return"},
        // Out of range is held to the nearer tab.
        {7, 1, InvoiceType::purchaseReturn, "برگشت جدید", "/invoices/new?type=purchase_return"},
        {-3, 0, InvoiceType::purchase, "فاکتور خرید جدید", "/invoices/new?type=purchase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initialTab);
        openPage(c.initialTab);
        EXPECT_EQ(page->currentTab(), c.tab);
        EXPECT_EQ(page->currentView()->type(), c.type);
        auto* tab = page->findChild<QPushButton*>(c.tab == 1 ? PurchasesPage::kReturnsTabKey
                                                             : PurchasesPage::kInvoicesTabKey);
        ASSERT_NE(tab, nullptr);
        EXPECT_TRUE(tab->isChecked());
        // The demo market has both kinds, and neither list is held to overdue ones.
        ASSERT_FALSE(shown().empty());
        // The check for a non-empty list comes first, because this loop would pass without testing
        // anything on an empty one.
        for (const Invoice& invoice : shown())
            EXPECT_EQ(invoice.type, c.type) << invoice.id;
        EXPECT_FALSE(invoiceListControllerFor(*program, c.type).overdueOnly());
        EXPECT_EQ(addButton()->text(), QString::fromUtf8(c.add));
        EXPECT_EQ(addTarget(), QString::fromUtf8(c.target));
    }
    // The title and the tab labels do not depend on the chosen tab, so they are checked once, on
    // the page left by the last case.
    EXPECT_EQ(page->findChild<OrvaneSubPageAppBar*>()->title(), QStringLiteral("خرید"));
    auto* tabs = page->findChild<QWidget*>(PurchasesPage::kTabsKey);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->findChild<QPushButton*>(PurchasesPage::kInvoicesTabKey)->text(),
              QStringLiteral("فاکتورهای خرید"));
    EXPECT_EQ(tabs->findChild<QPushButton*>(PurchasesPage::kReturnsTabKey)->text(),
              QStringLiteral("برگشت از خرید"));
}

// Unlike the test before it, this one keeps a single page and switches its tabs, so it shows that
// the add button is updated in place and not only set up on construction.
TEST_F(PurchasesPageTest, SwitchingTabsMovesTheAddButtonWithIt)
{
    openPage(0);
    const struct
    {
        const QString& tab;
        InvoiceType type;
        const char* add;
        const char* target;
    } steps[] = {
        {PurchasesPage::kReturnsTabKey, InvoiceType::purchaseReturn, "برگشت جدید",
         "/invoices/new?type=purchase_return"},
        {PurchasesPage::kInvoicesTabKey, InvoiceType::purchase, "فاکتور خرید جدید",
         "/invoices/new?type=purchase"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tab.toStdString());
        click(step.tab);
        // The other tab has a list of its own, which may still be loading after the click.
        awaitSettled();
        EXPECT_EQ(page->currentView()->type(), step.type);
        ASSERT_FALSE(shown().empty());
        EXPECT_EQ(addButton()->text(), QString::fromUtf8(step.add));
        EXPECT_EQ(addTarget(), QString::fromUtf8(step.target));
    }
}

// Takes the real route from the app's table and runs its build and update functions by hand, first
// without the permission and then with it restored.
TEST_F(PurchasesPageTest, TheRouteLocksThePageWithoutThePermission)
{
    auto& preferences = program->read(userPreferencesControllerProvider.notifier());
    // Preferences load asynchronously, and the std::get below throws on any state other than
    // loaded.
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<UserPreferencesLoaded>(
            program->read(userPreferencesControllerProvider));
    }));
    const UserPreferences granted =
        std::get<UserPreferencesLoaded>(program->read(userPreferencesControllerProvider))
            .preferences;
    // The permission has to be there at the start, otherwise removing it below would change
    // nothing and the lock would prove nothing.
    ASSERT_TRUE(granted.permissions.contains(permissions::kPurchasesManage));

    PageBuilder build;
    std::function<void(QWidget*, const RouteState&)> update;
    // Only the routes nested in a shell are searched. Both functions are copied out so that they
    // can be called after the loop, and the asserts below catch a route that was not found.
    for (const RouteEntry& entry : appRoutes(*program))
        if (const auto* shell = std::get_if<ShellRoute>(&entry))
            for (const Route& route : shell->routes)
                if (route.pattern == routes::kPurchases) {
                    build = route.build;
                    update = route.update;
                }
    ASSERT_TRUE(build);
    ASSERT_TRUE(update);
    // The location carries the query that chooses the tab, while path and pattern hold the bare
    // route, as they would after matching.
    RouteState returns;
    returns.location = QStringLiteral("/purchases?tab=returns");
    returns.path = routes::kPurchases;
    returns.pattern = routes::kPurchases;

    UserPreferences denied = granted;
    denied.permissions.remove(permissions::kPurchasesManage);
    // The permission is taken away before the route is built, so the gate is locked from its very
    // first display.
    preferences.setState(UserPreferencesLoaded{denied});
    processEvents();
    // Built without a parent, so the unique_ptr is the sole owner of the gate and of everything
    // inside it.
    std::unique_ptr<QWidget> locked(build(returns, nullptr));
    auto* gate = qobject_cast<PermissionGate*>(locked.get());
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->isLocked());
    // While locked, the purchases page is not merely hidden: it does not exist below the gate. The
    // app bar is still there and keeps the title.
    EXPECT_EQ(gate->findChild<PurchasesPage*>(), nullptr);
    ASSERT_NE(gate->findChild<OrvaneSubPageAppBar*>(), nullptr);
    EXPECT_EQ(gate->findChild<OrvaneSubPageAppBar*>()->title(), QStringLiteral("خرید"));

    // Given back, the same gate shows the page on the tab its location asked for.
    preferences.setState(UserPreferencesLoaded{granted});
    processEvents();
    EXPECT_FALSE(gate->isLocked());
    auto* shownPage = qobject_cast<PurchasesPage*>(gate->screen());
    ASSERT_NE(shownPage, nullptr);
    EXPECT_EQ(shownPage->currentTab(), 1);

    // The open page follows a new "?tab=" (the palette's entry over the page already shown).
    RouteState invoices = returns;
    invoices.location = QStringLiteral("/purchases");
    // The update is handed the gate that the route built, not the page inside it, and has to reach
    // the page through it. The tab changes on the same page object, since shownPage is still the
    // one being read.
    update(gate, invoices);
    EXPECT_EQ(shownPage->currentTab(), 0);
    update(gate, returns);
    EXPECT_EQ(shownPage->currentTab(), 1);
    // The gate is destroyed while the program is still alive, and the events that follow let work
    // left over from it run out before the fixture is torn down.
    locked.reset();
    processEvents(5);
}

// The inbox's two lists, answered as the test says once it opens the gate; no value is a failure.
struct InboxAnswers
{
    // Both loaders wait here, so a test can look at the loading state for as long as it likes.
    // Once open it stays open, and later reloads pass straight through.
    Latch gate;
    std::optional<qint64> pendingReceived;
    std::optional<std::vector<QString>> connectionStatuses;
};

// Each loader holds the shared answers and reads them only after the gate, on every run. Changing
// a field and then invalidating the provider is therefore enough to deliver a new answer.
std::vector<Override> inboxOverrides(std::shared_ptr<InboxAnswers> answers)
{
    const auto refused = [] {
        return ConnectedBusinessException(QStringLiteral("اتصال به سرور برقرار نشد."));
    };
    return {
        receivedInvoicesProvider.overrideWith(
            [answers, refused](Ref&) -> QCoro::Task<ReceivedInvoiceList> {
                co_await answers->gate.wait();
                // Zero and no value are different cases: 0 is a successful answer with nothing
                // pending, while an empty optional makes the load throw.
                if (!answers->pendingReceived)
                    throw refused();
                ReceivedInvoiceList list;
                // Only the count is filled in and the list of invoices stays as constructed, so
                // the badge has to rely on the count.
                list.pendingCount = *answers->pendingReceived;
                co_return list;
            }),
        incomingConnectionsProvider.overrideWith(
            [answers, refused](Ref&) -> QCoro::Task<std::vector<IncomingConnection>> {
                co_await answers->gate.wait();
                if (!answers->connectionStatuses)
                    throw refused();
                std::vector<IncomingConnection> connections;
                // The ids come from the number of connections already added: c0, c1 and so on.
                // Only the status matters to the count.
                for (const QString& status : *answers->connectionStatuses)
                    connections.push_back(
                        {QStringLiteral("c%1").arg(connections.size()), status, {}, {}, {}});
                co_return connections;
            }),
    };
}

class ReceivedInboxActionTest : public ::testing::Test
{
protected:
    ReceivedInboxActionTest()
    {
        // `answers` has its member initializer, so it already exists here, and the overrides share
        // that same object with the test.
        std::vector<Override> overrides = inboxOverrides(answers);
        RouterConfig config;
        config.initialLocation = routes::kPurchases;
        for (const QString& pattern : {routes::kPurchases, routes::kPurchasesReceived})
            config.routes.push_back(Route::page(
                pattern, [](const RouteState& state) { return new QLabel(state.location); }));
        router = std::make_shared<Router>(std::move(config));
        router->start();
        overrides.push_back(routerProvider.overrideWithValue(router));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    ~ReceivedInboxActionTest() override
    {
        // The action is built on the container, so it has to be destroyed before it.
        action.reset();
        container.reset();
    }

    // Sets what the next loads will return, with an empty optional standing for a failure. Loads
    // already past the gate are not affected.
    void answer(std::optional<qint64> pending, std::optional<std::vector<QString>> statuses)
    {
        answers->pendingReceived = pending;
        answers->connectionStatuses = std::move(statuses);
    }
    void openAction()
    {
        action = std::make_unique<ReceivedInboxAction>(*container);
        action->show();
        processEvents();
    }
    bool settled()
    {
        // Settled means no longer loading, so a failed load counts as well. The cases with
        // failures depend on this to finish waiting.
        const auto done = [](const auto& value) { return !value.isLoading(); };
        return done(container->read(receivedInvoicesProvider)) &&
               done(container->read(incomingConnectionsProvider));
    }
    // A badge that exists but is hidden is reported as null, so the tests need not care whether it
    // is removed or just hidden.
    QWidget* badge() const
    {
        auto* found = action->findChild<QWidget*>(ReceivedInboxAction::kBadgeKey);
        return found && found->isVisibleTo(action.get()) ? found : nullptr;
    }
    QString badgeText() const
    {
        auto* label = qobject_cast<QLabel*>(badge());
        return label ? label->text() : QString();
    }

    std::shared_ptr<InboxAnswers> answers = std::make_shared<InboxAnswers>();
    std::shared_ptr<Router> router;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ReceivedInboxAction> action;
};

// The badge shows the pending received invoices plus the connections whose status is pending. Two
// invoices with one pending and one active connection give 3. A list that failed adds nothing and
// does not hide the other: 12 invoices with failed connections still give 12.
TEST_F(ReceivedInboxActionTest, TheBadgeCountsPendingInvoicesAndPendingOffers)
{
    using Statuses = std::vector<QString>;
    const QString pending = QStringLiteral("pending");
    const QString active = QStringLiteral("active");
    const struct
    {
        const char* name;
        std::optional<qint64> received;
        std::optional<Statuses> connections;
        QString badge; // empty: hidden
    } cases[] = {
        {"twoInvoicesAndAnOffer", 2, Statuses{pending, active}, QStringLiteral("3")},
        {"nothingWaits", 0, Statuses{active, active}, QString()},
        {"activeConnectionsOnly", 0, Statuses{active}, QString()},
        {"receivedFailed", std::nullopt, Statuses{pending, pending}, QStringLiteral("2")},
        {"connectionsFailed", 12, std::nullopt, QStringLiteral("12")},
        {"bothFailed", std::nullopt, std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new latch, as the last one is already open, and a new container, as
        // the old one holds loaded lists. The action was reset at the end of the previous case, so
        // nothing uses the container being replaced.
        answers = std::make_shared<InboxAnswers>();
        container = std::make_unique<ProviderContainer>([&] {
            std::vector<Override> overrides = inboxOverrides(answers);
            overrides.push_back(routerProvider.overrideWithValue(router));
            return overrides;
        }());
        answer(c.received, c.connections);
        openAction();
        // Loading counts nothing.
        EXPECT_EQ(action->count(), 0);
        EXPECT_EQ(badge(), nullptr);
        // Opened only after the checks above, which need both lists to be still loading.
        answers->gate.open();
        ASSERT_TRUE(driveUntil([&] { return settled(); }));
        processEvents();
        EXPECT_EQ(badgeText(), c.badge);
        // The expected number is taken from the badge text, with a hidden badge standing for zero.
        EXPECT_EQ(action->count(), c.badge.isEmpty() ? 0 : c.badge.toLongLong());
        // The icon and its tooltip stay either way.
        EXPECT_TRUE(action->isVisible());
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_EQ(action->toolTip(), QStringLiteral("فاکتورهای دریافتی"));
        // Must go before the next case replaces the container it was built on.
        action.reset();
    }
}

TEST_F(ReceivedInboxActionTest, EitherListChangingRecountsAndAPressOpensTheInbox)
{
    answer(2, std::vector<QString>{QStringLiteral("pending")});
    // The gate is opened before the action exists, so the loads are not held back in this test. It
    // starts at 2 invoices plus 1 offer, which is 3.
    answers->gate.open();
    openAction();
    ASSERT_TRUE(driveUntil([&] { return badgeText() == QStringLiteral("3"); }));

    // One invoice reviewed: the received list alone loads again.
    answers->pendingReceived = 1;
    // Only this provider is loaded again. The total becomes 1 + 1 = 2, so the offer from the other
    // list has to be remembered.
    container->invalidate(receivedInvoicesProvider);
    ASSERT_TRUE(driveUntil([&] { return badgeText() == QStringLiteral("2"); }));
    // The offer accepted: only the connections change.
    answers->connectionStatuses = std::vector<QString>{QStringLiteral("active")};
    // Now the received count stays at 1 and the offer drops out, leaving 1 + 0 = 1.
    container->invalidate(incomingConnectionsProvider);
    ASSERT_TRUE(driveUntil([&] { return badgeText() == QStringLiteral("1"); }));
    answers->pendingReceived = 0;
    container->invalidate(receivedInvoicesProvider);
    // The wait is on the count, since at zero the badge is hidden and has no text to wait for.
    ASSERT_TRUE(driveUntil([&] { return action->count() == 0; }));
    EXPECT_EQ(badge(), nullptr);

    // The press comes while nothing is pending, so it also shows that the button works without a
    // badge.
    QTest::mouseClick(action.get(), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return router->location() == routes::kPurchasesReceived; }));
}

} // namespace
} // namespace orvane::testing
