// The accounts destination: what the permissions and the app view make of it, chosen again when
// they change, and the hub's tiles opening their pages.

#include "features/accounting/accounts_home_page.h"

#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/empty_state_view.h"
#include "widgets/feature_entries.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

using testing::processEvents;

// Checks what the accounts destination shows for a given set of permissions and app view: a locked
// message, a hub of tiles or the treasury page. open() builds a router, a container with
// overridden providers and the page in a window, and this controller hands the page the
// preferences that the test chose. Tests read the result with tiles(), shows() and
// journalSubtitle(). Later changes go through the same controller's setState(), and the page must
// choose again without being rebuilt by the test.
class PreferencesAsSet : public UserPreferencesController
{
public:
    explicit PreferencesAsSet(UserPreferencesState initial) : m_initial(std::move(initial)) {}
    // Gives the state at once in place of the base class's own build, so nothing has to load
    // before the page makes its first choice.
    UserPreferencesState build(Ref&) override { return m_initial; }

private:
    UserPreferencesState m_initial;
};

// Sets only the two values the page's choice is tested on; the other preferences keep their
// defaults.
UserPreferencesState loaded(QSet<QString> granted, AppView view)
{
    UserPreferences preferences;
    preferences.permissions = std::move(granted);
    preferences.appView = view;
    return UserPreferencesLoaded{preferences};
}

// The name that open() gives to the label it supplies as the treasury page, by which shows() finds
// it.
const QString kTreasuryPageKey = QStringLiteral("treasury-list-stand-in");

class AccountsHomePageTest : public ::testing::Test
{
protected:
    void open(UserPreferencesState preferences)
    {
        RouterConfig config;
        config.initialLocation = routes::kAccounts;
        // Every route a tile can open must be listed here. The pages are plain labels, and the
        // tests look only at the router's location.
        for (const QString& pattern :
             {routes::kAccounts, routes::kAccountsChart, routes::kJournal,
              routes::kAccountingReports, routes::kTreasuryAccounts, routes::kFiscalYear})
            config.routes.push_back(Route::page(
                pattern, [](const RouteState& state) { return new QLabel(state.location); }));
        router = std::make_shared<Router>(std::move(config));
        router->start();
        // The page gets the very router that the test holds, so a tile's navigation can be read
        // from `router`. The preferences are captured by value, as the factory may run after
        // open()'s argument is gone.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            routerProvider.overrideWithValue(router),
            userPreferencesControllerProvider.overrideWith(
                [preferences] { return std::make_shared<PreferencesAsSet>(preferences); }),
            treasuryAccountListPageProvider.overrideWithValue(
                WidgetMaker([](ProviderContainer&, QWidget* parent) -> QWidget* {
                    auto* page = new QLabel(QStringLiteral("صندوق و بانک"), parent);
                    page->setObjectName(kTreasuryPageKey);
                    return page;
                }))});
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        page = new AccountsHomePage(*container, window.get());
        layout->addWidget(page);
        window->resize(800, 700);
        window->show();
        processEvents(3);
    }

    // The keys of the hub's tiles on screen, in their order.
    QStringList tiles() const
    {
        // findChildren() goes through children in the order they were added, and the expected
        // lists are compared in that order. Hidden cards and cards without the "hub-" prefix are
        // left out.
        QStringList keys;
        for (auto* card : page->findChildren<SoftCard*>())
            if (card->isVisible() && card->objectName().startsWith(QStringLiteral("hub-")))
                keys << card->objectName();
        return keys;
    }
    QString journalSubtitle() const
    {
        const auto* card = page->findChild<SoftCard*>(QStringLiteral("hub-journal"));
        // Without a journal tile this is a null string, which equals the empty subtitle of the
        // cases that expect none.
        return card ? card->accessibleDescription() : QString();
    }
    bool shows(const QString& key) const
    {
        const QWidget* widget = page->findChild<QWidget*>(key);
        // A widget that does not exist and one that is hidden both count as not shown.
        return widget && widget->isVisible();
    }

    // Members are destroyed in reverse order: the window with its page first, then the container,
    // then this hold on the router. Keep the order, since the page uses the container.
    std::shared_ptr<Router> router;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    // Owned by the window, its parent, and replaced on each open().
    AccountsHomePage* page = nullptr;
};

const QSet<QString> kEverything{permissions::kTreasuryManage, permissions::kAccountingView,
                                permissions::kAccountingManage};
// The order matters, as it is compared with the order of the tiles on the page.
const QStringList kAllTiles{QStringLiteral("hub-chart"), QStringLiteral("hub-journal"),
                            QStringLiteral("hub-reports"), QStringLiteral("hub-treasury"),
                            QStringLiteral("hub-fiscal-year")};

TEST_F(AccountsHomePageTest, PermissionsAndViewChooseWhatTheDestinationShows)
{
    using Content = AccountsHomePage::Content;
    // Without the treasury permission the page is locked in both views, even for someone who may
    // manage the accounting. With it, the business view shows the treasury page and the accounting
    // view the hub. There, viewing the accounting raises the tiles from one to five, and managing
    // it changes only the journal's subtitle.
    const struct
    {
        const char* name;
        QSet<QString> granted;
        AppView view;
        Content content;
        QStringList tiles;
        QString journalSubtitle;
    } cases[] = {
        {"no treasury, business view",
         {permissions::kAccountingView},
         AppView::business,
         Content::locked,
         {},
         {}},
        {"no treasury, accounting view",
         {permissions::kAccountingView, permissions::kAccountingManage},
         AppView::accounting,
         Content::locked,
         {},
         {}},
        {"treasury only, accounting view",
         {permissions::kTreasuryManage},
         AppView::accounting,
         Content::hub,
         {QStringLiteral("hub-treasury")},
         {}},
        {"viewing the books",
         {permissions::kTreasuryManage, permissions::kAccountingView},
         AppView::accounting,
         Content::hub,
         kAllTiles,
         QStringLiteral("دفتر روزنامه")},
        {"keeping the books", kEverything, AppView::accounting, Content::hub, kAllTiles,
         QStringLiteral("دفتر روزنامه و ثبت سند دستی")},
        {"business view", kEverything, AppView::business, Content::treasury, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(loaded(c.granted, c.view));
        EXPECT_EQ(page->content(), c.content);
        EXPECT_EQ(tiles(), c.tiles);
        EXPECT_EQ(journalSubtitle(), c.journalSubtitle);
        // Comparing two truths checks both directions: the lock must show when the content is
        // locked and must be absent when it is not. The same goes for the treasury page below.
        EXPECT_EQ(shows(AccountsHomePage::kLockedKey), c.content == Content::locked);
        EXPECT_EQ(shows(kTreasuryPageKey), c.content == Content::treasury);
        if (c.content == Content::locked) {
            auto* lock = page->findChild<EmptyStateView*>();
            ASSERT_NE(lock, nullptr);
            EXPECT_NE(lock->findChild<QLabel*>(EmptyStateView::kMessageObjectName), nullptr);
            EXPECT_EQ(lock->findChild<QLabel*>(EmptyStateView::kMessageObjectName)->text(),
                      AccountsHomePage::kLockedText);
        }
    }
}

TEST_F(AccountsHomePageTest, WhileThePreferencesLoadTheHubShowsEveryTile)
{
    // No permission is known yet, and the page still shows the full hub rather than the lock.
    open(UserPreferencesLoading{});
    EXPECT_EQ(page->content(), AccountsHomePage::Content::hub);
    EXPECT_EQ(tiles(), kAllTiles);
}

TEST_F(AccountsHomePageTest, AChangeOfViewOrPermissionChoosesAgain)
{
    open(loaded(kEverything, AppView::business));
    ASSERT_TRUE(shows(kTreasuryPageKey));
    // The controller that the page itself listens to, so setting its state acts like a change of
    // preferences while the page is open.
    auto& preferences = container->read(userPreferencesControllerProvider.notifier());
    preferences.setState(loaded(kEverything, AppView::accounting));
    processEvents(3);
    EXPECT_EQ(tiles(), kAllTiles);
    EXPECT_FALSE(shows(kTreasuryPageKey));
    // Losing the books' permissions leaves the one tile.
    preferences.setState(loaded({permissions::kTreasuryManage}, AppView::accounting));
    processEvents(3);
    EXPECT_EQ(tiles(), QStringList{QStringLiteral("hub-treasury")});
    // The view is still the accounting one; losing the last permission is enough to lock the page.
    preferences.setState(loaded({}, AppView::accounting));
    processEvents(3);
    EXPECT_TRUE(shows(AccountsHomePage::kLockedKey));
}

TEST_F(AccountsHomePageTest, ATileOpensItsPageOnTopByClickOrKey)
{
    open(loaded(kEverything, AppView::accounting));
    const struct
    {
        QString tile;
        QString route;
    } cases[] = {
        {QStringLiteral("hub-chart"), routes::kAccountsChart},
        {QStringLiteral("hub-journal"), routes::kJournal},
        {QStringLiteral("hub-reports"), routes::kAccountingReports},
        {QStringLiteral("hub-treasury"), routes::kTreasuryAccounts},
        {QStringLiteral("hub-fiscal-year"), routes::kFiscalYear},
    };
    // Alternates through the tiles: the chart, the reports and the fiscal year open by click, the
    // journal and the treasury by Return.
    bool byKey = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile.toStdString());
        auto* card = page->findChild<SoftCard*>(c.tile);
        ASSERT_NE(card, nullptr);
        if (byKey) {
            card->setFocus(Qt::TabFocusReason);
            QTest::keyClick(card, Qt::Key_Return);
        } else {
            QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        }
        byKey = !byKey;
        ASSERT_TRUE(testing::driveUntil([&] { return router->location() == c.route; }));
        // Being able to go back shows that the tile added its page to the stack instead of
        // replacing the hub.
        EXPECT_TRUE(router->canPop()) << "opened on top of the hub";
        router->pop();
        // The same page serves all the tiles, so the router has to be back at the hub before the
        // next one is pressed.
        ASSERT_TRUE(testing::driveUntil([&] { return router->location() == routes::kAccounts; }));
    }
}

} // namespace
} // namespace orvane
