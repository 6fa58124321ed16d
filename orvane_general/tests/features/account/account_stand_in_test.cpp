// The account screens against the stand-in server, signed in as the demo user: the codes come
// from the server's output, as a user would read them in Bale.

#include "account/account_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "features/account/account_view.h"
#include "features/account/code_sending.h"
#include "features/account/mobile_change_sheet.h"
#include "features/account/password_sheet.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/snack_bar_host.h"
#include "support/demo_credentials.h"
#include "support/local_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::syncAwait;

using testing::kDemoMobile;
using testing::kDemoPassword;

class AccountStandInTest : public ::testing::Test
{
protected:
    AccountStandInTest() { container = makeContainer(); }

    ~AccountStandInTest() override
    {
        // The view was built on the container, so the window goes first; the server stops last,
        // once neither is left to talk to it.
        m_window.reset();
        container.reset();
        m_standIn.server().stop();
    }

    // A second container starts with its own auth state against the same server, which lets a test
    // sign in anew without disturbing the view's session.
    std::unique_ptr<ProviderContainer> makeContainer()
    {
        return std::make_unique<ProviderContainer>(
            testing::localScopeOverrides(m_standIn.baseUrl()));
    }

    // Blocks until the login ends but asserts nothing, so a test reads the outcome, good or bad,
    // from authControllerProvider.
    void signIn(ProviderContainer& scope, const QString& mobile, const QString& password)
    {
        syncAwait(scope.read(authControllerProvider.notifier()).login(mobile, password));
    }

    void openView()
    {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(new AccountView(*container, m_window.get()));
        new SnackBarHost(m_window.get());
        m_window->resize(480, 800);
        m_window->show();
        ASSERT_TRUE(driveUntil([&] { return visible<QLineEdit>(AccountView::kNameKey); }));
    }

    QWidget* root() const
    {
        // A visible barrier means an open sheet, and lookups then stay inside it. Hidden barriers
        // are passed over, so a closed sheet that still exists does not count.
        for (QDialog* overlay : m_window->findChildren<QDialog*>(QStringLiteral("modal-barrier")))
            if (overlay->isVisible())
                return overlay;
        return m_window.get();
    }
    template<typename W> W* visible(const QString& key) const
    {
        // Missing and hidden widgets both give null, which lets the waits poll with one condition.
        W* widget = root()->findChild<W*>(key);
        return widget && widget->isVisible() ? widget : nullptr;
    }
    void type(const QString& key, const QString& text)
    {
        QLineEdit* field = nullptr;
        // Looks the field up again on every turn, since a sheet may show it only after an answer
        // has arrived.
        ASSERT_TRUE(driveUntil([&] { return (field = visible<QLineEdit>(key)) != nullptr; }))
            << key.toStdString();
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    void click(const QString& key)
    {
        QAbstractButton* button = nullptr;
        ASSERT_TRUE(driveUntil([&] {
            button = visible<QAbstractButton>(key);
            return button && button->isEnabled();
        })) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The next code the server "sends" to `mobile` after `seen` earlier ones.
    QString awaitCode(const QString& mobile, int seen)
    {
        QString code;
        // The result of the wait is not checked: if no code comes in time, the caller gets an
        // empty string.
        driveUntil(
            [&] {
                const QStringList codes = m_standIn.codesSentTo(mobile);
                // With `seen` 0, one recorded code is enough (1 > 0) and the latest is taken; with
                // `seen` 1, that same code would not count as new.
                if (codes.size() > seen)
                    code = codes.back();
                return !code.isEmpty();
            },
            10000);
        return code;
    }

    testing::RecordingStandIn m_standIn;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> m_window;
};

TEST_F(AccountStandInTest, theDemoUserMovesToANewNumberAndSignsInWithIt)
{
    signIn(*container, kDemoMobile, kDemoPassword);
    openView();
    EXPECT_EQ(visible<QLabel>(AccountView::kMobileKey)->text(), kDemoMobile);

    const QString next = QStringLiteral("09351112233");
    click(AccountView::kChangeMobileKey);
    click(MobileChangeSheet::kOldRequestKey);
    type(CodeSending::kCodeKey, awaitCode(kDemoMobile, 0));
    click(MobileChangeSheet::kOldVerifyKey);
    type(MobileChangeSheet::kNewMobileKey, next);
    click(MobileChangeSheet::kRequestKey);
    // Codes are looked up by number, so the count for the new number starts at 0 although the old
    // one has already had a code.
    type(CodeSending::kCodeKey, awaitCode(next, 0));
    click(MobileChangeSheet::kConfirmKey);

    ASSERT_TRUE(driveUntil(
        [&] {
            // While the sheet is open the lookup stays inside it and finds no such label, so this
            // also waits for the sheet to close.
            QLabel* mobile = visible<QLabel>(AccountView::kMobileKey);
            return mobile && mobile->text() == next;
        },
        10000))
        << "the account read again shows the new number";

    // A separate sign-in shows that the server itself took the new number, beyond what the label
    // says.
    auto other = makeContainer();
    signIn(*other, next, kDemoPassword);
    EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(other->read(authControllerProvider)));
}

TEST_F(AccountStandInTest, aChangedPasswordSignsInAndTheOldOneNoLonger)
{
    signIn(*container, kDemoMobile, kDemoPassword);
    openView();

    const QString password = QStringLiteral("fresh-secret-1");
    click(AccountView::kChangePasswordKey);
    click(PasswordSheet::kRequestKey);
    type(CodeSending::kCodeKey, awaitCode(kDemoMobile, 0));
    type(PasswordSheet::kNewPasswordKey, password);
    type(PasswordSheet::kConfirmationKey, password);
    click(PasswordSheet::kSaveKey);
    // root() is the window again when no barrier is visible.
    ASSERT_TRUE(driveUntil([&] { return root() == m_window.get(); })) << "the sheet closes";

    // The old and the new password get a container each, so the failed sign-in leaves no state
    // behind for the other.
    auto withOld = makeContainer();
    signIn(*withOld, kDemoMobile, kDemoPassword);
    EXPECT_TRUE(std::holds_alternative<AuthError>(withOld->read(authControllerProvider)));
    auto withNew = makeContainer();
    signIn(*withNew, kDemoMobile, password);
    EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(withNew->read(authControllerProvider)));
}

} // namespace
} // namespace orvane
