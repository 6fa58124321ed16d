// Two users at one desk, from the program's root against the stand-in: the user with no business
// of their own signs out on their accounts page and the supermarket's owner signs in after them.
// The owner starts from the owner's own start, inside the shell, never on the page the last user
// left; and a page outside the shell that the owner reaches is left by every back action.

#include "features/auth/login_page.h"
#include "features/portal/my_accounts_page.h"
#include "nav/routes.h"
#include "platform/router/location.h"
#include "support/program_fixture.h"
#include "tools/stand_in_server/stand_in_server.h"
#include "widgets/app_shell.h"
#include "widgets/orvane_sidebar.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/sign_out_question.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace orvane {
namespace {

using testing::driveUntil;

const QString kMarket = QString::fromUtf8(standin::kDemoMarket);
const QString kOwnerMobile = QString::fromLatin1(standin::kMarketOwnerMobile);
const QString kOwnerPassword = QString::fromLatin1(standin::kMarketOwnerPassword);

class ChangeOfUserFlowTest : public testing::ProgramFixture
{
protected:
    QString location() { return router().location(); }
    QString path() { return locationPath(location()); }
    bool inShell()
    {
        for (QWidget* w = router().currentPage(); w; w = w->parentWidget())
            if (qobject_cast<AppShellView*>(w))
                return true;
        return false;
    }
    void typeCredentials(const QString& mobile, const QString& password)
    {
        type(LoginPage::kMobileKey, mobile);
        type(LoginPage::kPasswordKey, password);
        click(LoginPage::kSubmitKey);
    }
    QWidget* keyTarget()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : router().currentPage();
    }
};

TEST_F(ChangeOfUserFlowTest, TheNextUserStartsFromTheirOwnStartNotFromTheLastUsersPage)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    typeCredentials(QString::fromLatin1(standin::kPortalOnlyMobile),
                    QString::fromLatin1(standin::kPortalOnlyPassword));
    awaitLocation(routes::kMyAccounts);

    click(MyAccountsPage::kSignOutKey);
    auto* confirm = inModal<QAbstractButton>(SignOutQuestion::kConfirmObjectName);
    ASSERT_NE(confirm, nullptr) << "signing out asks nothing";
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return path() == routes::kLogin; })) << location().toStdString();
    // Nothing of the last user's is kept for the next one.
    EXPECT_EQ(location(), routes::kLogin);

    typeCredentials(kOwnerMobile, kOwnerPassword);
    ASSERT_TRUE(driveUntil([&] {
        return location() == routes::kHome || location() == routes::kTenants;
    })) << "at "
        << location().toStdString();
    if (location() == routes::kTenants)
        chooseOnThePicker(kMarket);
    awaitLocation(routes::kHome);
    EXPECT_TRUE(inShell());
    auto* sidebar = visible<OrvaneSidebar>(QStringLiteral("sidebar"));
    EXPECT_NE(sidebar, nullptr) << "home without its navigation";
}

TEST_F(ChangeOfUserFlowTest, APageOutsideTheShellIsLeftByEveryBackAction)
{
    signInTo(kMarket, kOwnerMobile, kOwnerPassword);
    awaitLocation(routes::kHome);
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"its back button",
         [this] {
             auto* back = visible<QToolButton>(OrvaneSubPageAppBar::kBackObjectName);
             ASSERT_NE(back, nullptr) << "no back button";
             QTest::mouseClick(back, Qt::LeftButton);
         }},
        {"Esc", [this] { QTest::keyClick(keyTarget(), Qt::Key_Escape); }},
        {"Alt+Left", [this] { QTest::keyClick(keyTarget(), Qt::Key_Left, Qt::AltModifier); }},
        {"the mouse's back button",
         [this] {
             QWidget* page = router().currentPage();
             QTest::mouseClick(page, Qt::BackButton, {}, page->rect().center());
         }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        // Reached as an address alone, with no page under it.
        router().go(routes::kMyAccounts);
        awaitLocation(routes::kMyAccounts);
        ASSERT_FALSE(inShell());
        ASSERT_EQ(router().stack().size(), 1);
        EXPECT_TRUE(router().canGoBack());
        act();
        ASSERT_TRUE(driveUntil([&] { return location() == routes::kHome; }))
            << "still at " << location().toStdString();
        EXPECT_TRUE(inShell());
    }
}

} // namespace
} // namespace orvane
