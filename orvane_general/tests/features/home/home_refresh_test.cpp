// The home page of the demo supermarket against the stand-in server on a fixed day: money that
// moves reloads the cards with the new figures, and the due-soon banner follows the next day's
// list from local midnight on the program's clock.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "dashboard/dashboard_controllers.h"
#include "dashboard/dashboard_display.h"
#include "dashboard/dashboard_providers.h"
#include "features/home/home_page.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "support/local_scope.h"
#include "treasury/cheque_list_controller.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_balance_summary_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/home_card_parts.h"
#include "widgets/money_text.h"

#include <gtest/gtest.h>

namespace orvane::home_test {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::syncAwait;

// Noon in UTC: the same calendar day for the stand-in (Tehran) and for this machine.
const QDateTime kServerNow(QDate(2025, 6, 10), QTime(12, 0), Qt::UTC);

// Members are built in declaration order and destroyed in reverse, so the clock is ready before
// the constructor body takes its address for the override. The page is left null until open(),
// which lets a test set the clock first.
class HomeRefreshTest : public ::testing::Test
{
protected:
    HomeRefreshTest()
    {
        standin::StandInOptions options;
        options.output = [](const std::string&) {};
        const auto fixed = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(kServerNow.toMSecsSinceEpoch()));
        options.clock = [fixed] { return fixed; };
        m_server = std::make_unique<standin::StandInServer>(options);
        m_server->start(0);
        // The container gets a pointer to the fixture's clock, so setNow() and advance() in a test
        // change the time the program reads. The base URL is read after start().
        container = std::make_unique<ProviderContainer>(
            testing::localScopeOverrides(QString::fromStdString(m_server->baseUrl()),
                                         {clockProvider.overrideWithValue(&clock)}));
        AuthController& session = container->read(authControllerProvider.notifier());
        syncAwait(session.login(QString::fromUtf8(standin::kDemoMobile),
                                QString::fromUtf8(standin::kDemoPassword)));
        // This copy keeps the tenant list steady while switchTenant() runs inside the loop. If the
        // login did not end in AuthAuthenticated, std::get throws and the test fails here in the
        // setup.
        const AuthState signedIn = container->read(authControllerProvider);
        for (const Tenant& tenant : std::get<AuthAuthenticated>(signedIn).tenants)
            if (tenant.name == QString::fromUtf8(standin::kDemoMarket))
                syncAwait(session.switchTenant(tenant.id));
    }
    // The page was built on a reference to the container, and the container's overrides point at
    // the server, so they go in that order before the server stops.
    ~HomeRefreshTest() override
    {
        page.reset();
        container.reset();
        m_server->stop();
    }

    HomePage& open()
    {
        page = std::make_unique<HomePage>(*container);
        page->resize(1280, 900);
        page->show();
        return *page;
    }
    // Returns null while the total is missing or hidden, which lets callers poll it during a load.
    // Look it up afresh after a wait instead of keeping the pointer.
    MoneyText* treasuryTotal() const
    {
        auto* total = page->findChild<MoneyText*>(QStringLiteral("home-treasury-total"));
        return total && total->isVisibleTo(page.get()) ? total : nullptr;
    }
    ChequeDueSoonBanner& banner() const { return *page->findChild<ChequeDueSoonBanner*>(); }
    // Gives -1 for a list that is not loaded, so a loaded empty list, 0, can be told from it. The
    // banner's current query picks the list, so the answer follows the banner to a new day.
    int dueSoonCount() const
    {
        const ChequeListState state =
            container->read(chequeListControllerProvider(banner().query()));
        const auto* loaded = std::get_if<ChequeListLoaded>(&state);
        return loaded ? int(loaded->cheques.size()) : -1;
    }

    FakeClock& clock = testing::keptFakeClock(kServerNow.toLocalTime());
    std::unique_ptr<standin::StandInServer> m_server;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<HomePage> page;
};

TEST_F(HomeRefreshTest, aMoneyMovementReloadsTheCardsWithTheNewFigures)
{
    open();
    // All three cards must be loaded before the listeners are attached. Otherwise the first load
    // could set the flags and pass for a reload.
    ASSERT_TRUE(driveUntil([&] {
        return treasuryTotal() &&
               std::holds_alternative<DashboardTrendsLoaded>(
                   container->read(dashboardTrendsControllerProvider)) &&
               std::holds_alternative<ReceivablesPayablesLoaded>(
                   container->read(receivablesPayablesControllerProvider));
    }));
    const qint64 before = treasuryTotal()->amount();

    // Which cards went back to loading on the way to their new figures.
    bool trendsReloaded = false, debtsReloaded = false, balanceReloaded = false;
    // Loading may be over before the test looks again, so the listeners latch it with |=. The
    // flags they capture by reference are declared first and thus outlive the subscriptions.
    const Subscription trends = container->listen(
        dashboardTrendsControllerProvider, [&](const auto&, const DashboardTrendsState& next) {
            trendsReloaded |= std::holds_alternative<DashboardTrendsLoading>(next);
        });
    const Subscription debts =
        container->listen(receivablesPayablesControllerProvider,
                          [&](const auto&, const ReceivablesPayablesState& next) {
                              debtsReloaded |=
                                  std::holds_alternative<ReceivablesPayablesLoading>(next);
                          });
    const Subscription balance =
        container->listen(treasuryBalanceSummaryControllerProvider,
                          [&](const auto&, const TreasuryBalanceSummaryState& next) {
                              balanceReloaded |=
                                  !std::holds_alternative<TreasuryBalanceSummaryLoaded>(next);
                          });

    auto& accounts = container->read(treasuryAccountListControllerProvider.notifier());
    // The wait guards front() below, which is undefined on an empty list.
    ASSERT_TRUE(driveUntil(
        [&] { return !container->read(treasuryAccountListControllerProvider).accounts.empty(); }));
    const TreasuryAccount cash =
        container->read(treasuryAccountListControllerProvider).accounts.front();
    TreasuryTransactionDraft receipt;
    receipt.treasuryAccountId = cash.id;
    receipt.type = TreasuryTransactionType::receipt;
    receipt.reason = TreasuryTransactionReason::owner;
    receipt.amount = 3'000'000;
    receipt.date = clock.now();
    syncAwait(accounts.recordTransaction(receipt));

    // The figure must rise by exactly the receipt: from 10,000,000 it would have to reach
    // 13,000,000. The null check comes first because the total may be hidden during the reload.
    ASSERT_TRUE(driveUntil([&] {
        return treasuryTotal() && treasuryTotal()->amount() == before + 3'000'000;
    })) << "the balance card shows the money that came in";
    EXPECT_TRUE(balanceReloaded);
    EXPECT_TRUE(trendsReloaded);
    EXPECT_TRUE(debtsReloaded);
    EXPECT_TRUE(driveUntil([&] { return page->findChildren<HomeCardSkeleton*>().isEmpty(); }))
        << "every reloaded card shows figures again";
}

TEST_F(HomeRefreshTest, theDueSoonBannerFollowsTheNextDaysListFromMidnight)
{
    // The demo market's cheque in hand falls due two days after the server's day: late on the
    // evening before that day it is three days away, from midnight on it is due soon.
    clock.setNow(QDateTime(kServerNow.toLocalTime().date().addDays(-1), QTime(23, 59)));
    open();
    ASSERT_TRUE(driveUntil([&] { return dueSoonCount() >= 0; }));
    EXPECT_EQ(dueSoonCount(), 0);
    EXPECT_FALSE(banner().isVisibleTo(page.get())) << "an empty first page shows no banner";
    const ChequeListQuery eveningQuery = banner().query();

    // The clock now stands at 23:59:59. Events are processed so that a change already queued would
    // show up in the comparison.
    clock.advance(59s);
    testing::processEvents();
    EXPECT_EQ(banner().query(), eveningQuery) << "still the same day";

    // This second reaches 00:00:00. No events are processed before the next check, so the banner
    // has to take its new query within advance() itself.
    clock.advance(1s);
    EXPECT_FALSE(banner().query() == eveningQuery);
    EXPECT_EQ(banner().query(), ChequeListQuery::dueSoon(clock.now()));
    // The count now reads the new query's list, which gives -1 until it has loaded and then 1.
    ASSERT_TRUE(driveUntil([&] { return dueSoonCount() == 1; })) << dueSoonCount();
    ASSERT_TRUE(driveUntil([&] { return banner().isVisibleTo(page.get()); }));
    EXPECT_EQ(banner().content()->accessibleName(), chequesDueSoonText(1, false));
}

} // namespace
} // namespace orvane::home_test
