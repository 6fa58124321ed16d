// The shell's decisions as tables: which destinations the user sees, which one a location
// belongs to, where a tap leads and which layout a width gives.

#include "platform/testing/sync_await.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "widgets/app_shell.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Keeps the order of the list, so comparing the result checks the sequence of the destinations as
// well as which ones are there.
QStringList pathsOf(const std::vector<ShellDestination>& list)
{
    QStringList paths;
    for (const ShellDestination& d : list)
        paths << d.path;
    return paths;
}

// Gives an empty string when the path is absent, so a missing destination shows up as a wrong
// label in the comparison.
QString labelOf(const std::vector<ShellDestination>& list, const QString& path)
{
    for (const ShellDestination& d : list)
        if (d.path == path)
            return d.label;
    return {};
}

struct ListsCase
{
    // Becomes the suffix of the generated test's name, so it must be unique among the cases and
    // hold only letters, digits and underscores.
    const char* name;
    bool canPurchases;
    bool canPricing;
    bool accountingView;
    QStringList rail;
    QString railAccounts;
    QStringList bottom;
    QString bottomAccounts;
};

class DestinationListsTest : public ::testing::TestWithParam<ListsCase>
{
};

TEST_P(DestinationListsTest, followPermissionsAndView)
{
    const ListsCase& c = GetParam();
    const ShellNavigation navigation =
        shellNavigationFor(c.canPurchases, c.canPricing, c.accountingView);
    EXPECT_EQ(pathsOf(navigation.rail), c.rail);
    EXPECT_EQ(labelOf(navigation.rail, "/accounts"), c.railAccounts);
    EXPECT_EQ(pathsOf(navigation.bottom), c.bottom);
    EXPECT_EQ(labelOf(navigation.bottom, "/accounts"), c.bottomAccounts);
    // The radar flag follows the pricing permission alone; neither the purchases permission nor
    // the view plays a part in it.
    EXPECT_EQ(navigation.priceRadar, c.canPricing);
}

// The rail with every permission, in display order. The cases with fewer permissions drop
// /purchases or /price-radar from it and keep the rest in this order.
const QStringList kFullRail{"/home",     "/invoices",    "/purchases",
                            "/products", "/parties",     "/accounts",
                            "/cheques",  "/price-radar", "/settings/invoicing"};

// The bottom list has five places in each case: when purchases are not allowed,
// /settings/invoicing takes the fifth. Losing pricing leaves the bottom list as it was, since the
// radar stands only on the rail. In the business view the accounts place changes its label, and
// the rail's wording is longer than the bottom bar's.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationListsTest,
    ::testing::Values(
        ListsCase{"everything",
                  true,
                  true,
                  true,
                  kFullRail,
                  "حساب‌ها",
                  {"/accounts", "/products", "/home", "/invoices", "/purchases"},
                  "حساب‌ها"},
        ListsCase{"noPurchases",
                  false,
                  true,
                  true,
                  {"/home", "/invoices", "/products", "/parties", "/accounts", "/cheques",
                   "/price-radar", "/settings/invoicing"},
                  "حساب‌ها",
                  {"/accounts", "/products", "/home", "/invoices", "/settings/invoicing"},
                  "حساب‌ها"},
        ListsCase{"noPricing",
                  true,
                  false,
                  true,
                  {"/home", "/invoices", "/purchases", "/products", "/parties", "/accounts",
                   "/cheques", "/settings/invoicing"},
                  "حساب‌ها",
                  {"/accounts", "/products", "/home", "/invoices", "/purchases"},
                  "حساب‌ها"},
        ListsCase{"businessViewWithNeither",
                  false,
                  false,
                  false,
                  {"/home", "/invoices", "/products", "/parties", "/accounts", "/cheques",
                   "/settings/invoicing"},
                  "صندوق و بانک",
                  {"/accounts", "/products", "/home", "/invoices", "/settings/invoicing"},
                  "صندوق"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DestinationListsTest, iconsAndLabelsOfTheNine)
{
    const auto rail = railDestinations(true, true, true);
    // Stops the test on a wrong size, since the loop below indexes the nine expected rows by the
    // rail's own length.
    ASSERT_EQ(rail.size(), 9u);
    const std::vector<std::array<QString, 3>> expected = {
        {"home_outlined", "home", "خانه"},
        {"receipt_long_outlined", "receipt_long", "فروش"},
        {"shopping_cart_outlined", "shopping_cart", "خرید"},
        {"inventory_2_outlined", "inventory_2", "محصولات"},
        {"groups_outlined", "groups", "طرف‌حساب‌ها"},
        {"account_balance_outlined", "account_balance", "حساب‌ها"},
        {"payments_outlined", "payments", "چک‌ها"},
        {"radar_outlined", "radar", "رادار قیمت"},
        {"settings_outlined", "settings", "تنظیمات"},
    };
    for (std::size_t i = 0; i < rail.size(); ++i) {
        EXPECT_EQ(rail[i].icon, expected[i][0]);
        EXPECT_EQ(rail[i].selectedIcon, expected[i][1]);
        EXPECT_EQ(rail[i].label, expected[i][2]);
    }
}

// Preferences the test sets by hand.
class ShellLogicScriptedPreferences : public UserPreferencesController
{
public:
    // Starts as loading and fetches nothing, so the state changes only when the test calls
    // setState.
    UserPreferencesState build(Ref&) override { return UserPreferencesLoading{}; }
};

UserPreferencesState loaded(QSet<QString> permissions, AppView view)
{
    UserPreferences preferences;
    preferences.permissions = std::move(permissions);
    preferences.appView = view;
    return UserPreferencesLoaded{preferences};
}

TEST(ShellNavigationProviderTest, followsThePreferencesAndAnswersYesWhileTheyLoad)
{
    ProviderContainer container{{userPreferencesControllerProvider.overrideWith(
        [] { return std::make_shared<ShellLogicScriptedPreferences>(); })}};
    // Declared before the subscription and so destroyed after it: the callback writes into this
    // vector by reference.
    std::vector<ShellNavigation> seen;
    const Subscription sub = container.listen(
        shellNavigationProvider,
        [&](const auto&, const ShellNavigation& next) { seen.push_back(next); },
        FireImmediately::yes);
    // The notifier of the overridden provider, so setState on it drives the navigation provider
    // that depends on it.
    auto& preferences = container.read(userPreferencesControllerProvider.notifier());

    struct Step
    {
        const char* name;
        UserPreferencesState state;
        ShellNavigation expected;
    };
    // Loading and failed both expect every answer to be yes, so nothing is hidden while the
    // permissions are unknown. The loaded steps in between narrow the lists, which makes the
    // failed step prove a return to yes and not just a value left unchanged. Each loaded step
    // grants one permission: pricing alone in the business view gives (false, true, false).
    const std::vector<Step> steps = {
        {"loading", UserPreferencesLoading{}, shellNavigationFor(true, true, true)},
        {"businessWithoutPurchases", loaded({permissions::kPricingManage}, AppView::business),
         shellNavigationFor(false, true, false)},
        {"failed", UserPreferencesFailed{"خطا"}, shellNavigationFor(true, true, true)},
        {"accountingWithPurchases", loaded({permissions::kPurchasesManage}, AppView::accounting),
         shellNavigationFor(true, false, true)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        preferences.setState(step.state);
        testing::processEvents();
        ASSERT_FALSE(seen.empty());
        // Only the latest value is compared, not the number of them: the loading step sets the
        // state the controller already starts with, so it need not bring a new entry.
        EXPECT_EQ(seen.back(), step.expected);
    }
    // Unrelated changes (another permission) rebuild nothing.
    const std::size_t before = seen.size();
    // Differs from the last step only by the team permission, which the navigation does not use,
    // so the result equals the former one and the listener must stay quiet.
    preferences.setState(
        loaded({permissions::kPurchasesManage, permissions::kTeamManage}, AppView::accounting));
    // Lets a notification that was queued arrive, or the unchanged count would prove nothing.
    testing::processEvents();
    EXPECT_EQ(seen.size(), before);
}

struct MatchCase
{
    QString destination;
    QString location;
    std::optional<QString> type;
    bool matches;
};

// A document under /invoices/ belongs to exactly one of the two places: purchase and
// purchase_return go to /purchases, other types and a missing type to /invoices. Both sides are
// listed for the same location, so a rule that lets the two overlap fails here.
TEST(ShellMatchTest, destinationsMatchByPrefixExceptPurchaseDocuments)
{
    const std::vector<MatchCase> cases = {
        {"/accounts", "/accounts", std::nullopt, true},
        {"/accounts", "/accounts/chart", std::nullopt, true},
        {"/accounts", "/account", std::nullopt, false},
        // Plain text: "/accounts" is also a prefix of "/accountsx".
        {"/accounts", "/accountsx", std::nullopt, true},
        {"/settings/invoicing", "/settings/pos-terminal", std::nullopt, false},
        {"/settings/invoicing", "/settings/invoicing", std::nullopt, true},
        {"/invoices", "/invoices/7", std::nullopt, true},
        {"/invoices", "/invoices/7", "sales", true},
        {"/invoices", "/invoices/7", "purchase", false},
        {"/invoices", "/invoices/7", "purchase_return", false},
        {"/purchases", "/invoices/7", "purchase_return", true},
        {"/purchases", "/invoices/7/edit", "purchase", true},
        {"/purchases", "/invoices/7", "sales_return", false},
        // The list itself is not a document, whatever its type.
        {"/purchases", "/invoices", "purchase", false},
        {"/invoices", "/invoices", "purchase", true},
        {"/purchases", "/purchases/received", std::nullopt, true},
    };
    // Every permission is granted so that each destination named in the cases can be found.
    const auto all = railDestinations(true, true, true);
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(
            (c.destination + " at " + c.location + " " + c.type.value_or("-")).toStdString());
        const auto it = std::find_if(all.begin(), all.end(), [&](const ShellDestination& d) {
            return d.path == c.destination;
        });
        // Must stop the test, as the next line dereferences the iterator.
        ASSERT_NE(it, all.end());
        EXPECT_EQ(matches(*it, c.location, c.type), c.matches);
    }
    EXPECT_TRUE(isPurchaseDocument("/invoices/7", "purchase"));
    EXPECT_FALSE(isPurchaseDocument("/invoices/7", std::nullopt));
    EXPECT_FALSE(isPurchaseDocument("/invoices", "purchase"));
}

// One location with the answers of three functions, which need not agree: a place can be
// highlighted on the rail, missing from the bottom bar, and primary or not.
struct SelectionCase
{
    const char* name;
    bool canPurchases;
    QString location;
    std::optional<QString> type;
    QString railPath; // the highlighted rail destination
    int bottom;       // the highlighted bottom index, -1 for none
    bool primary;
};

TEST(ShellSelectionTest, highlightsTheDestinationALocationBelongsTo)
{
    // A location that no destination claims falls back to /home, which is bottom index 2, and is
    // not primary; /team is one. A cheque is different: the rail has its place but the bottom bar
    // has none, so the bottom gives -1 and not the home fallback. Treasury and accounting pages
    // highlight /accounts without being primary, and a query such as ?tab=2 does not disturb that.
    const std::vector<SelectionCase> cases = {
        {"home", true, "/home", std::nullopt, "/home", 2, true},
        {"salesInvoice", true, "/invoices/7", std::nullopt, "/invoices", 3, true},
        {"purchaseReturn", true, "/invoices/7", "purchase_return", "/purchases", 4, true},
        // Without the permission a purchase document belongs to nothing.
        {"purchaseWithoutPermission", false, "/invoices/7", "purchase", "/home", 2, false},
        {"productEdit", true, "/products/5/edit", std::nullopt, "/products", 1, true},
        {"chequeOnlyOnTheRail", true, "/cheques/5", std::nullopt, "/cheques", -1, true},
        {"settingsWithPurchases", true, "/settings/invoicing", std::nullopt, "/settings/invoicing",
         -1, true},
        {"settingsAsFifth", false, "/settings/invoicing", std::nullopt, "/settings/invoicing", 4,
         true},
        {"team", true, "/team", std::nullopt, "/home", 2, false},
        {"otherSettings", true, "/settings/pos-terminal", std::nullopt, "/home", 2, false},
        // The cash boxes and banks are the accounts place's list, and their forms open from it.
        {"treasury", true, "/treasury-accounts", std::nullopt, "/accounts", 0, false},
        {"treasuryAccountEdit", true, "/treasury-accounts/3/edit", std::nullopt, "/accounts", 0,
         false},
        {"treasuryAccountNew", true, "/treasury-accounts/new", std::nullopt, "/accounts", 0, false},
        // The accountant's pages are opened from the accounts place.
        {"journalForm", true, "/accounting/journal/new", std::nullopt, "/accounts", 0, false},
        {"reports", true, "/accounting/reports?tab=2", std::nullopt, "/accounts", 0, false},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the purchases permission varies. It decides whether the fifth bottom place is
        // /purchases or /settings/invoicing, so index 4 means a different destination from case to
        // case.
        const auto rail = railDestinations(c.canPurchases, true, true);
        const auto bottom = bottomDestinations(c.canPurchases, true);
        // The index is used without a check, which relies on the rail always having a fallback to
        // give; -1 is an answer for the bottom bar alone.
        EXPECT_EQ(rail[railSelectedIndex(rail, c.location, c.type)].path, c.railPath);
        EXPECT_EQ(selectedIndex(bottom, rail, c.location, c.type), c.bottom);
        EXPECT_EQ(isPrimaryLocation(rail, c.location, c.type), c.primary);
    }
}

TEST(ShellGoTest, theCurrentDestinationLeadsNowhere)
{
    // No target means that the tap changes nothing. A trailing slash still counts as being there,
    // but a page below the destination does not: from /products/5/edit the tap leads back to
    // /products. Unlike the prefix match that highlights, /productsx is a different place here and
    // gets a target.
    const std::vector<std::tuple<QString, QString, std::optional<QString>>> cases = {
        {"/products", "/products", std::nullopt},
        {"/products/", "/products", std::nullopt},
        {"/products/5/edit", "/products", "/products"},
        {"/productsx", "/products", "/products"},
        {"/home", "/invoices", "/invoices"},
        {"/settings/invoicing", "/settings/invoicing", std::nullopt},
    };
    for (const auto& [location, path, target] : cases)
        EXPECT_EQ(destinationTarget(location, path), target) << location.toStdString();
}

TEST(ShellLayoutTest, widthClassAndTheSettingOfTheKindOfLocation)
{
    struct Case
    {
        WindowSizeClass size;
        bool primary;
        bool onPrimary;
        bool onSubpage;
        ShellLayout layout;
    };
    using W = WindowSizeClass;
    using L = ShellLayout;
    // Only the medium width consults the settings: onPrimary for a primary location and onSubpage
    // for the others, true giving the sidebar and false the reveal button. The medium rows set the
    // two flags to opposite values, so reading the wrong one changes the result. The compact and
    // expanded rows hold flags that would give another layout at medium width, to show that they
    // are ignored there.
    const std::vector<Case> cases = {
        {W::compact, true, true, true, L::bottomBar},
        {W::compact, false, false, false, L::bottomBar},
        {W::medium, true, true, false, L::sidebar},
        {W::medium, true, false, true, L::revealButton},
        {W::medium, false, true, false, L::revealButton},
        {W::medium, false, false, true, L::sidebar},
        {W::expanded, false, false, false, L::sidebar},
        {W::expanded, true, false, false, L::sidebar},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shellLayoutFor(c.size, c.primary, c.onPrimary, c.onSubpage), c.layout)
            << int(c.size) << c.primary << c.onPrimary << c.onSubpage;
    EXPECT_EQ(shellContentInset(false), 96);
    EXPECT_EQ(shellContentInset(true), 256);
}

} // namespace
} // namespace orvane
