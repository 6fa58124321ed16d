// The home page and its sections over scripted states: what each section shows for its entry's
// state, the layout by width, and which requests permissions allow.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "dashboard/dashboard_controllers.h"
#include "dashboard/dashboard_providers.h"
#include "features/home/home_page.h"
#include "foundation/foundation_providers.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoicing_providers.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/time/clock.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/granted_session.h"
#include "support/local_scope.h"
#include "treasury/treasury_balance_summary_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/home_card_parts.h"
#include "widgets/money_text.h"
#include "widgets/theme_application.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

namespace orvane::home_test {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// Controllers that stay where the test puts them.
class ScriptedTrends : public DashboardTrendsController
{
public:
    // Begins in the loading state and asks the server for nothing, so the state changes only when
    // a test calls set(). The other scripted controllers below work the same way.
    DashboardTrendsState build(Ref&) override { return DashboardTrendsLoading{}; }
};
class ScriptedDebts : public ReceivablesPayablesController
{
public:
    ReceivablesPayablesState build(Ref&) override { return ReceivablesPayablesLoading{}; }
};
class ScriptedBalance : public TreasuryBalanceSummaryController
{
public:
    TreasuryBalanceSummaryState build(Ref&) override { return TreasuryBalanceSummaryLoading{}; }
};
class ScriptedPreferences : public UserPreferencesController
{
public:
    // Loading is a state with its own rules here: the radar tile is shown while it lasts, but the
    // at-risk customers are not requested.
    UserPreferencesState build(Ref&) override { return UserPreferencesLoading{}; }
};

using testing::loadedWith;

// Holds a page over a container whose main entries are scripted. A test usually sets the figures,
// calls open() with a width, moves the states with set() and looks up what is visible with
// shown().
class HomePageTest : public ::testing::Test
{
protected:
    HomePageTest()
    {
        // Every request the scripted entries leave to the server fails.
        server.setHandler([](const TestRequest&) { return TestResponse(500, "{}"); });
        // The invoice list is not overridden, so it really asks the server and ends in an error.
        // Tests that need the whole page settled wait for that error first.
        container = std::make_unique<ProviderContainer>(testing::localScopeOverrides(
            server.baseUrl(),
            {dashboardTrendsControllerProvider.overrideWith(
                 [] { return std::make_shared<ScriptedTrends>(); }),
             receivablesPayablesControllerProvider.overrideWith(
                 [] { return std::make_shared<ScriptedDebts>(); }),
             treasuryBalanceSummaryControllerProvider.overrideWith(
                 [] { return std::make_shared<ScriptedBalance>(); }),
             userPreferencesControllerProvider.overrideWith(
                 [] { return std::make_shared<ScriptedPreferences>(); }),
             clockProvider.overrideWithValue(&clock),
             lowStockProvider.overrideWith([this](Ref&) -> QCoro::Task<LowStockSummary> {
                 // Counts each run of the entry, which is how the tests tell "not asked" from
                 // "asked with nothing to show". The figures are read from the member at this
                 // moment, so they must be set before the run.
                 ++lowStockReads;
                 co_return lowStock;
             }),
             atRiskCustomersProvider.overrideWith([this](Ref&) -> QCoro::Task<AtRiskCustomers> {
                 ++atRiskReads;
                 co_return atRisk;
             })}));
    }
    ~HomePageTest() override
    {
        // The page refers to the container and must go first. Doing both here also ends them while
        // the figures declared below them, which the overrides read through `this`, still exist.
        page.reset();
        container.reset();
    }

    // Puts a state into an entry through its notifier and settles, so the next line of the test
    // can look at the rebuilt widgets.
    template<typename N, typename S> void set(const NotifierProvider<N>& entry, S state)
    {
        container->read(entry.notifier()).setState(std::move(state));
        settle();
    }
    static void settle()
    {
        processEvents();
        // processEvents() alone may leave objects given to deleteLater() alive. Sending their
        // delete events here removes replaced widgets, which findChildren would otherwise still
        // return.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    HomePage& open(int width)
    {
        // The new page is built before the old one is destroyed, because the assignment comes
        // last. Pointers into the earlier page are invalid after open().
        page = std::make_unique<HomePage>(*container);
        // The width is set before the page is shown, so the first visible layout is already the
        // one for that width.
        page->resize(width, 900);
        page->show();
        settle();
        return *page;
    }
    template<typename T = QWidget> T* shown(const QString& key) const
    {
        // Several widgets can carry the same key, for instance a button and a tile for the same
        // shortcut. The type narrows the search and hidden ones are passed over, so null means
        // that none is visible.
        for (T* widget : page->findChildren<T*>(key))
            if (widget->isVisibleTo(page.get()))
                return widget;
        return nullptr;
    }

    testing::TestHttpServer server;
    FakeClock& clock = testing::keptFakeClock();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<HomePage> page;
    // These figures are read when their entries run. A change after that shows only once the entry
    // is invalidated.
    LowStockSummary lowStock;
    AtRiskCustomers atRisk;
    int lowStockReads = 0;
    int atRiskReads = 0;
};

TEST_F(HomePageTest, widthDecidesColumnsButtonAndTiles)
{
    struct Case
    {
        int width;
        QString grid;
        bool partiesButton;
        bool tiles;
    };
    // The layout changes exactly at 600: 599 gives one column with shortcut tiles, 600 gives two
    // columns with the button.
    const Case cases[] = {
        {599, DashboardGrid::kSingleColumnKey, false, true},
        {600, DashboardGrid::kTwoColumnsKey, true, false},
        {1280, DashboardGrid::kTwoColumnsKey, true, false},
    };
    for (const Case& c : cases) {
        open(c.width);
        EXPECT_EQ(page->grid()->objectName(), c.grid) << c.width;
        // The button and the tile share one key and differ only in type, so each is looked up by
        // its own class.
        EXPECT_EQ(shown<QPushButton>(HomePage::kPartiesShortcutKey) != nullptr, c.partiesButton)
            << c.width;
        EXPECT_EQ(shown<SoftCard>(HomePage::kPartiesShortcutKey) != nullptr, c.tiles) << c.width;
        EXPECT_EQ(shown(HomePage::kRadarShortcutKey) != nullptr, c.tiles) << c.width;
    }
    // Narrowing the open page rearranges it.
    page->resize(500, 900);
    settle();
    EXPECT_EQ(page->grid()->objectName(), DashboardGrid::kSingleColumnKey);
    // The page is centred at most 1200 wide.
    page->resize(1600, 900);
    settle();
    EXPECT_LE(page->grid()->width(), HomePage::kMaxWidth);
}

// Placing a card moves it and everything inside it through the style again. A page made inside
// the window, as the router makes it, is as narrow as a new child until it is shown: opened at a
// width for two columns it still places each card once, not first for one column.
TEST_F(HomePageTest, aPageOpenedWidePlacesEachCardOnce)
{
    class Placements : public QObject
    {
    public:
        int count = 0;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The application-wide filter sees the events of every object. Only a change of parent
            // on the treasury section counts, as one placement of a card.
            if (event->type() == QEvent::ParentChange &&
                watched->objectName() == kTreasuryBalanceSectionKey)
                ++count;
            // Returning false lets the event go on to its receiver; the filter only watches.
            return false;
        }
    };
    for (const int width : {600, 1280}) {
        QWidget window;
        window.resize(width, 900);
        window.show();
        Placements placements;
        qApp->installEventFilter(&placements);
        // The window owns the page and deletes it at the end of each round, so there is no delete
        // here.
        auto* opened = new HomePage(*container, &window);
        opened->setGeometry(0, 0, width, 900);
        opened->show();
        settle();
        // The filter comes off before the window is torn down, so only opening the page is
        // counted.
        qApp->removeEventFilter(&placements);
        EXPECT_EQ(opened->grid()->objectName(), DashboardGrid::kTwoColumnsKey) << width;
        EXPECT_LE(placements.count, 1) << width;
    }
}

TEST_F(HomePageTest, radarTileFollowsPricingPermission)
{
    open(400);
    // The tile shows until the preferences say otherwise. Once they are loaded, it needs the
    // pricing permission.
    EXPECT_NE(shown(HomePage::kRadarShortcutKey), nullptr) << "while preferences load";
    set(userPreferencesControllerProvider, loadedWith({}));
    EXPECT_EQ(shown(HomePage::kRadarShortcutKey), nullptr);
    set(userPreferencesControllerProvider, loadedWith({permissions::kPricingManage}));
    EXPECT_NE(shown(HomePage::kRadarShortcutKey), nullptr);
}

TEST_F(HomePageTest, businessNameIsTheActiveTenants)
{
    Tenant shop;
    shop.id = 4;
    shop.name = QStringLiteral("فروشگاه آرین");
    Tenant other;
    other.id = 5;
    other.name = QStringLiteral("دیگری");
    // The active business is second in the list, so choosing the first tenant instead of the one
    // with id 4 would give the wrong name.
    container->read(authControllerProvider.notifier())
        .setState(AuthAuthenticated{{other, shop}, 4});
    open(800);
    EXPECT_EQ(page->businessName(), shop.name);
    int shown = 0;
    for (const QLabel* label : page->findChildren<QLabel*>())
        shown += label->isVisibleTo(page.get()) && label->text().contains(shop.name);
    EXPECT_EQ(shown, 1) << "named once, in the heading";
    container->read(authControllerProvider.notifier())
        .setState(AuthAuthenticated{{other, shop}, 9});
    settle();
    EXPECT_EQ(page->businessName(), QString()) << "no business has the active id";
}

TEST_F(HomePageTest, sectionsFollowTheirControllers)
{
    open(800);
    // Collects the titles of the visible error cards, known by their common ending, "is not
    // available". They are sorted, so the comparison does not depend on where the cards stand in
    // the layout.
    const auto errorTitles = [&] {
        QStringList titles;
        for (HomeCardError* card : page->findChildren<HomeCardError*>())
            if (card->isVisibleTo(page.get()))
                for (QLabel* label : card->findChildren<QLabel*>())
                    if (label->text().endsWith(QStringLiteral(" در دسترس نیست")))
                        titles << label->text();
        titles.sort();
        return titles;
    };
    // Loading: the sales trend shows its period chips above a skeleton; receivables a skeleton.
    EXPECT_NE(shown(PeriodSelector::chipKey(DashboardPeriod::month)), nullptr);
    EXPECT_EQ(page->findChildren<HomeCardSkeleton*>().size() >= 3, true);
    // The comparison card has no placeholder of its own: while the trends load it is simply
    // absent.
    EXPECT_EQ(shown(SalesVsPurchasesCard::kKey), nullptr);

    set(dashboardTrendsControllerProvider, DashboardTrendsError{QStringLiteral("x")});
    set(receivablesPayablesControllerProvider, ReceivablesPayablesError{QStringLiteral("x")});
    set(treasuryBalanceSummaryControllerProvider, TreasuryBalanceSummaryError{QStringLiteral("x")});
    // The sales invoice list really asks the server, which fails it too.
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<InvoiceListError>(
            container->read(invoiceListControllerProvider));
    }));
    settle();
    // Four failures give four titles. The sales and purchases comparison reads the same trends
    // entry but adds no error card, so the failure is told once.
    EXPECT_EQ(
        errorTitles(),
        (QStringList{
            QStringLiteral("آخرین فاکتورها در دسترس نیست"),
            QStringLiteral("خلاصه موجودی در دسترس نیست"), QStringLiteral("روند فروش در دسترس نیست"),
            QStringLiteral("مطالبات و بدهی‌ها در دسترس نیست")}));
    EXPECT_EQ(shown(PeriodSelector::chipKey(DashboardPeriod::month)), nullptr)
        << "no period chips with the trends' error card";

    // Setting loaded states after errors checks that the cards recover. One month with sales of 5
    // is enough to show the comparison card.
    DashboardTrends trends;
    trends.sales.total = 100;
    trends.salesVsPurchases = {{QStringLiteral("م"), {}, {}, 5, 0}};
    set(dashboardTrendsControllerProvider, DashboardTrendsLoaded{trends});
    set(treasuryBalanceSummaryControllerProvider,
        TreasuryBalanceSummaryLoaded{TreasuryBalanceSummary{900, 400, 500}});
    EXPECT_NE(shown(SalesTrendCard::kKey), nullptr);
    EXPECT_NE(shown(SalesVsPurchasesCard::kKey), nullptr);
    auto* balance = shown(kTreasuryBalanceSummaryKey);
    ASSERT_NE(balance, nullptr);
    // The total label shows the first figure, 900, which here is the sum of the other two, 400 and
    // 500.
    EXPECT_EQ(balance->findChild<MoneyText*>(QStringLiteral("home-treasury-total"))->amount(), 900);
}

TEST_F(HomePageTest, periodChipsChooseThePeriod)
{
    open(800);
    auto* chip = shown<QPushButton>(PeriodSelector::chipKey(DashboardPeriod::sevenDays));
    ASSERT_NE(chip, nullptr);
    // The month is the chosen period before any click.
    EXPECT_TRUE(shown<QPushButton>(PeriodSelector::chipKey(DashboardPeriod::month))->isChecked());
    chip->click();
    settle();
    EXPECT_EQ(container->read(dashboardPeriodControllerProvider), DashboardPeriod::sevenDays);
    // The chip is looked up again because a change of period may rebuild the section, and settle()
    // would then have deleted the old one.
    chip = shown<QPushButton>(PeriodSelector::chipKey(DashboardPeriod::sevenDays));
    ASSERT_NE(chip, nullptr);
    // A checkable button normally turns off when clicked again, which would leave no period
    // chosen.
    chip->click(); // the chosen chip again: it stays chosen
    settle();
    EXPECT_TRUE(
        shown<QPushButton>(PeriodSelector::chipKey(DashboardPeriod::sevenDays))->isChecked());
    EXPECT_EQ(container->read(dashboardPeriodControllerProvider), DashboardPeriod::sevenDays);
}

TEST_F(HomePageTest, lowStockAndAtRiskShowOnlyWithSomethingToSay)
{
    // The figures are set before open(), since the low-stock entry is read when the page opens.
    lowStock.count = 0;
    lowStock.items = {{1, QStringLiteral("x"), QStringLiteral("عدد"), 1, {}}};
    atRisk.count = 3;
    open(800);
    ASSERT_TRUE(driveUntil([&] { return lowStockReads == 1; }));
    settle();
    EXPECT_EQ(shown(LowStockCard::kKey), nullptr) << "count 0 hides the card even with items";
    // The low-stock entry has been read by now, so zero here is not a matter of waiting longer:
    // the customers are held back by the permissions alone.
    EXPECT_EQ(atRiskReads, 0) << "preferences still loading never ask for the customers";

    set(userPreferencesControllerProvider, loadedWith({permissions::kPricingManage}));
    EXPECT_EQ(atRiskReads, 0) << "without reports.view never asked";

    set(userPreferencesControllerProvider, loadedWith({permissions::kReportsView}));
    ASSERT_TRUE(driveUntil([&] { return atRiskReads == 1; }));
    settle();
    // The count is 3 but the list is empty, so the entry has been asked and the card still stays
    // away.
    EXPECT_EQ(shown(AtRiskCustomersCard::kKey), nullptr) << "a count without rows shows nothing";

    atRisk.items = {{7, QStringLiteral("مریم"), 40, 10}};
    // Changing the member does nothing to an answer already given. Invalidating the entry makes it
    // run again and pick up the new row.
    container->invalidate(atRiskCustomersProvider);
    ASSERT_TRUE(driveUntil([&] { return shown(AtRiskCustomersCard::kKey) != nullptr; }));
}

// Counts what the dashboard's cards are painted: which cards, in how many frames.
class CardPaints : public QObject
{
public:
    // Takes the caller's pointer by reference, so watching can begin before there is a page.
    // Paints are ignored while the pointer is null, and the pointer must outlive this object.
    explicit CardPaints(const QWidget*& grid) : m_grid(grid) { qApp->installEventFilter(this); }
    ~CardPaints() override { qApp->removeEventFilter(this); }

    int frames = 0;
    // Cards are kept by object name, so a card painted twice is held once.
    QSet<QString> cards;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Paint events reach all widgets of the application. Only cards inside the watched grid
        // are of interest; the cast gives null for objects that are not widgets.
        if (event->type() == QEvent::Paint && widget && m_grid && m_grid->isAncestorOf(widget) &&
            widget->inherits("orvane::SoftCard")) {
            if (cards.isEmpty())
                ++frames;
            cards.insert(widget->objectName());
        }
        return false;
    }

private:
    const QWidget*& m_grid;
};

TEST_F(HomePageTest, theCardsComeOnScreenTogetherOnceEveryOneHasAnswered)
{
    // Null until the page is open, so paints during open() are not recorded. It is declared before
    // `paints`, which refers to it.
    const QWidget* grid = nullptr;
    CardPaints paints(grid);
    open(1280);
    grid = page->grid();
    // The invoices and the cheques due soon fail at the server; three cards are still to come.
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<InvoiceListError>(
            container->read(invoiceListControllerProvider));
    }));
    // Settling applies the pending changes, and repaint() then draws at once instead of waiting
    // for the event loop. A card allowed to paint has done so by the next check.
    const auto frame = [&] {
        settle();
        page->repaint();
    };
    frame();
    set(dashboardTrendsControllerProvider, DashboardTrendsLoaded{DashboardTrends{}});
    frame();
    set(treasuryBalanceSummaryControllerProvider,
        TreasuryBalanceSummaryLoaded{TreasuryBalanceSummary{900, 400, 500}});
    frame();
    // The trends and the balance have loaded, but the receivables have not, and one waiting card
    // is enough to hold the others.
    EXPECT_TRUE(paints.cards.isEmpty()) << "no card while another one waits";

    set(receivablesPayablesControllerProvider, ReceivablesPayablesLoaded{});
    frame();
    // The last answer releases all of them: the cards that were ready earlier are painted together
    // with the one that was awaited.
    EXPECT_TRUE(paints.cards.contains(SalesTrendCard::kKey));
    EXPECT_TRUE(paints.cards.contains(kTreasuryBalanceSummaryKey));
    EXPECT_TRUE(paints.cards.contains(ReceivablesPayablesCard::kKey));

    // Later reloads are not held: the chosen period's skeleton shows at once.
    paints.cards.clear();
    set(dashboardTrendsControllerProvider, DashboardTrendsLoading{});
    frame();
    // The grid takes no new hold when a card goes back to loading, so its updates stay enabled.
    EXPECT_TRUE(page->grid()->updatesEnabled());
    EXPECT_FALSE(paints.cards.isEmpty());
}

TEST_F(HomePageTest, cardsStillWaitingAreShownAsTheyStandAfterTheHoldLimit)
{
    open(1280);
    // The invoices have answered with an error here, while the scripted cards stay in loading for
    // good, so only the time limit can end the hold.
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<InvoiceListError>(
            container->read(invoiceListControllerProvider));
    }));
    settle();
    // The hold works by turning off the grid's updates, so this flag tells whether the cards are
    // still held back.
    EXPECT_FALSE(page->grid()->updatesEnabled());
    // One millisecond short of the limit still holds. The next advance reaches the limit exactly,
    // which must be enough.
    clock.advance(DashboardGrid::kHoldLimit - std::chrono::milliseconds(1));
    settle();
    EXPECT_FALSE(page->grid()->updatesEnabled());
    clock.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_TRUE(page->grid()->updatesEnabled()) << "the skeletons show after the limit";
}

} // namespace
} // namespace orvane::home_test

namespace orvane::home_test {
namespace {

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor& color)
{
    const auto channel = [](double c) {
        // Turns an sRGB channel from 0 to 1 into linear light, with a straight line for the
        // darkest values. For example, 0.5 becomes about 0.214.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white has luminance 1 and black 0. Green counts most because the
    // eye is most sensitive to it.
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}
double contrast(const QColor& a, const QColor& b)
{
    const double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White against
    // black gives 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(HomePageTest, chipsFitTheirColumnAndTheBalanceCardStandsOutInBothThemes)
{
    struct Case
    {
        bool dark;
        int width;
    };
    // Widths on both sides of the change at 600 are covered, and each theme meets both a narrow
    // and a wide page.
    const Case cases[] = {{false, 360}, {false, 400},  {true, 400}, {false, 600},
                          {true, 800},  {false, 1280}, {true, 1280}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.dark ? "dark " : "light ") << c.width);
        // The theme is applied to the whole application before the page is built, so the page is
        // drawn with it from the start.
        applyOrvaneTheme(
            *qApp, buildOrvaneTheme(c.dark ? orvaneDarkColorScheme() : orvaneLightColorScheme()));
        open(c.width);
        set(treasuryBalanceSummaryControllerProvider,
            TreasuryBalanceSummaryLoaded{TreasuryBalanceSummary{900, 400, 500}});
        // Every chip whole, inside the selector and clear of the others.
        QList<QRect> placed;
        const QWidget* selector = nullptr;
        for (const DashboardPeriod period : {DashboardPeriod::today, DashboardPeriod::sevenDays,
                                             DashboardPeriod::month, DashboardPeriod::fiscalYear}) {
            auto* chip = shown<QPushButton>(PeriodSelector::chipKey(period));
            ASSERT_NE(chip, nullptr);
            selector = chip->parentWidget();
            // A chip narrower than its size hint would have its text cut.
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->text().toStdString();
            // A chip's geometry is given in the coordinates of its parent, the selector, so it can
            // be compared directly with the selector's own rectangle.
            EXPECT_TRUE(selector->rect().contains(chip->geometry())) << chip->text().toStdString();
            // Each chip is compared with those placed before it, which covers every pair among the
            // four.
            for (const QRect& other : placed)
                EXPECT_FALSE(other.intersects(chip->geometry())) << chip->text().toStdString();
            placed << chip->geometry();
        }
        ASSERT_NE(selector, nullptr);
        EXPECT_LE(selector->width(), page->width());

        const OrvaneTheme& theme = currentOrvaneTheme();
        auto* balance = qobject_cast<SoftCard*>(shown(kTreasuryBalanceSummaryKey));
        ASSERT_NE(balance, nullptr);
        const QColor navy = balance->backgroundColor();
        // 7 is WCAG's enhanced level for normal text. The two limits of 1.5 below concern the
        // card's area against its surroundings, where a visible difference is enough.
        EXPECT_GE(contrast(navy, Qt::white), 7.0) << "white text on the card";
        EXPECT_GE(contrast(navy, theme.scheme.surface), 1.5) << "the card against the page";
        EXPECT_GE(contrast(navy, theme.cardColor), 1.5) << "the card against the other cards";
        // The page goes before the next round changes the theme, so no open page has to be
        // restyled in between.
        page.reset();
    }
    // The theme belongs to the application and would outlast this test, so the light one is put
    // back for those that follow.
    applyOrvaneTheme(*qApp, buildOrvaneTheme(orvaneLightColorScheme()));
}

// The theme is switched from the home page's own bar, so the page is open when it changes.
TEST_F(HomePageTest, theBusinessNameStaysReadableWhenTheThemeChanges)
{
    Tenant shop;
    shop.id = 4;
    shop.name = QStringLiteral("فروشگاه آرین");
    container->read(authControllerProvider.notifier()).setState(AuthAuthenticated{{shop}, 4});
    applyOrvaneTheme(*qApp, buildOrvaneTheme(orvaneLightColorScheme()));
    open(800);
    // The label is found once and used through both switches, so it must be the same widget that
    // takes on the new colours.
    auto* name = page->findChild<QLabel*>(HomePage::kBusinessNameKey);
    ASSERT_NE(name, nullptr);
    // The page opens in the light theme, so starting with dark makes both rounds a real change:
    // light to dark, then back.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        applyOrvaneTheme(
            *qApp, buildOrvaneTheme(dark ? orvaneDarkColorScheme() : orvaneLightColorScheme()));
        settle();
        // A style sheet's colours reach the palette when the widget is polished. Without this
        // call, the palette read next could still hold the earlier colour.
        name->ensurePolished();
        const QColor text = name->palette().color(name->foregroundRole());
        // 4.5 is WCAG's minimum for normal text. The name is measured against the theme's card
        // colour, taken after the switch.
        EXPECT_GE(contrast(text, currentOrvaneTheme().cardColor), 4.5) << text.name().toStdString();
    }
    applyOrvaneTheme(*qApp, buildOrvaneTheme(orvaneLightColorScheme()));
}

} // namespace
} // namespace orvane::home_test
