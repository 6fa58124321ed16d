// The fiscal year and the accounts destination from the program's root against the stand-in
// server, signed in as the supermarket's owner: the current year closed after its
// acknowledgement lands in the closed list and the next year opens; "/accounts" as the hub in the
// accounting view, as the cash and bank list in the business view, and locked for a role without
// "treasury.manage"; and, for the demo user, the list and the home page's balance following a
// switch from the supermarket to the shop.

#include "accounting/accounting_providers.h"
#include "accounting/fiscal_year_controller.h"
#include "features/accounting/accounts_home_page.h"
#include "features/accounting/fiscal_year_dialogs.h"
#include "features/accounting/fiscal_year_page.h"
#include "features/onboarding/setup_wizard_page.h"
#include "features/treasury/treasury_account_list_page.h"
#include "features/treasury/treasury_account_list_rows.h"
#include "nav/routes.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/program_fixture.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_balance_summary_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/paged_list_view.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// Signs in as the supermarket's owner before each test, so the test bodies start from a session
// with an active business. The helpers read the program's providers anew at each call, which lets
// a polling lambda see a state change that came after the last turn.
class FiscalYearFlowTest : public testing::ProgramFixture
{
protected:
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }

    UserPreferencesController& preferences()
    {
        return program().read(userPreferencesControllerProvider.notifier());
    }
    // Returns a copy, so a test can alter it freely before handing it back through setState. The
    // wait matters because std::get throws when the variant holds another alternative, and
    // EXPECT_TRUE alone doesn't stop the function.
    UserPreferences loadedPreferences()
    {
        EXPECT_TRUE(driveUntil([&] {
            return std::holds_alternative<UserPreferencesLoaded>(
                program().read(userPreferencesControllerProvider));
        }));
        return std::get<UserPreferencesLoaded>(program().read(userPreferencesControllerProvider))
            .preferences;
    }
    // The page may not be current as soon as go returns, so the cast is retried until it succeeds.
    // The wait's result is dropped: if it runs out, the page is still null and the caller must
    // check it.
    AccountsHomePage* accountsHome()
    {
        router().go(routes::kAccounts);
        AccountsHomePage* page = nullptr;
        driveUntil([&] {
            page = qobject_cast<AccountsHomePage*>(router().currentPage());
            return page != nullptr;
        });
        processEvents(3);
        return page;
    }
};

TEST_F(FiscalYearFlowTest, TheYearClosedAfterItsAcknowledgementJoinsTheClosedList)
{
    router().go(routes::kFiscalYear);
    ASSERT_NE(visible(FiscalYearPage::kCurrentCardKey), nullptr);
    // Gives nullopt for a state other than loaded, so callers can poll it without std::get
    // throwing. Each call reads the provider again and copies the result.
    const auto loaded = [&]() -> std::optional<FiscalYearLoaded> {
        const FiscalYearState state = program().read(fiscalYearControllerProvider);
        if (const auto* read = std::get_if<FiscalYearLoaded>(&state))
            return *read;
        return std::nullopt;
    };
    ASSERT_TRUE(driveUntil([&] { return loaded().has_value(); }));
    // Both values are kept before the close, because loaded() will later return the new current
    // year and the longer list.
    const FiscalYear closing = loaded()->current;
    const size_t closedBefore = loaded()->closedYears.size();

    click(FiscalYearPage::kCloseKey);
    auto* confirm = inModal<QPushButton>(FiscalYearCloseDialog::kConfirmKey);
    ASSERT_NE(confirm, nullptr);
    // Confirming stays disabled until the acknowledgement is ticked, so the checkbox has to be
    // clicked before the button.
    EXPECT_FALSE(confirm->isEnabled());
    inModal<QCheckBox>(FiscalYearCloseDialog::kAcknowledgeKey)->click();
    click(FiscalYearCloseDialog::kConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));

    // The dialog being gone doesn't prove that the state has been updated. With 2 closed years
    // before, this polls until there are 3, and a state that isn't loaded counts as not yet.
    ASSERT_TRUE(
        driveUntil([&] { return loaded() && loaded()->closedYears.size() == closedBefore + 1; }));
    // The year just closed is expected at the end of the list, so the checks on back() depend on
    // that order.
    EXPECT_EQ(loaded()->closedYears.back().id, closing.id);
    EXPECT_EQ(loaded()->closedYears.back().status, FiscalYearStatus::closed);
    EXPECT_TRUE(loaded()->closedYears.back().closedAt.has_value());
    EXPECT_NE(loaded()->current.id, closing.id);
    // The years must join without a gap or an overlap: one ending on the 20th is followed by one
    // starting on the 21st.
    EXPECT_EQ(loaded()->current.startDate.date(), closing.endDate.date().addDays(1));
    EXPECT_NE(visible(QStringLiteral("fiscal-year-history-%1").arg(closing.id)), nullptr);
}

TEST_F(FiscalYearFlowTest, TheAccountsDestinationFollowsTheViewAndThePermission)
{
    // Each variant below is a fresh copy of this one, so a change made for one case doesn't leak
    // into the next.
    const UserPreferences granted = loadedPreferences();
    ASSERT_TRUE(granted.permissions.contains(permissions::kTreasuryManage));

    UserPreferences accounting = granted;
    accounting.appView = AppView::accounting;
    preferences().setState(UserPreferencesLoaded{accounting});
    AccountsHomePage* page = accountsHome();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->content(), AccountsHomePage::Content::hub);
    QWidget* tile = visible(QStringLiteral("hub-fiscal-year"));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    awaitLocation(routes::kFiscalYear);
    EXPECT_NE(visible(FiscalYearPage::kCurrentCardKey), nullptr);

    UserPreferences business = granted;
    business.appView = AppView::business;
    preferences().setState(UserPreferencesLoaded{business});
    // Fetched again, because the test has since moved to the fiscal year page and the earlier
    // pointer belongs to the page it left.
    page = accountsHome();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->content(), AccountsHomePage::Content::treasury);
    EXPECT_NE(page->findChild<TreasuryAccountListPage*>(), nullptr);

    // Copied from granted and not from business, so only the permission differs from what was
    // loaded. There is no navigation here: the page already open has to change its content to
    // locked.
    UserPreferences seller = granted;
    seller.permissions.remove(permissions::kTreasuryManage);
    preferences().setState(UserPreferencesLoaded{seller});
    processEvents(3);
    EXPECT_EQ(page->content(), AccountsHomePage::Content::locked);
    EXPECT_NE(visible(AccountsHomePage::kLockedKey), nullptr);
}

// The demo user: staff at the supermarket, owner of the shop.
class AccountsSwitchFlowTest : public testing::ProgramFixture
{
protected:
    // Asks the repository for the accounts of the business active at the time of the call, so
    // after a switch it must wait until the new one is active.
    std::vector<qint64> accountIds()
    {
        std::vector<qint64> ids;
        for (const TreasuryAccount& account : testing::syncAwait(
                 program().read(treasuryAccountRepositoryProvider)->listTreasuryAccounts()))
            ids.push_back(account.id);
        return ids;
    }
    // Every account of the active business has its row on the list, and only those do.
    bool listShows(const std::vector<qint64>& ids, const std::vector<qint64>& others)
    {
        // Another page, a missing list or a hidden one gives false and not a failure, so
        // driveUntil can keep trying while the page is built.
        auto* list = qobject_cast<AccountsHomePage*>(router().currentPage());
        if (!list)
            return false;
        auto* accounts = list->findChild<PagedListView*>(TreasuryAccountListPage::kKeys.list);
        if (!accounts || !accounts->isVisible())
            return false;
        for (qint64 id : ids)
            if (!accounts->indexOfKey(TreasuryAccountRowDelegate::rowKey(id)).isValid())
                return false;
        // The two id sets must not overlap, or this could never pass. With ids {7, 8} and others
        // {1, 2}, a leftover row for 1 gives false; an empty others skips the check.
        for (qint64 id : others)
            if (accounts->indexOfKey(TreasuryAccountRowDelegate::rowKey(id)).isValid())
                return false;
        return true;
    }
    // The optional keeps a total of zero apart from a summary that hasn't loaded.
    std::optional<qint64> balanceTotal()
    {
        const auto state = program().read(treasuryBalanceSummaryControllerProvider);
        if (const auto* loaded = std::get_if<TreasuryBalanceSummaryLoaded>(&state))
            return loaded->summary.total;
        return std::nullopt;
    }
};

TEST_F(AccountsSwitchFlowTest, AfterASwitchTheListAndTheHomeBalanceAreTheNewBusinesss)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    const std::vector<qint64> market = accountIds();
    ASSERT_FALSE(market.empty());
    router().go(routes::kHome);
    ASSERT_TRUE(driveUntil([&] { return balanceTotal().has_value(); }));
    const qint64 marketTotal = *balanceTotal();
    router().go(routes::kAccounts);
    ASSERT_TRUE(driveUntil([&] { return listShows(market, {}); }));

    // The shop, never set up: its owner passes over the setup first.
    const qint64 shop = tenantIdOf(QString::fromUtf8(standin::kDemoShop));
    ASSERT_NE(shop, 0);
    // The switch is started without waiting for it, so the next step polls the active tenant
    // before anything reads the shop's data.
    runDetached(program().read(authControllerProvider.notifier()).switchTenant(shop));
    ASSERT_TRUE(driveUntil(
        [&] { return activeTenantIdOf(program().read(authControllerProvider)) == shop; }));
    awaitLocation(routes::kSetup);
    click(SetupWizardPage::kSkipKey);
    awaitLocation(routes::kHome);
    const std::vector<qint64> owned = accountIds();
    ASSERT_FALSE(owned.empty());

    // Having a value isn't enough, since the supermarket's total may still be held. If that was
    // 500, a reading of 500 keeps polling and 120 ends it, so the two businesses need different
    // totals.
    router().go(routes::kHome);
    ASSERT_TRUE(
        driveUntil([&] { return balanceTotal().has_value() && *balanceTotal() != marketTotal; }));
    router().go(routes::kAccounts);
    EXPECT_TRUE(driveUntil([&] { return listShows(owned, market); }));
}

} // namespace
} // namespace orvane
