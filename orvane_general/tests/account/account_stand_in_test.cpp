// The account screens against the stand-in server, signed in as the demo user: the codes come
// from the server's output, as a user would read them in Bale.

#include "features/account/account_view.h"
#include "features/account/asset_bundle.h"
#include "features/account/code_sending.h"
#include "features/account/mobile_change_sheet.h"
#include "features/account/password_sheet.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_storage.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/snack_bar_host.h"
#include "providers/account_providers.h"
#include "providers/auth_providers.h"
#include "tools/stand_in_server/stand_in_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <mutex>
#include <regex>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::syncAwait;

const QString kDemoMobile = QStringLiteral("09120000000");
const QString kDemoPassword = QStringLiteral("orvane-demo");

// Runs a real server inside the test process and lets the account screens talk to it. The server's
// output lines are kept in m_output, where awaitCode() finds the codes.
class AccountStandInTest : public ::testing::Test
{
protected:
    AccountStandInTest()
    {
        standin::StandInOptions options;
        // The callback and awaitCode() share m_output, so both hold m_outputMutex while they touch
        // it.
        options.output = [this](const std::string& line) {
            std::lock_guard lock(m_outputMutex);
            m_output.push_back(line);
        };
        m_server = std::make_unique<standin::StandInServer>(options);
        // The server starts before makeContainer(), which asks it for its base URL.
        m_server->start(0);
        container = makeContainer();
    }

    ~AccountStandInTest() override
    {
        // The view in the window holds a reference to the container, so the window goes first. The
        // server is stopped here because members die in reverse order: m_output and its mutex
        // would be gone before m_server, whose callback uses them.
        m_window.reset();
        container.reset();
        m_server->stop();
    }

    // Each call gives a scope with empty in-memory stores, so a second container knows nothing of
    // a session in the first and has to sign in by number and password.
    std::unique_ptr<ProviderContainer> makeContainer()
    {
        const QString base = QString::fromStdString(m_server->baseUrl());
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            hubBaseUrlProvider.overrideWithValue(base),
            generalApiBaseUrlProvider.overrideWithValue(base),
            oauthClientIdProvider.overrideWithValue(QStringLiteral("orvane-general")),
            appSlugProvider.overrideWithValue(QStringLiteral("general")),
            sharedPreferencesProvider.overrideWithValue(
                std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
            secureStorageProvider.overrideWithValue(
                std::shared_ptr<SecureStorage>(std::make_shared<MemorySecureStorage>())),
            assetBundleDirProvider.overrideWithValue(QStringLiteral(ORVANE_SOURCE_DIR "/assets")),
        });
    }

    // The outcome is not returned; a test reads it from authControllerProvider in the same scope.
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
        // The name field on screen is the sign that the view can be worked with.
        ASSERT_TRUE(driveUntil([&] { return visible<QLineEdit>(AccountView::kNameKey); }, 10000));
    }

    // Where the user can act now: a visible modal overlay if there is one, else the window.
    // Lookups therefore never reach the page behind an open sheet, and root() == m_window.get()
    // means that no sheet is open.
    QWidget* root() const
    {
        for (QDialog* overlay : m_window->findChildren<QDialog*>(QStringLiteral("modal-barrier")))
            if (overlay->isVisible())
                return overlay;
        return m_window.get();
    }
    template<typename W> W* visible(const QString& key) const
    {
        W* widget = root()->findChild<W*>(key);
        return widget && widget->isVisible() ? widget : nullptr;
    }
    // Returns nothing because a fatal gtest assertion needs a void function; it ends this helper,
    // not the test that called it.
    void type(const QString& key, const QString& text)
    {
        QLineEdit* field = nullptr;
        ASSERT_TRUE(driveUntil([&] { return (field = visible<QLineEdit>(key)) != nullptr; }))
            << key.toStdString();
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    void click(const QString& key)
    {
        QAbstractButton* button = nullptr;
        // Waits for the button to be enabled too, as a click on a disabled one would do nothing.
        // The lambda keeps the widget of its last look, which is the one clicked.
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
        driveUntil(
            [&] {
                std::lock_guard lock(m_outputMutex);
                static const std::regex pattern("code for ([0-9]+) via [a-z]+: ([0-9]+)");
                // Each poll counts again from the first line, and only lines for `mobile` count.
                // With seen = 1 the first code is passed over and the second taken; if more have
                // come, the latest wins. When time runs out the result is empty.
                int count = 0;
                for (const std::string& line : m_output) {
                    std::smatch match;
                    if (std::regex_search(line, match, pattern) &&
                        match[1] == mobile.toStdString() && ++count > seen)
                        code = QString::fromStdString(match[2]);
                }
                return !code.isEmpty();
            },
            10000);
        return code;
    }

    std::unique_ptr<standin::StandInServer> m_server;
    std::mutex m_outputMutex;
    std::vector<std::string> m_output;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> m_window;
};

TEST_F(AccountStandInTest, theDemoUserMovesToANewNumberAndSignsInWithIt)
{
    signIn(*container, kDemoMobile, kDemoPassword);
    openView();
    EXPECT_EQ(visible<QLabel>(AccountView::kMobileKey)->text(), kDemoMobile);

    const QString next = QStringLiteral("09351112233");
    // The old number is confirmed by its own code before the new one can be entered.
    click(AccountView::kChangeMobileKey);
    click(MobileChangeSheet::kOldRequestKey);
    type(CodeSending::kCodeKey, awaitCode(kDemoMobile, 0));
    click(MobileChangeSheet::kOldVerifyKey);
    type(MobileChangeSheet::kNewMobileKey, next);
    click(MobileChangeSheet::kRequestKey);
    // Codes are counted per number, so the first one for the new number again has 0 before it.
    type(CodeSending::kCodeKey, awaitCode(next, 0));
    click(MobileChangeSheet::kConfirmKey);

    ASSERT_TRUE(driveUntil(
        [&] {
            // While the sheet is open visible() searches only the sheet and gives null, so this
            // holds once the sheet has gone and the label has changed.
            QLabel* mobile = visible<QLabel>(AccountView::kMobileKey);
            return mobile && mobile->text() == next;
        },
        10000))
        << "the account read again shows the new number";

    // A fresh scope shows that the server itself took the new number, not just the open view.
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
    // The sign-ins below must not start before the change has gone through; the closed sheet marks
    // that.
    ASSERT_TRUE(driveUntil([&] { return root() == m_window.get(); }, 10000)) << "the sheet closes";

    // Each password gets its own scope, so neither result can come from a session left by the
    // other.
    auto withOld = makeContainer();
    signIn(*withOld, kDemoMobile, kDemoPassword);
    EXPECT_TRUE(std::holds_alternative<AuthError>(withOld->read(authControllerProvider)));
    auto withNew = makeContainer();
    signIn(*withNew, kDemoMobile, password);
    EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(withNew->read(authControllerProvider)));
}

} // namespace
} // namespace orvane
