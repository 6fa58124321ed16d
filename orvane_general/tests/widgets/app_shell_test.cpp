// The shell around routed pages: layouts by width, navigation by taps and keys, the rail's
// settings per kind of location, the breadcrumbs, the palette shortcut and the hosts.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/foundation_providers.h"
#include "nav/nav_providers.h"
#include "nav/rail_visibility_controller.h"
#include "platform/router/router.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "router/router_provider.h"
#include "support/granted_session.h"
#include "widgets/app_shell.h"
#include "widgets/asset_bundle.h"
#include "widgets/focus_ring.h"
#include "widgets/orvane_bottom_nav.h"
#include "widgets/orvane_breadcrumbs.h"
#include "widgets/orvane_sidebar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace orvane {
namespace {

using testing::processEvents;

// Stays at loading and asks no server, so permissions change only through
// ShellTest::setPreferences(). Until then the shell treats permissions as granted, which several
// tests below rely on.
class AppShellScriptedPreferences : public UserPreferencesController
{
public:
    UserPreferencesState build(Ref&) override { return UserPreferencesLoading{}; }
};

// The shell's tests run in the accounting view.
UserPreferencesState accountingWith(QSet<QString> permissions)
{
    return testing::loadedWith(std::move(permissions), AppView::accounting);
}

// A page that names its route.
Route stubPage(const QString& pattern)
{
    // The pattern is captured by value because the builder runs later, on navigation, when the
    // caller's argument may be gone.
    return Route::page(pattern, [pattern](const RouteState&) {
        auto* page = new QLabel(pattern);
        page->setObjectName(QStringLiteral("page:") + pattern);
        return page;
    });
}

// A page of two buttons, "first" and "last".
Route buttonsPage(const QString& pattern)
{
    return Route::page(pattern, [](const RouteState&) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        // The buttons are created in this order, which is also their Tab order: "last" is the
        // page's final stop. Their object names let find() reach them.
        for (const char* name : {"first", "last"}) {
            auto* button = new QPushButton(QString::fromLatin1(name), page);
            button->setObjectName(QString::fromLatin1(name));
            layout->addWidget(button);
        }
        return page;
    });
}

// Runs a real router and shell over stub pages, in-memory settings and a palette that is merely
// counted. A test starts with open(), which makes the container on first use, goes to a location
// and shows the window; after that go(), resizeTo() and setPreferences() each let the shell settle
// before returning.
class ShellTest : public ::testing::Test
{
protected:
    // Applies to the whole application. The geometry checks count on it: the start edge, where the
    // sidebar floats, is the right one.
    ShellTest() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    ~ShellTest() override
    {
        // The window is hidden while the providers still live, then the container goes. The last
        // line carries out deletions that were put off with deleteLater(), which would otherwise
        // wait for an event loop that this test no longer runs.
        if (m_container)
            m_container->read(routerProvider)->view()->hide();
        m_container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ProviderContainer& container()
    {
        // Made on first use and not in the constructor, because a virtual call from there would
        // miss the overrides() of a derived fixture.
        if (!m_container)
            m_container = std::make_unique<ProviderContainer>(overrides());
        return *m_container;
    }

    // Derived fixtures call this and append their own overrides to the list.
    virtual std::vector<Override> overrides()
    {
        return {
            sharedPreferencesProvider.overrideWithValue(std::shared_ptr<PreferencesStore>(store)),
            userPreferencesControllerProvider.overrideWith(
                [] { return std::make_shared<AppShellScriptedPreferences>(); }),
            assetBundleDirProvider.overrideWithValue(QStringLiteral(ORVANE_SOURCE_DIR "/assets")),
            commandPaletteOpenerProvider.overrideWithValue(
                [this](QWidget* anchor, ProviderContainer&) -> QCoro::Task<> {
                    // Counts the request instead of opening a palette, so `palettes` tells how
                    // often the shell asked for one.
                    ++palettes;
                    EXPECT_NE(anchor, nullptr);
                    co_return;
                }),
            routerProvider.overrideWith([this](Ref&) {
                // This runs when the router is first read, by which time container() has assigned
                // m_container; the shell route needs that container.
                RouterConfig config;
                config.routes = {
                    stubPage("/login"),
                    appShellRoute(*m_container,
                                  {stubPage("/home"), stubPage("/invoices"),
                                   stubPage("/invoices/:id"), stubPage("/purchases"),
                                   stubPage("/products"), stubPage("/products/:id/edit"),
                                   stubPage("/parties"), stubPage("/accounts"),
                                   stubPage("/cheques"), stubPage("/price-radar"),
                                   stubPage("/settings/invoicing"), stubPage("/team"),
                                   buttonsPage("/buttons"), buttonsPage("/accounts/:id/edit")})};
                // The login page lies outside the shell route, so no shell exists until a test
                // opens one of the inner pages.
                config.initialLocation = QStringLiteral("/login");
                return std::make_shared<Router>(std::move(config));
            }),
        };
    }

    Router& router() { return *container().read(routerProvider); }

    // Shows `location` in a window `width` wide.
    void open(const QString& location, int width)
    {
        // Navigates and resizes before the window is first shown, so the first layout on screen is
        // already the one for this location and width.
        router().go(location);
        QWidget* window = router().view();
        // The height of 720 is fixed, and the checks on the sidebar's bottom edge count from it.
        window->resize(width, 720);
        // Needed once per test: focus and key checks work only in an active window. Later calls
        // find the window visible and merely navigate and resize.
        if (!window->isVisible()) {
            window->show();
            QApplication::setActiveWindow(window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        }
        settle();
    }
    void resizeTo(int width)
    {
        router().view()->resize(width, 720);
        settle();
    }
    void go(const QString& location)
    {
        router().go(location);
        settle();
    }
    // Brings the shell to rest without waiting in real time: pending events, put-off deletions,
    // running animations moved to their last frame, then the events those caused. A test that
    // looks at an animation halfway must call processEvents() instead.
    void settle()
    {
        processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Animations end where they were heading.
        for (auto* animation : router().view()->findChildren<QVariantAnimation*>())
            if (animation->state() != QAbstractAnimation::Stopped)
                animation->setCurrentTime(animation->duration());
        processEvents();
    }

    // Looked up afresh on each call, and null while the router shows a page outside the shell.
    AppShellView* shell() { return router().view()->findChild<AppShellView*>(); }
    template<typename T = QWidget> T* find(const QString& key)
    {
        return router().view()->findChild<T*>(key);
    }
    // The shown sidebar entry with this label, or null.
    SidebarNavItem* railItem(const QString& label)
    {
        // The label alone is not enough: the object name must also mark the item as a sidebar
        // entry. Null tells that a destination is not offered, which the permission test uses.
        for (auto* item : router().view()->findChildren<SidebarNavItem*>())
            if (item->destination().label == label &&
                item->objectName().startsWith("sidebar-item-"))
                return item;
        return nullptr;
    }
    QString selectedRailLabel()
    {
        // Returns the first selected item, or an empty string when none is selected.
        for (auto* item : router().view()->findChildren<SidebarNavItem*>())
            if (item->isSelected())
                return item->destination().label;
        return {};
    }
    QWidget* currentPage() { return router().currentPage(); }
    bool visible(const QString& key)
    {
        QWidget* widget = find(key);
        // Judged relative to the router's view, so the answer depends on what the shell hides and
        // not on whether the window itself is up. A widget that does not exist counts as not
        // visible.
        return widget && widget->isVisibleTo(router().view());
    }
    void pressCtrlK(Qt::KeyboardModifier modifier = Qt::ControlModifier)
    {
        // Sent to the shell itself, whichever widget has the focus.
        QTest::keyClick(shell(), Qt::Key_K, modifier);
        processEvents();
    }
    void setPreferences(UserPreferencesState state)
    {
        container().read(userPreferencesControllerProvider.notifier()).setState(std::move(state));
        settle();
    }

    // Kept by the fixture as well as given to the container, so a test can read what the shell
    // saved, and tell a setting saved as false from one never saved.
    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    int palettes = 0;

private:
    std::unique_ptr<ProviderContainer> m_container;
};

TEST_F(ShellTest, CompactWidthHasTheBottomBarAndNeitherBreadcrumbsNorTheShortcut)
{
    open("/products/5/edit", 400);
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(shell()->currentLayout(), ShellLayout::bottomBar);
    EXPECT_TRUE(visible("bottom-nav"));
    EXPECT_FALSE(visible("sidebar"));
    EXPECT_FALSE(visible("breadcrumbs"));
    EXPECT_TRUE(currentPage()->isVisible());

    // With no rail there is no shortcut, neither with Ctrl nor with Meta.
    pressCtrlK();
    pressCtrlK(Qt::MetaModifier);
    EXPECT_EQ(palettes, 0);

    auto* products = find<QAbstractButton>(OrvaneBottomNav::itemKey(1));
    ASSERT_NE(products, nullptr);
    // The edit page is not a destination itself; the entry of the section it belongs to is marked.
    EXPECT_TRUE(products->isChecked());
    QTest::mouseClick(products, Qt::LeftButton);
    settle();
    // Unlike a press on the current destination, this leaves the edit page for its list, with
    // nothing else on the stack.
    EXPECT_EQ(router().location(), "/products");
    EXPECT_EQ(router().stack(), QStringList{"/products"});

    // The page fills the window above the bar.
    const QRect body = shell()->body()->geometry();
    // The body has the full width of 400 and its last row lies right above the bar's first, so the
    // two neither overlap nor leave a gap.
    EXPECT_EQ(body.width(), 400);
    EXPECT_EQ(body.bottom() + 1, find("bottom-nav")->geometry().top());
}

TEST_F(ShellTest, TheLayoutFollowsTheWindowWidthOnEveryResize)
{
    open("/home", 1280);
    // 599 and 600 stand on either side of the lower limit, 1023 and 1024 of the upper. /home shows
    // its rail by default, so 600 and 1023 already give the sidebar. The order goes back and forth
    // so that the shell changes layout in both directions.
    const std::vector<std::pair<int, ShellLayout>> widths = {
        {1280, ShellLayout::sidebar}, {599, ShellLayout::bottomBar}, {600, ShellLayout::sidebar},
        {1023, ShellLayout::sidebar}, {400, ShellLayout::bottomBar}, {1024, ShellLayout::sidebar},
    };
    // A QPointer turns null when its widget is deleted, so a page that was rebuilt on a resize
    // cannot pass for the old one.
    QPointer<QWidget> page = currentPage();
    for (const auto& [width, layout] : widths) {
        SCOPED_TRACE(width);
        resizeTo(width);
        EXPECT_EQ(shell()->currentLayout(), layout);
        EXPECT_EQ(visible("sidebar"), layout == ShellLayout::sidebar);
        EXPECT_EQ(visible("bottom-nav"), layout == ShellLayout::bottomBar);
        EXPECT_EQ(shell()->paletteShortcutEnabled(), layout == ShellLayout::sidebar);
        // The page is the same widget throughout, and shown.
        EXPECT_EQ(currentPage(), page.data());
        EXPECT_TRUE(page->isVisible());
    }
}

TEST_F(ShellTest, PressingTheCurrentDestinationDoesNothingAndAnAncestorGoesBackToIt)
{
    open("/products", 1280);
    QPointer<QWidget> list = currentPage();
    SidebarNavItem* products = railItem("محصولات");
    ASSERT_NE(products, nullptr);
    EXPECT_TRUE(products->isSelected());

    QTest::mouseClick(products, Qt::LeftButton);
    settle();
    EXPECT_EQ(router().location(), "/products");
    // The location alone would not show a reload; the same widget does.
    EXPECT_EQ(currentPage(), list.data());

    // A push keeps the list under the edit page. The press below must then go back to that list,
    // which leaves a stack of one page and not of three.
    auto pushed = router().push("/products/5/edit");
    settle();
    ASSERT_EQ(router().stack(), (QStringList{"/products", "/products/5/edit"}));
    QTest::mouseClick(railItem("محصولات"), Qt::LeftButton);
    settle();
    EXPECT_EQ(router().stack(), QStringList{"/products"});

    // The logo leads home; at home it leads nowhere.
    QTest::mouseClick(find<QAbstractButton>(OrvaneSidebar::kLogoKey), Qt::LeftButton);
    settle();
    EXPECT_EQ(router().location(), "/home");
    // At home the logo must leave the page alone, which again is seen by the widget staying the
    // same.
    QPointer<QWidget> home = currentPage();
    QTest::mouseClick(find<QAbstractButton>(OrvaneSidebar::kLogoKey), Qt::LeftButton);
    settle();
    EXPECT_EQ(currentPage(), home.data());
}

TEST_F(ShellTest, APurchaseDocumentHighlightsPurchasesInBothNavigations)
{
    // `rail` is the label of the selected sidebar entry and `bottom` the index of the checked bar
    // item, -1 for none.
    struct Case
    {
        QString location;
        QString rail;
        int bottom;
    };
    // The query decides for documents: /invoices/7 belongs to sales, at index 3, while the same
    // path with a purchase type belongs to purchases, at index 4. /team falls under home, and
    // /cheques has a rail entry but no item in the bar.
    const std::vector<Case> cases = {
        {"/invoices/7?type=purchase_return", "خرید", 4},
        {"/invoices/7", "فروش", 3},
        {"/invoices/7?type=purchase", "خرید", 4},
        {"/team", "خانه", 2},
        {"/cheques", "چک‌ها", -1},
    };
    open("/home", 1280);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        resizeTo(1280);
        go(c.location);
        EXPECT_EQ(selectedRailLabel(), c.rail);
        resizeTo(400);
        // All five items are looked at, so a second checked one fails as well; for -1 none may be
        // checked.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(find<QAbstractButton>(OrvaneBottomNav::itemKey(i))->isChecked(),
                      i == c.bottom)
                << i;
    }
}

TEST_F(ShellTest, AtMediumWidthTheRailOfOtherLocationsIsHiddenUntilRevealedAndRememberedApart)
{
    // 800 lies between the two limits, where the rail depends on a saved setting. /team counts as
    // a subpage, and its rail starts hidden.
    open("/team", 800);
    EXPECT_EQ(shell()->currentLayout(), ShellLayout::revealButton);
    EXPECT_FALSE(visible("sidebar"));
    pressCtrlK();
    EXPECT_EQ(palettes, 0);
    // Breadcrumbs stand above the page in this layout too.
    EXPECT_EQ(find<OrvaneBreadcrumbs>("breadcrumbs")->trail().size(), 1u);

    auto* reveal = find<QToolButton>(RailRevealButton::kKey);
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->toolTip(), "نمایش نوار ناوبری");
    QTest::mouseClick(reveal, Qt::LeftButton);
    settle();
    EXPECT_EQ(shell()->currentLayout(), ShellLayout::sidebar);
    EXPECT_EQ(store->getBool("nav.rail_expanded_on_subpage"), true);
    // The setting for primary locations must stay unset, not merely false: revealing the rail here
    // may not write to the other kind.
    EXPECT_FALSE(store->getBool("nav.rail_expanded_on_primary").has_value());
    pressCtrlK();
    // The earlier press did not count because the rail was hidden; the same keys work once it is
    // shown.
    EXPECT_EQ(palettes, 1);

    // A primary location has its own setting, shown by default; collapsing it there...
    go("/home");
    EXPECT_EQ(shell()->currentLayout(), ShellLayout::sidebar);
    auto* toggle = find<QToolButton>(OrvaneSidebar::kToggleKey);
    EXPECT_EQ(toggle->toolTip(), "جمع کردن نوار ناوبری");
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_EQ(shell()->currentLayout(), ShellLayout::revealButton);
    EXPECT_EQ(store->getBool("nav.rail_expanded_on_primary"), false);

    // ...leaves the other kind as it was.
    go("/team");
    EXPECT_EQ(shell()->currentLayout(), ShellLayout::sidebar);
    go("/cheques");
    // /cheques shares the setting of /home, which was collapsed above, so its rail is hidden
    // although that of /team is not.
    EXPECT_EQ(shell()->currentLayout(), ShellLayout::revealButton);
}

TEST_F(ShellTest, TheShortcutOpensThePaletteInTheRailLayoutsAndSoDoesTheSearchEntry)
{
    open("/home", 1280);
    pressCtrlK();
    pressCtrlK(Qt::MetaModifier);
    // One palette for Ctrl and one for Meta; the search entry below brings the count to 3, where
    // it must stay for a bare K and for Ctrl+J.
    EXPECT_EQ(palettes, 2);
    QTest::mouseClick(find<QAbstractButton>(OrvaneSidebar::kSearchKey), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(palettes, 3);
    // Only K with the modifier.
    QTest::keyClick(shell(), Qt::Key_K);
    QTest::keyClick(shell(), Qt::Key_J, Qt::ControlModifier);
    processEvents();
    EXPECT_EQ(palettes, 3);
}

TEST_F(ShellTest, PinningAtExpandedWidthMovesThePageAndIsRemembered)
{
    open("/home", 1280);
    // QRect::right() is the last column inside the rectangle, hence the 1 added. With an inset of
    // 96 the body covers columns 0 to 1183, and 1280 - 1184 gives 96.
    const auto bodyStart = [&] {
        // Right to left: the start edge is the right one.
        return 1280 - (shell()->body()->geometry().right() + 1);
    };
    EXPECT_EQ(shell()->contentInset(), 96);
    EXPECT_EQ(bodyStart(), 96);
    auto* toggle = find<QToolButton>(OrvaneSidebar::kToggleKey);
    EXPECT_EQ(toggle->toolTip(), "ثابت نگه داشتن نوار ناوبری");

    QTest::mouseClick(toggle, Qt::LeftButton);
    // Not settle(), which would move the animation to its end before it can be looked at.
    processEvents();
    auto* inset = find<QVariantAnimation>(AppShellView::kInsetAnimationKey);
    ASSERT_NE(inset, nullptr);
    EXPECT_EQ(inset->state(), QAbstractAnimation::Running);
    EXPECT_EQ(inset->duration(), 200);
    // Paused so that the clock cannot move it on; the time is then set by hand to 100 of 200.
    inset->pause();
    inset->setCurrentTime(100);
    // Halfway between 96 and 256 is 176, which a linear animation would give here.
    EXPECT_GT(shell()->contentInset(), 96 + (256 - 96) / 2); // ease-out: past half at half time
    EXPECT_LT(shell()->contentInset(), 256);
    settle();
    EXPECT_EQ(bodyStart(), 256);
    EXPECT_EQ(store->getBool("nav.sidebar_pinned"), true);
    EXPECT_TRUE(find<OrvaneSidebar>("sidebar")->isPinned());
    EXPECT_EQ(find<OrvaneSidebar>("sidebar")->currentWidth(), OrvaneSidebar::kOpenWidth);
    EXPECT_EQ(toggle->toolTip(), "جمع کردن نوار ناوبری");

    // At medium width the sidebar does not count as pinned.
    resizeTo(800);
    // The pin is still saved, yet at 800 it has no effect: the inset goes back to 96. At 1280 it
    // returns to 256 without another press.
    EXPECT_FALSE(find<OrvaneSidebar>("sidebar")->isPinned());
    EXPECT_EQ(shell()->contentInset(), 96);
    resizeTo(1280);
    EXPECT_EQ(shell()->contentInset(), 256);

    // The sidebar floats 12 from the start, top and bottom edges.
    const QRect sidebar = find("sidebar")->geometry();
    // Counted from the right edge, the start in a right-to-left window, and with the same extra 1
    // for the last column or row.
    EXPECT_EQ(1280 - (sidebar.right() + 1), 12);
    EXPECT_EQ(sidebar.top(), 12);
    EXPECT_EQ(720 - (sidebar.bottom() + 1), 12);
}

// A message sits over the page, never under the sidebar or over the bottom bar.
TEST_F(ShellTest, SnackBarsSitOverThePageNotTheNavigation)
{
    auto* host = new SnackBarHost(router().view());
    for (const auto& [width, navigation] : std::vector<std::pair<int, QString>>{
             {1280, QStringLiteral("sidebar")}, {500, QStringLiteral("bottom-nav")}}) {
        SCOPED_TRACE(width);
        open("/home", width);
        SnackBar bar;
        bar.text = QStringLiteral("پیام");
        // Keeps the message up until hideCurrent(), so it cannot time out during the checks.
        bar.persist = true;
        host->show(std::move(bar));
        settle();
        QWidget* view = router().view();
        // Brings the navigation and the body into the view's coordinates, the ones the message's
        // geometry is compared in.
        const auto inView = [view](QWidget* widget) {
            return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size());
        };
        ASSERT_NE(host->current(), nullptr);
        const QRect shown = host->current()->geometry();
        auto* nav = find(navigation);
        ASSERT_TRUE(nav && nav->isVisible());
        EXPECT_FALSE(shown.intersects(inView(nav)));
        EXPECT_TRUE(inView(shell()->body()).contains(shown));
        EXPECT_EQ(shown.bottom(), inView(shell()->body()).bottom());
        // Closed before the next pass, whose message would otherwise have to queue behind this
        // one.
        host->hideCurrent();
    }
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Watches from outside as an event filter, so the widget under test needs no change.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints as usual.
        return false;
    }
};

TEST_F(ShellTest, TheNavigationCastsItsShadowsWithoutGraphicsEffects)
{
    const struct
    {
        int width;
        const char* surface; // what casts the shadow checked
    } cases[] = {{1280, "sidebar"}, {400, "bottom-nav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        open("/home", c.width);
        QWidget* window = router().view();
        // A graphics effect renders what it covers again on every repaint under it.
        for (QWidget* widget : window->findChildren<QWidget*>())
            EXPECT_EQ(widget->graphicsEffect(), nullptr)
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();

        // The shadow still shows just below the surface, where it falls.
        QWidget* surface = find(c.surface);
        ASSERT_NE(surface, nullptr);
        // A point 3 pixels below the surface. The sidebar is tried at the middle of its width, in
        // the gap of 12 it leaves at the bottom; the bar is tried at a quarter of its width,
        // counted from its top by kHeight.
        const QPoint outside =
            QString::fromLatin1(c.surface) == "sidebar"
                ? surface->mapTo(window, QPoint(surface->width() / 2, surface->height() + 3))
                : surface->mapTo(window,
                                 QPoint(surface->width() / 4, OrvaneBottomNav::kHeight + 3));
        const QImage picture = window->grab().toImage();
        // The margin of 2 keeps a rounding difference from passing as a shadow: on a background of
        // gray 240 the pixel must be 237 or darker.
        EXPECT_LT(qGray(picture.pixel(outside)),
                  qGray(window->palette().color(QPalette::Window).rgb()) - 2);
    }
}

TEST_F(ShellTest, ThePageRepaintingLeavesTheSidebarAlone)
{
    open("/home", 1280);
    auto* sidebar = find("sidebar");
    // Attached after open() has settled, so the first paints of the window are not counted.
    PaintCounter counter(sidebar);
    for (int frame = 0; frame < 5; ++frame) {
        shell()->body()->update();
        processEvents();
    }
    EXPECT_EQ(counter.paints, 0);
    // The count itself works.
    sidebar->update();
    processEvents();
    EXPECT_GT(counter.paints, 0);
}

TEST_F(ShellTest, BreadcrumbsLinkBackToAncestors)
{
    open("/products/5/edit", 1280);
    auto* products = find<QPushButton>(OrvaneBreadcrumbs::itemKey("/products"));
    ASSERT_NE(products, nullptr);
    EXPECT_TRUE(products->isVisibleTo(router().view()));
    QTest::mouseClick(products, Qt::LeftButton);
    settle();
    EXPECT_EQ(router().location(), "/products");
    // On the list itself the breadcrumbs are hidden again.
    EXPECT_FALSE(visible("breadcrumbs"));
}

TEST_F(ShellTest, DestinationsFollowThePermissionsOnScreen)
{
    open("/home", 400);
    // Looks the item up on each call, because its destination changes with the permissions. Index
    // 4 is the fifth slot, which purchases or settings can take.
    auto fifthLabel = [&] {
        return static_cast<NavTapTarget*>(find<QAbstractButton>(OrvaneBottomNav::itemKey(4)))
            ->destination()
            .label;
    };
    // Loading: every question answers yes.
    EXPECT_EQ(fifthLabel(), "خرید");
    setPreferences(accountingWith({}));
    // Without the purchases permission the fifth slot goes to the settings instead of staying
    // empty.
    EXPECT_EQ(fifthLabel(), "تنظیمات");
    resizeTo(1280);
    EXPECT_EQ(railItem("خرید"), nullptr);
    EXPECT_EQ(railItem("رادار قیمت"), nullptr);
    // Granting the permissions brings the entries back on the page already shown, without
    // navigating.
    setPreferences(accountingWith({permissions::kPurchasesManage, permissions::kPricingManage}));
    EXPECT_NE(railItem("خرید"), nullptr);
    EXPECT_NE(railItem("رادار قیمت"), nullptr);
}

TEST_F(ShellTest, TheShellTakesTheKeyboardFocusWhenFirstShown)
{
    open("/home", 1280);
    // The Tab test below starts from this focus.
    EXPECT_EQ(QApplication::focusWidget(), shell());
}

// From the shell's own focus, Tab goes round the page and its breadcrumbs and never stops on
// the shell (nor in the sidebar, which F6 reaches).
TEST_F(ShellTest, TabGoesRoundTheControlsButNeverStopsOnTheShell)
{
    open("/accounts/3/edit", 1280);
    ASSERT_EQ(QApplication::focusWidget(), shell());
    QSet<QWidget*> visited;
    // 40 steps are far more than the three stops expected, so the focus passes round many times
    // and a stop reached only on a later round would show as well.
    for (int step = 0; step < 40; ++step) {
        QWidget* from = QApplication::focusWidget();
        ASSERT_NE(from, nullptr);
        QTest::keyClick(from, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), shell()) << step;
        visited.insert(QApplication::focusWidget());
    }
    // A set compares the stops without their order or repeats: the two buttons and the breadcrumb
    // leading to /accounts, nothing else.
    const QSet<QWidget*> round{find(QStringLiteral("first")), find(QStringLiteral("last")),
                               find(OrvaneBreadcrumbs::itemKey(QStringLiteral("/accounts")))};
    // Names the visited widgets in the failure message, where bare pointers would tell nothing.
    QStringList names;
    for (QWidget* stop : visited)
        names << QString::fromLatin1(stop->metaObject()->className()) + u' ' + stop->objectName();
    EXPECT_EQ(visited, round) << names.join(u", ").toStdString();
}

// Tab and Shift+Tab go round the page and never into the sidebar, which would open over the
// page; F6 takes the focus to the sidebar's entry of the place and back, the sidebar still
// narrow, and Tab then goes round the sidebar's own entries.
TEST_F(ShellTest, TabFromThePageNeverReachesTheSidebarWhichF6Reaches)
{
    // Must be installed before FocusRing::shown() is asked about the focused entry further down.
    FocusRing::install(*qApp);
    open("/buttons", 1280);
    auto* sidebar = find<OrvaneSidebar>(QStringLiteral("sidebar"));
    ASSERT_TRUE(sidebar && sidebar->isVisible());
    QWidget* first = find(QStringLiteral("first"));
    QWidget* last = find(QStringLiteral("last"));
    // Both directions start at "first" and must come by both buttons. In between, the focus may
    // not enter the sidebar, nor may the sidebar open.
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        first->setFocus(Qt::TabFocusReason);
        QSet<QWidget*> visited;
        for (int step = 0; step < 24; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            forward ? Qt::NoModifier : Qt::ShiftModifier);
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            ASSERT_FALSE(sidebar->isAncestorOf(now))
                << step << ": " << now->metaObject()->className() << " "
                << now->objectName().toStdString();
            EXPECT_FALSE(sidebar->isOpen()) << step;
            visited.insert(now);
        }
        EXPECT_TRUE(visited.contains(first) && visited.contains(last));
    }

    // /invoices has an entry of its own in the rail, sales, so it is clear which one F6 must pick.
    go("/invoices");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QWidget* entry = QApplication::focusWidget();
    ASSERT_TRUE(entry && sidebar->isAncestorOf(entry));
    EXPECT_EQ(entry, railItem(QStringLiteral("فروش")));
    ASSERT_NE(FocusRing::shown(), nullptr);
    EXPECT_EQ(FocusRing::shown()->target(), entry);
    // Lets an opening animation, had one begun, run to its end, so the closed width below is the
    // final one.
    settle();
    EXPECT_FALSE(sidebar->isOpen());
    EXPECT_EQ(sidebar->currentWidth(), OrvaneSidebar::kClosedWidth);
    for (int step = 0; step < 12; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(sidebar->isAncestorOf(QApplication::focusWidget())) << step;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QWidget* back = QApplication::focusWidget();
    // The focus may land on the page itself or on something in it; a stub page is a plain label
    // with no controls.
    EXPECT_TRUE(back == currentPage() || currentPage()->isAncestorOf(back));
}

// Qt moves the focus of a hidden or disabled widget to the next one in the chain, which may be
// the sidebar, and leaves the window with no focus when the focused widget is deleted (on coming
// back active it then picks the window's first control); the shell turns it back into the page.
// Tab still leaves the page (for its breadcrumbs).
TEST_F(ShellTest, FocusThatFallsOutOfThePageGoesBackIntoIt)
{
    open("/accounts/3/edit", 1280);
    // Each case holds a name, what happens to the focused button, and whether the focus must then
    // be in the page. The last case expects the opposite of the others: Tab from the final button
    // leaves for the breadcrumbs and must not be turned back.
    const std::vector<std::tuple<const char*, std::function<void(QWidget*)>, bool>> cases = {
        {"hidden", [](QWidget* button) { button->hide(); }, true},
        {"disabled", [](QWidget* button) { button->setEnabled(false); }, true},
        {"deleted", [](QWidget* button) { delete button; }, true},
        {"deleted while another window is active",
         [](QWidget* button) {
             // Taken before the button is deleted, since the window has to be activated again
             // afterwards.
             QWidget* window = button->window();
             QWidget other;
             other.show();
             QApplication::setActiveWindow(&other);
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
             // The deletion happens while the other window is active, so the shell's window has
             // lost its focused widget by the time it comes back.
             delete button;
             other.hide();
             window->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(window));
         },
         true},
        {"left by Tab", [](QWidget* button) { QTest::keyClick(button, Qt::Key_Tab); }, false},
    };
    for (const auto& [name, act, staysInPage] : cases) {
        SCOPED_TRACE(name);
        // Going away and back builds the page anew; the case before may have hidden, disabled or
        // deleted its button.
        go("/home");
        go("/accounts/3/edit");
        QWidget* last = find(QStringLiteral("last"));
        ASSERT_NE(last, nullptr);
        last->setFocus(Qt::TabFocusReason);
        // Without the focus on this button the action would prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), last);
        act(last);
        settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus == currentPage() || currentPage()->isAncestorOf(focus), staysInPage)
            << focus->metaObject()->className() << " " << focus->objectName().toStdString();
    }
}

// A session whose business the test chooses.
class ScriptedSession : public AuthController
{
public:
    // Begins signed out; signIn() below then sets the session directly, with no server involved.
    AuthState build(Ref&) override { return AuthUnauthenticated{}; }
    void set(AuthState state) { setState(std::move(state)); }
};

class ShellSessionTest : public ShellTest
{
protected:
    std::vector<Override> overrides() override
    {
        // Takes the whole list of ShellTest and adds the session to it, so routes, settings and
        // palette stay the same.
        std::vector<Override> all = ShellTest::overrides();
        all.push_back(authControllerProvider.overrideWith(
            [] { return std::unique_ptr<AuthController>(std::make_unique<ScriptedSession>()); }));
        return all;
    }
    void signIn(std::optional<qint64> activeBusiness)
    {
        // The cast holds because the override above supplies a ScriptedSession for this provider.
        auto& session =
            static_cast<ScriptedSession&>(container().read(authControllerProvider.notifier()));
        // std::nullopt means signed in with no business chosen, which the shell must tell apart
        // from being signed out. The list of tenants is left empty.
        session.set(AuthAuthenticated{{}, activeBusiness});
        settle();
    }
};

// Signed in without a chosen business, every destination would lead back to the picker: the page
// stands alone, at every width, until a business is chosen.
TEST_F(ShellSessionTest, WithoutAChosenBusinessThePageStandsWithoutNavigation)
{
    for (const int width : {1280, 500}) {
        SCOPED_TRACE(width);
        // On the second pass this also takes back the business chosen on the first, so the shell
        // returns to the bare layout.
        signIn(std::nullopt);
        open("/home", width);
        EXPECT_EQ(shell()->currentLayout(), ShellLayout::bare);
        EXPECT_FALSE(visible(QStringLiteral("sidebar")));
        EXPECT_FALSE(visible(QStringLiteral("bottom-nav")));
        EXPECT_FALSE(shell()->paletteShortcutEnabled());
        // The body fills the shell completely: no inset for a rail and no room kept for a bar.
        EXPECT_EQ(shell()->body()->geometry(), shell()->rect());

        // Choosing a business must bring the navigation back at once, with no new navigation or
        // resize.
        signIn(7);
        EXPECT_NE(shell()->currentLayout(), ShellLayout::bare);
        EXPECT_TRUE(
            visible(width > 1000 ? QStringLiteral("sidebar") : QStringLiteral("bottom-nav")));
    }
}

// Hosts that record how the shell uses them.
class HostedShellTest : public ShellTest
{
protected:
    std::vector<Override> overrides() override
    {
        std::vector<Override> all = ShellTest::overrides();
        // Puts the child into a named widget without margins, so the host can be found by name and
        // does not move the shell's geometry.
        const auto wrap = [](const QString& name, QWidget* child) {
            auto* host = new QWidget;
            host->setObjectName(name);
            auto* layout = new QVBoxLayout(host);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(child);
            return host;
        };
        all.push_back(posRecoveryHostProvider.overrideWithValue(
            [wrap](QWidget* child) { return wrap("pos-host", child); }));
        all.push_back(updatePromptHostProvider.overrideWithValue(
            [wrap](QWidget* child) { return wrap("prompt-host", child); }));
        // The first function builds the host with the flag of that moment; the second is told of
        // later changes. Both append to radarFlags, so the list shows the starting value and each
        // update in order.
        all.push_back(radarMonitorHostProvider.overrideWithValue(
            FlaggedShellHostBuilder{[this, wrap](QWidget* child, bool flag) {
                                        radarFlags << flag;
                                        return wrap("radar-host", child);
                                    },
                                    [this](QWidget* host, bool flag) {
                                        EXPECT_EQ(host->objectName(), "radar-host");
                                        radarFlags << flag;
                                    }}));
        return all;
    }

    QList<bool> radarFlags;
};

TEST_F(HostedShellTest, HostsWrapTheShellInOrderAndTheRadarFollowsPricing)
{
    open("/home", 1280);
    auto* pos = find("pos-host");
    auto* radar = find("radar-host");
    auto* prompt = find("prompt-host");
    // The nesting is pos host, radar host, shell, and inside the shell the prompt host, which is
    // the shell's body and so covers the page but not the navigation.
    ASSERT_TRUE(pos && radar && prompt);
    EXPECT_TRUE(pos->isAncestorOf(radar));
    EXPECT_TRUE(radar->isAncestorOf(shell()));
    EXPECT_EQ(prompt, shell()->body());
    EXPECT_TRUE(prompt->isAncestorOf(currentPage()));
    // While the preferences load, pricing counts as granted.
    EXPECT_EQ(radarFlags, QList<bool>{true});

    setPreferences(accountingWith({permissions::kPurchasesManage}));
    setPreferences(accountingWith({}));
    setPreferences(accountingWith({permissions::kPricingManage}));
    // Three changes give two new values: losing pricing adds false, going on to no permissions at
    // all leaves it false and adds nothing, and getting pricing back adds true. A call for an
    // unchanged flag would fail here.
    EXPECT_EQ(radarFlags, (QList<bool>{true, false, true}));
}

// The parameter tells whether the asset directory exists.
class ShellLogoTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(ShellLogoTest, theLockupWithLabelsTheMarkWithoutAndTheIconWhenImagesAreMissing)
{
    const bool images = GetParam();
    // Declared before the view, so it is destroyed after it: the view holds on to providers of
    // this container. No router is needed, since the shell is made directly around a label.
    ProviderContainer container{{
        sharedPreferencesProvider.overrideWithValue(
            std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
        assetBundleDirProvider.overrideWithValue(
            images ? QStringLiteral(ORVANE_SOURCE_DIR "/assets") : QStringLiteral("/nonexistent")),
    }};
    AppShellView view(container, new QLabel("page"));
    view.setDestinations(railDestinations(true, true, true), bottomDestinations(true, true));
    view.resize(1280, 720);
    view.show();
    processEvents();
    auto* sidebar = view.findChild<OrvaneSidebar*>("sidebar");
    // Clears put-off deletions first, because a logo label waiting to be deleted could still be
    // found in place of its successor. The size is taken in logical pixels, so the screen's scale
    // does not matter; with no label it is empty.
    const auto logoSize = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto* logo = view.findChild<QLabel*>(AppShellView::kLogoImageKey);
        return logo ? logo->pixmap().deviceIndependentSize().toSize() : QSize();
    };
    // The closed sidebar has room for a square of 32, whether it is the mark or the icon.
    EXPECT_EQ(logoSize(), QSize(32, 32));
    // Pinning opens the sidebar, and its animation is moved to the end by hand so that the labels
    // are shown.
    container.read(sidebarPinnedProvider.notifier()).setPinned(true);
    processEvents();
    auto* widening = sidebar->findChild<QVariantAnimation*>(OrvaneSidebar::kAnimationKey);
    widening->setCurrentTime(widening->duration());
    EXPECT_TRUE(sidebar->labelsShown());
    // The wide logo, 128 by 32, needs the images; without them the icon stays at 32 by 32 although
    // the labels are shown.
    EXPECT_EQ(logoSize(), images ? QSize(128, 32) : QSize(32, 32));
}

INSTANTIATE_TEST_SUITE_P(Images, ShellLogoTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "found" : "missing"; });

} // namespace
} // namespace orvane
