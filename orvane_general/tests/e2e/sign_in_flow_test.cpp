// The program's root against the stand-in server: signing in through the sign-in screen and
// landing where the redirect chain sends the user.

#include "app/app_root.h"
#include "auth/auth_controller.h"
#include "features/account/account_page.h"
#include "features/auth/login_page.h"
#include "features/auth/otp_login_form.h"
#include "features/tenant/tenant_picker_page.h"
#include "onboarding/user_preferences_controller.h"
#include "onboarding/user_preferences_state.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "providers/auth_providers.h"
#include "providers/onboarding_providers.h"
#include "router/router_provider.h"
#include "support/local_scope.h"
#include "widgets/app_shell.h"
#include "widgets/soft_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>


namespace orvane {
namespace {

using testing::driveUntil;

const QString kDemoMobile = QStringLiteral("09120000000");
const QString kDemoPassword = QStringLiteral("orvane-demo");
const QString kStaffBusiness = QStringLiteral("سوپرمارکت برادران رضایی");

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
        ASSERT_TRUE(driveUntil([&] { return location() == expected; }, 10000))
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
    // The demo user belongs to two businesses and has chosen none: no preferences to wait for.
    awaitLocation(QStringLiteral("/home"));

    router().go(QStringLiteral("/tenants"));
    awaitLocation(QStringLiteral("/tenants"));
    EXPECT_NE(m_root->findChild<AppShellView*>(), nullptr) << "the picker is framed by the shell";
    SoftCard* staffCard = nullptr;
    for (SoftCard* card : page()->findChildren<SoftCard*>())
        if (card->accessibleName() == kStaffBusiness)
            staffCard = card;
    ASSERT_NE(staffCard, nullptr);
    QTest::mouseClick(staffCard, Qt::LeftButton, {}, staffCard->rect().center());
    ASSERT_TRUE(driveUntil([&] {
        const AuthState state = m_root->container().read(authControllerProvider);
        return activeTenantIdOf(state).has_value();
    }, 10000));
    EXPECT_EQ(location(), QStringLiteral("/tenants")) << "the picker stays open";

    // With a business chosen, going home waits on the starting page for its preferences.
    router().go(QStringLiteral("/home"));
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

TEST_F(SignInFlowTest, signingInWithACodeFromTheServersOutput)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    click(LoginPage::kToggleKey);
    type(OtpLoginForm::kMobileKey, kDemoMobile);
    click(OtpLoginForm::kRequestKey);
    ASSERT_TRUE(driveUntil([&] { return !lastCode().isEmpty(); }, 10000));
    type(OtpLoginForm::kCodeKey, lastCode());
    click(OtpLoginForm::kSubmitKey);
    awaitLocation(QStringLiteral("/home"));
}

} // namespace
} // namespace orvane
