// The program's root against the stand-in server, from sign-in to the home page and back out:
// every card of the demo business loaded, a card failing and retried, sign-out; and where the
// redirect chain sends a new user.

#include "app/app_root.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/auth/login_page.h"
#include "features/home/dashboard_cards.h"
#include "features/home/home_page.h"
#include "features/tenant/tenant_picker_page.h"
#include "platform/router/error_screen.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "router/router_provider.h"
#include "support/demo_credentials.h"
#include "support/list_rows.h"
#include "support/local_scope.h"
#include "treasury/treasury_balance_summary_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/account_menu_button.h"
#include "widgets/home_card_parts.h"
#include "widgets/soft_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane::home_test {
namespace {

using testing::driveUntil;

using testing::kDemoMobile;
using testing::kDemoPassword;
// Set up long ago, with the demo figures; the other business still waits for its setup.
const QString kShop = QString::fromUtf8(standin::kDemoMarket);

class HomeFlowTest : public ::testing::Test
{
protected:
    HomeFlowTest()
    {
        auto container =
            std::make_unique<ProviderContainer>(testing::localScopeOverrides(m_standIn.baseUrl()));
        m_root = std::make_unique<AppRoot>(std::move(container), *qApp);
        m_root->resize(1280, 900);
        m_root->show();
        // Every location the router settles on, in order.
        QObject::connect(&router(), &Router::locationChanged, &router(),
                         [this] { m_visited << location(); });
    }
    ~HomeFlowTest() override
    {
        m_root.reset();
        m_standIn.server().stop();
    }

    Router& router() { return *m_root->container().read(routerProvider); }
    QString location() { return router().location(); }
    QWidget* page() { return router().currentPage(); }

    void awaitLocation(const QString& expected)
    {
        ASSERT_TRUE(driveUntil([&] { return location() == expected; }))
            << "at " << location().toStdString() << ", expected " << expected.toStdString();
    }
    template<typename T = QWidget> T* awaitShown(const QString& key)
    {
        T* found = nullptr;
        driveUntil(
            [&] {
                found = nullptr;
                if (QWidget* current = page())
                    for (T* widget : current->findChildren<T*>(key))
                        if (widget->isVisible())
                            found = widget;
                return found != nullptr;
            },
            10000);
        return found;
    }
    void type(const QString& key, const QString& text)
    {
        auto* field = awaitShown<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void signIn()
    {
        awaitLocation(QStringLiteral("/login?from=%2Fhome"));
        type(LoginPage::kMobileKey, kDemoMobile);
        type(LoginPage::kPasswordKey, kDemoPassword);
        click(awaitShown<QAbstractButton>(LoginPage::kSubmitKey));
    }
    qint64 tenantId(const QString& name)
    {
        const AuthState session = m_root->container().read(authControllerProvider);
        if (const auto* signedIn = std::get_if<AuthAuthenticated>(&session))
            for (const Tenant& tenant : signedIn->tenants)
                if (tenant.name == name)
                    return tenant.id;
        return 0;
    }
    void chooseShop()
    {
        awaitLocation(QStringLiteral("/tenants"));
        const QString key = TenantPickerPage::cardKey(tenantId(kShop));
        ASSERT_TRUE(driveUntil([&] { return bool(testing::shownRow(key)); }));
        ASSERT_TRUE(testing::clickShownRow(key));
        ASSERT_TRUE(driveUntil(
            [&] {
                return activeTenantIdOf(m_root->container().read(authControllerProvider))
                    .has_value();
            },
            10000));
    }
    bool onErrorScreen() { return dynamic_cast<ErrorScreen*>(page()) != nullptr; }

    testing::RecordingStandIn m_standIn;
    std::unique_ptr<AppRoot> m_root;
    QStringList m_visited;
};

TEST_F(HomeFlowTest, signInHomeWithEveryCardAFailedCardRetriedAndSignOut)
{
    signIn();
    // Two businesses and none chosen: the picker first.
    awaitLocation(QStringLiteral("/tenants"));
    ASSERT_FALSE(onErrorScreen());
    chooseShop();
    router().go(QStringLiteral("/home"));
    awaitLocation(QStringLiteral("/home"));
    auto* home = qobject_cast<HomePage*>(page());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->businessName(), kShop);

    // Every card of the demo business loads from the stand-in.
    for (const QString& key :
         {kTreasuryBalanceSummaryKey, ChequeDueSoonBanner::kKey, SalesTrendCard::kKey,
          SalesVsPurchasesCard::kKey, ReceivablesPayablesCard::kKey, LowStockCard::kKey,
          AtRiskCustomersCard::kKey, kRecentInvoicesKey})
        EXPECT_NE(awaitShown(key), nullptr) << key.toStdString();
    EXPECT_TRUE(driveUntil([&] { return home->findChildren<HomeCardSkeleton*>().isEmpty(); }))
        << "no card still loading";

    // The balance card's load fails while the general API is away; its retry loads it again.
    m_standIn.server().setGeneralApiReachable(false);
    m_root->container().invalidate(treasuryBalanceSummaryControllerProvider);
    const auto balanceRetry = [&]() -> QAbstractButton* {
        auto* section = page()->findChild<HomeSection*>(kTreasuryBalanceSectionKey);
        return section ? section->findChild<QAbstractButton*>(HomeCardError::kRetryKey) : nullptr;
    };
    ASSERT_TRUE(driveUntil([&] { return balanceRetry() && balanceRetry()->isVisible(); }));
    m_standIn.server().setGeneralApiReachable(true);
    click(balanceRetry());
    EXPECT_NE(awaitShown(kTreasuryBalanceSummaryKey), nullptr);
    EXPECT_TRUE(driveUntil([&] { return !balanceRetry() || !balanceRetry()->isVisible(); }))
        << "the error card is gone";

    // The account menu's sign-out, confirmed, ends on the sign-in page.
    auto* menuButton = awaitShown<AccountMenuButton>(AccountMenuButton::kObjectName);
    ASSERT_NE(menuButton, nullptr);
    menuButton->select(QStringLiteral("sign-out"));
    QAbstractButton* confirm = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        confirm = nullptr;
        for (auto* button :
             m_root->findChildren<QAbstractButton*>(AccountMenuButton::kConfirmObjectName))
            if (button->isVisible())
                confirm = button;
        return confirm != nullptr;
    }));
    click(confirm);
    ASSERT_TRUE(driveUntil([&] { return location().startsWith(QStringLiteral("/login")); }))
        << location().toStdString();
}

// Where sign-in and the starting page send a new user: none of those places is the error screen,
// except the screens still to come.
TEST_F(HomeFlowTest, theRedirectChainOfANewUserEndsOnRealScreens)
{
    QStringList errors;
    QObject::connect(&router(), &Router::locationChanged, &router(), [&] {
        if (onErrorScreen())
            errors << location();
    });
    signIn();
    chooseShop();
    // With a business chosen, home waits on the starting page for the preferences first.
    router().go(QStringLiteral("/home"));
    awaitLocation(QStringLiteral("/home"));
    EXPECT_TRUE(m_visited.contains(QStringLiteral("/home")));
    EXPECT_TRUE(std::any_of(m_visited.begin(), m_visited.end(), [](const QString& visited) {
        return visited.startsWith(QStringLiteral("/login"));
    })) << "the chain began at sign-in";
    // The customer portal and the forced update come later.
    const QStringList later = {QStringLiteral("/my-accounts"), QStringLiteral("/force-update")};
    for (const QString& error : errors)
        EXPECT_TRUE(later.contains(error.section(u'?', 0, 0))) << error.toStdString();
    EXPECT_FALSE(onErrorScreen());
}

} // namespace
} // namespace orvane::home_test
