// The customer's side of the portal from the program's root: a user with no business of their
// own signs in and lands on their accounts, opens one, disputes its balance with a note, reads
// the statement over all time, then starts a business of their own.

#include "features/portal/my_account_detail_page.h"
#include "features/portal/my_accounts_page.h"
#include "features/portal/portal_balance_card.h"
#include "platform/ui/snack_bar_host.h"
#include "support/program_fixture.h"
#include "tools/stand_in_server/stand_in_server.h"
#include "widgets/catalog_chip.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/sign_out_question.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

class CustomerAccountsFlowTest : public testing::ProgramFixture
{
protected:
    QString labelText(const QString& key)
    {
        auto* label = visible<QLabel>(key);
        return label ? label->text() : QString();
    }

    // Whether a widget of that name is on show now, without waiting for one.
    static bool onShow(const QString& key)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* widget : top->findChildren<QWidget*>(key))
                if (top->isVisible() && widget->isVisible())
                    return true;
        return false;
    }

    // The window manager's part: the offscreen platform activates no window by itself.
    void activate()
    {
        m_root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
    }

    // Whether the stand-in printed `line`, waited for.
    bool standInSaid(const std::string& expected)
    {
        return driveUntil([&] {
            for (const std::string& line : m_standIn.lines())
                if (line == expected)
                    return true;
            return false;
        });
    }
};

TEST_F(CustomerAccountsFlowTest, APortalOnlyUserAnswersOnAnAccountAndStartsABusiness)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    type(LoginPage::kMobileKey, QString::fromLatin1(standin::kPortalOnlyMobile));
    type(LoginPage::kPasswordKey, QString::fromLatin1(standin::kPortalOnlyPassword));
    click(LoginPage::kSubmitKey);
    awaitLocation(QStringLiteral("/my-accounts"));

    // No business: no way back, a sign-out, both accounts and the start card last.
    ASSERT_NE(visible(MyAccountsPage::kSignOutKey), nullptr);
    EXPECT_FALSE(onShow(OrvaneSubPageAppBar::kBackObjectName));
    ASSERT_TRUE(shownRow(MyAccountsPage::tileKey(QStringLiteral("pa-maryam-bakery"))));
    ASSERT_NE(visible(StartBusinessCard::kKey), nullptr);

    ASSERT_TRUE(shownRow(MyAccountsPage::tileKey(QStringLiteral("pa-maryam-cafe"))));
    ASSERT_TRUE(testing::clickShownRow(MyAccountsPage::tileKey(QStringLiteral("pa-maryam-cafe"))));
    awaitLocation(QStringLiteral("/my-accounts/pa-maryam-cafe"));
    EXPECT_EQ(labelText(PortalBalanceCard::kAmountKey), QStringLiteral("465,000 تومان"));
    EXPECT_EQ(labelText(PortalBalanceCard::kDirectionKey), QStringLiteral("شما بدهکارید"));
    ASSERT_NE(visible(MyAccountDetailPage::kCallKey), nullptr);
    // The server's own window came first, and its chip is the one selected.
    auto* ninety = visible<CatalogChip>(MyAccountDetailPage::periodKey(90));
    ASSERT_NE(ninety, nullptr);
    EXPECT_TRUE(ninety->isSelected());

    // A dispute needs a note: an empty one keeps the dialog open.
    click(MyAccountDetailPage::kDisputeKey);
    auto* submit = inModal<QPushButton>(MyAccountDetailPage::kDisputeSubmitKey);
    ASSERT_NE(submit, nullptr);
    QTest::mouseClick(submit, Qt::LeftButton);
    processEvents();
    ASSERT_TRUE(modalOpen());
    auto* error = inModal<QLabel>(QStringLiteral("my-account-dispute-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), MyAccountDetailPage::kDisputeNoteMissing);
    auto* note = inModal<QPlainTextEdit>(MyAccountDetailPage::kDisputeNoteKey);
    ASSERT_NE(note, nullptr);
    note->setFocus();
    testing::typeText(note,
                      QStringLiteral("فاکتور ۱۰۴۱ را پرداخت کرده‌ام"));
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_TRUE(snackShows(MyAccountDetailPage::kDisputedText));
    ASSERT_NE(visible(MyAccountDetailPage::kAnsweredKey), nullptr);
    EXPECT_FALSE(onShow(MyAccountDetailPage::kQuestionKey));
    EXPECT_TRUE(standInSaid("portal account pa-maryam-cafe disputed"));
    EXPECT_TRUE(standInSaid("portal account pa-maryam-cafe read, window default"));

    // All time asks for a window of 0 days; the older rows show.
    click(MyAccountDetailPage::periodKey(0));
    ASSERT_TRUE(driveUntil([&] {
        auto* all = visible<CatalogChip>(MyAccountDetailPage::periodKey(0));
        return all && all->isSelected();
    }));
    EXPECT_TRUE(standInSaid("portal account pa-maryam-cafe read, window 0"));

    // Back on the list, a business of the user's own ends on its first screen.
    click(OrvaneSubPageAppBar::kBackObjectName);
    awaitLocation(QStringLiteral("/my-accounts"));
    click(StartBusinessCard::kSubmitKey);
    EXPECT_EQ(labelText(StartBusinessCard::kErrorKey), StartBusinessCard::kNameMissingText);
    type(StartBusinessCard::kNameKey, QStringLiteral("گل‌فروشی مریم"));
    click(StartBusinessCard::kSubmitKey);
    ASSERT_TRUE(driveUntil(
        [&] {
            return router().location() == QStringLiteral("/home") ||
                   router().location() == QStringLiteral("/setup");
        },
        10000))
        << router().location().toStdString();
}

// The page's sign-out asks the shell's question: Enter keeps «انصراف» and the session, and only
// the confirming answer signs out.
TEST_F(CustomerAccountsFlowTest, SigningOutOfMyAccountsAsksTheShellsQuestionFirst)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    type(LoginPage::kMobileKey, QString::fromLatin1(standin::kPortalOnlyMobile));
    type(LoginPage::kPasswordKey, QString::fromLatin1(standin::kPortalOnlyPassword));
    click(LoginPage::kSubmitKey);
    awaitLocation(QStringLiteral("/my-accounts"));
    activate();

    auto* signOut = visible<QAbstractButton>(MyAccountsPage::kSignOutKey);
    ASSERT_NE(signOut, nullptr);
    signOut->setFocus(Qt::TabFocusReason);
    QTest::keyClick(signOut, Qt::Key_Space);
    ASSERT_NE(inModal(SignOutQuestion::kDialogObjectName), nullptr) << "signing out asks nothing";
    ASSERT_TRUE(QTest::qWaitForWindowActive(modal()));
    processEvents(3);
    EXPECT_EQ(QApplication::focusWidget(),
              inModal<QPushButton>(SignOutQuestion::kCancelObjectName));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(driveUntil([] { return !modalOpen(); }));
    processEvents(5);
    EXPECT_EQ(router().location(), QStringLiteral("/my-accounts"));
    EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(program().read(authControllerProvider)));

    click(MyAccountsPage::kSignOutKey);
    auto* confirm = inModal<QPushButton>(SignOutQuestion::kConfirmObjectName);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(driveUntil([&] {
        return router().location().startsWith(QStringLiteral("/login"));
    })) << router().location().toStdString();
}

// From the keyboard: an account opens with the focus on confirming its balance, Enter confirms
// it, and back on the list the start card's button keeps its text's width at the card's start.
TEST_F(CustomerAccountsFlowTest, AnAccountOpensOnConfirmingItsBalanceWhichEnterPresses)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    type(LoginPage::kMobileKey, QString::fromLatin1(standin::kPortalOnlyMobile));
    type(LoginPage::kPasswordKey, QString::fromLatin1(standin::kPortalOnlyPassword));
    click(LoginPage::kSubmitKey);
    awaitLocation(QStringLiteral("/my-accounts"));
    activate();

    // The list's rows are reached by Up and Down; Enter opens the one the keyboard is on.
    const testing::ShownRow cafe =
        shownRow(MyAccountsPage::tileKey(QStringLiteral("pa-maryam-cafe")));
    ASSERT_TRUE(cafe);
    cafe.list->setFocus(Qt::TabFocusReason);
    for (int row = 0;
         row < cafe.list->model()->rowCount() && cafe.list->currentIndex() != cafe.index; ++row)
        QTest::keyClick(cafe.list, Qt::Key_Down);
    ASSERT_EQ(cafe.list->currentIndex(), cafe.index);
    QTest::keyClick(cafe.list, Qt::Key_Return);
    awaitLocation(QStringLiteral("/my-accounts/pa-maryam-cafe"));
    ASSERT_TRUE(driveUntil([] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName() == MyAccountDetailPage::kConfirmKey;
    })) << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("nothing"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(standInSaid("portal account pa-maryam-cafe confirmed"));
    ASSERT_TRUE(driveUntil([&] { return visible(MyAccountDetailPage::kAnsweredKey) != nullptr; }));

    click(OrvaneSubPageAppBar::kBackObjectName);
    awaitLocation(QStringLiteral("/my-accounts"));
    auto* card = visible(StartBusinessCard::kKey);
    auto* start = visible<QPushButton>(StartBusinessCard::kSubmitKey);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->width(), start->sizeHint().width());
    EXPECT_LT(start->width(), card->width() / 2);
    // Right to left, the start is the right.
    const QPoint end = start->mapTo(card, QPoint(start->width(), 0));
    EXPECT_GT(end.x(), card->width() - 60);
}

} // namespace
} // namespace orvane
