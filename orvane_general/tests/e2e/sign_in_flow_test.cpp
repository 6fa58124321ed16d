// The program's root against the stand-in server: signing in through the sign-in screen and
// landing where the redirect chain sends the user.

#include "api/api_providers.h"
#include "api/hub_api_client.h"
#include "app/app_root.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/account/account_page.h"
#include "features/account/account_view.h"
#include "features/auth/login_page.h"
#include "features/auth/otp_login_form.h"
#include "features/tenant/tenant_picker_page.h"
#include "formatting/formatting_providers.h"
#include "platform/http/interceptor.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "router/router_provider.h"
#include "support/demo_credentials.h"
#include "support/list_rows.h"
#include "support/local_scope.h"
#include "widgets/app_shell.h"
#include "widgets/money_text.h"
#include "widgets/soft_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using testing::driveUntil;

using testing::kDemoMobile;
using testing::kDemoPassword;
const QString kStaffBusiness = QString::fromUtf8(standin::kDemoMarket);

class SignInFlowTest : public ::testing::Test
{
protected:
    SignInFlowTest()
    {
        auto container =
            std::make_unique<ProviderContainer>(testing::localScopeOverrides(m_standIn.baseUrl()));
        m_root = std::make_unique<AppRoot>(std::move(container), *qApp);
        m_root->resize(1280, 720);
        m_root->show();
    }

    // From the sign-in page that a fresh start lands on, with the password, to the business
    // picker: the demo user has two businesses and has chosen none.
    void signInAsTheDemoUser()
    {
        awaitLocation(QStringLiteral("/login?from=%2Fhome"));
        type(LoginPage::kMobileKey, kDemoMobile);
        type(LoginPage::kPasswordKey, kDemoPassword);
        click(LoginPage::kSubmitKey);
        awaitLocation(QStringLiteral("/tenants"));
    }

    ~SignInFlowTest() override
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

    template<typename T> T* awaitChild(const QString& key)
    {
        T* found = nullptr;
        driveUntil([&] { return (found = page()->findChild<T*>(key)) != nullptr; });
        return found;
    }

    void type(const QString& key, const QString& text)
    {
        auto* field = awaitChild<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    void click(const QString& key)
    {
        auto* button = awaitChild<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        ASSERT_TRUE(driveUntil([&] { return button->isVisible() && button->isEnabled(); }));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString lastCode() { return m_standIn.lastCode(kDemoMobile); }

    testing::RecordingStandIn m_standIn;
    std::unique_ptr<AppRoot> m_root;
};

TEST_F(SignInFlowTest, signingInWithThePasswordLandsHomeAndThePickerSwitchesTheBusiness)
{
    // No stored session: the restore ends on the sign-in screen, remembering where it was going.
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    ASSERT_NE(qobject_cast<LoginPage*>(page()), nullptr);

    type(LoginPage::kMobileKey, kDemoMobile);
    type(LoginPage::kPasswordKey, kDemoPassword);
    click(LoginPage::kSubmitKey);
    // The demo user belongs to two businesses and has chosen none: the picker, no preferences to
    // wait for.
    awaitLocation(QStringLiteral("/tenants"));
    EXPECT_NE(m_root->findChild<AppShellView*>(), nullptr) << "the picker is framed by the shell";
    auto* picker = qobject_cast<TenantPickerPage*>(page());
    ASSERT_NE(picker, nullptr);
    QString staffKey;
    for (int row = 0; row < picker->list()->model()->rowCount(); ++row) {
        const QModelIndex index = picker->list()->model()->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == kStaffBusiness)
            staffKey = index.data(PagedListView::kKeyRole).toString();
    }
    ASSERT_TRUE(testing::clickShownRow(staffKey, picker));
    ASSERT_TRUE(driveUntil(
        [&] {
            const AuthState state = m_root->container().read(authControllerProvider);
            return activeTenantIdOf(state).has_value();
        },
        10000));

    // Chosen, the picker closes onto home, which waits on the starting page for the preferences.
    awaitLocation(QStringLiteral("/home"));
    EXPECT_TRUE(std::holds_alternative<UserPreferencesLoaded>(
        m_root->container().read(userPreferencesControllerProvider)));

    // The account page inside the shell shows the signed-in user's number.
    router().go(QStringLiteral("/account"));
    awaitLocation(QStringLiteral("/account"));
    ASSERT_NE(qobject_cast<AccountPage*>(page()), nullptr);
    EXPECT_TRUE(driveUntil([&] {
        for (const QLabel* label : page()->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(kDemoMobile))
                return true;
        return false;
    })) << "the account's mobile number is shown";
}

// The general API's requests as they leave, with the business each names.
class SentRequests final : public Interceptor
{
public:
    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override
    {
        sent.push_back(request.method + u' ' + request.path + u' ' +
                       request.headers.value(QStringLiteral("X-Tenant-Id")).value_or(QString()));
        co_return request;
    }
    int count(const QString& line) const { return int(std::count(sent.begin(), sent.end(), line)); }

    std::vector<QString> sent;
};

TEST_F(SignInFlowTest, amountsFollowTheDisplayUnitOfTheActiveBusiness)
{
    ProviderContainer& program = m_root->container();
    const auto requests = std::make_shared<SentRequests>();
    program.read(generalApiClientProvider)->addInterceptor(requests);
    signInAsTheDemoUser();

    // Beside the pages, under the root's formatter: the picker closes after each choice.
    auto* amount = new MoneyText(12'345'675, m_root.get());
    amount->show();
    // No business yet: toman, and nothing asked.
    EXPECT_EQ(amount->plainText(), QStringLiteral("1,234,568 تومان"));

    const auto tenantIdOf = [&](const QString& name) {
        const AuthState session = program.read(authControllerProvider);
        for (const Tenant& tenant : std::get<AuthAuthenticated>(session).tenants)
            if (tenant.name == name)
                return tenant.id;
        return qint64(0);
    };
    const auto choose = [&](const QString& name) {
        if (location() != QStringLiteral("/tenants"))
            router().go(QStringLiteral("/tenants"));
        awaitLocation(QStringLiteral("/tenants"));
        const QString key = TenantPickerPage::cardKey(tenantIdOf(name));
        const auto* picker = qobject_cast<TenantPickerPage*>(page());
        ASSERT_TRUE(driveUntil([&] {
            return picker && !picker->isSwitching() && testing::shownRow(key, page());
        })) << name.toStdString();
        ASSERT_TRUE(testing::clickShownRow(key, page()));
    };
    const auto settingsReadsOf = [&](const QString& name) {
        return requests->count(
            QStringLiteral("GET /api/settings/invoicing %1").arg(tenantIdOf(name)));
    };
    const auto awaitShown = [&](const QString& text) {
        EXPECT_TRUE(driveUntil([&] { return amount->plainText() == text; }))
            << "shows " << amount->plainText().toStdString();
    };
    EXPECT_EQ(settingsReadsOf(kStaffBusiness), 0);

    // The supermarket shows its amounts in rial: its settings are read as soon as it is chosen.
    choose(kStaffBusiness);
    awaitShown(QStringLiteral("12,345,675 ریال"));
    EXPECT_EQ(settingsReadsOf(kStaffBusiness), 1);

    // The shop keeps toman.
    const QString shop = QStringLiteral("فروشگاه دیجیتال آرین");
    choose(shop);
    awaitShown(QStringLiteral("1,234,568 تومان"));
    EXPECT_EQ(settingsReadsOf(shop), 1);

    // Its owner turns it to rial; once saved, the settings screen has the unit read again.
    testing::syncAwait(program.read(generalApiClientProvider)
                           ->http()
                           .patch(QStringLiteral("/api/settings/invoicing"),
                                  Json{{"currency_display_unit", "rial"}}));
    program.invalidate(currencyUnitProvider);
    awaitShown(QStringLiteral("12,345,675 ریال"));
    EXPECT_EQ(settingsReadsOf(shop), 2);
}

// A sheet belongs to the page that opened it: when the session ends under it, it closes and the
// sign-in page is free to use.
TEST_F(SignInFlowTest, theSessionEndingClosesTheSheetOfTheAccountPage)
{
    signInAsTheDemoUser();
    router().go(QStringLiteral("/account"));
    awaitLocation(QStringLiteral("/account"));
    click(AccountView::kChangePasswordKey);
    const auto openSheet = [this]() -> QWidget* {
        for (QDialog* overlay : m_root->findChildren<QDialog*>(QStringLiteral("modal-barrier")))
            if (overlay->isVisible())
                return overlay->findChild<QWidget*>(QStringLiteral("modal-sheet"));
        return nullptr;
    };
    ASSERT_TRUE(driveUntil([&] { return openSheet() != nullptr; }));
    // A wide window shows the sheet as a centred dialog.
    QWidget* sheet = openSheet();
    EXPECT_EQ(sheet->geometry().center().y(), sheet->parentWidget()->rect().center().y());

    runDetached(m_root->container().read(authControllerProvider.notifier()).logout());
    ASSERT_TRUE(driveUntil([&] { return location().startsWith(QStringLiteral("/login")); }));
    EXPECT_TRUE(driveUntil([&] { return openSheet() == nullptr; }));
    type(LoginPage::kMobileKey, kDemoMobile);
    EXPECT_EQ(awaitChild<QLineEdit>(LoginPage::kMobileKey)->text(), kDemoMobile);
}

TEST_F(SignInFlowTest, signingInWithACodeFromTheServersOutput)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    click(LoginPage::kToggleKey);
    type(OtpLoginForm::kMobileKey, kDemoMobile);
    click(OtpLoginForm::kRequestKey);
    ASSERT_TRUE(driveUntil([&] { return !lastCode().isEmpty(); }));
    type(OtpLoginForm::kCodeKey, lastCode());
    click(OtpLoginForm::kSubmitKey);
    awaitLocation(QStringLiteral("/tenants"));
}

} // namespace
} // namespace orvane
