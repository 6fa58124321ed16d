// The program's root against the stand-in server for a user with two businesses and none chosen:
// sign-in ends on the business picker, every location of a business leads back to it, the choice
// closes it onto a loaded home page, and the next start opens the chosen business; the picker's
// way back, with nothing behind it, is signing out.

#include "features/home/dashboard_cards.h"
#include "features/home/home_page.h"
#include "features/tenant/tenant_picker_page.h"
#include "support/demo_credentials.h"
#include "support/program_fixture.h"
#include "widgets/home_card_parts.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/sign_out_question.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

using testing::kDemoMobile;
using testing::kDemoPassword;
// Set up, with the demo figures behind every home card.
const QString kMarket = QString::fromUtf8(standin::kDemoMarket);

class BusinessChoiceFlowTest : public testing::ProgramFixture
{
protected:
    QWidget* page() { return router().currentPage(); }

    // The home page with every card of the business loaded, none failed or still loading.
    void expectHomeOf(const QString& business)
    {
        awaitLocation(QStringLiteral("/home"));
        auto* home = qobject_cast<HomePage*>(page());
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->businessName(), business);
        for (const QString& key :
             {kTreasuryBalanceSummaryKey, ChequeDueSoonBanner::kKey, SalesTrendCard::kKey,
              ReceivablesPayablesCard::kKey, kRecentInvoicesKey})
            EXPECT_NE(visible(key), nullptr) << key.toStdString();
        EXPECT_TRUE(driveUntil([&] { return home->findChildren<HomeCardSkeleton*>().isEmpty(); }))
            << "a card is still loading";
        for (const HomeCardError* failed : home->findChildren<HomeCardError*>())
            EXPECT_FALSE(failed->isVisible()) << "a card failed to load";
    }
};

TEST_F(BusinessChoiceFlowTest, noneActiveLeadsToThePickerAndTheChoiceOpensHomeNowAndNextStart)
{
    signIn(kDemoMobile, kDemoPassword);
    awaitLocation(QStringLiteral("/tenants"));
    ASSERT_NE(qobject_cast<TenantPickerPage*>(page()), nullptr);
    EXPECT_FALSE(activeTenantIdOf(program().read(authControllerProvider)));

    // Typed, or pushed from the shell, a location of a business comes back to the picker; the
    // user's own pages stay open.
    router().go(QStringLiteral("/invoices?tab=returns"));
    awaitLocation(QStringLiteral("/tenants"));
    runDetached(router().push(QStringLiteral("/products")));
    awaitLocation(QStringLiteral("/tenants"));
    router().go(QStringLiteral("/home"));
    awaitLocation(QStringLiteral("/tenants"));
    router().go(QStringLiteral("/account"));
    awaitLocation(QStringLiteral("/account"));
    router().go(QStringLiteral("/tenants"));

    chooseOnThePicker(kMarket);
    expectHomeOf(kMarket);

    // The choice is kept with the session: the next start restores it and opens it.
    restart();
    expectHomeOf(kMarket);
}

// Right after sign-in nothing lies behind the picker: each way back asks the shell's sign-out
// question, where Enter keeps the picker and «خروج» signs out.
TEST_F(BusinessChoiceFlowTest, everyWayBackFromThePickerAfterSignInAsksToSignOut)
{
    signIn(kDemoMobile, kDemoPassword);
    awaitLocation(QStringLiteral("/tenants"));
    auto* picker = qobject_cast<TenantPickerPage*>(page());
    ASSERT_NE(picker, nullptr);
    auto* back = visible<QAbstractButton>(OrvaneSubPageAppBar::kBackObjectName);
    ASSERT_NE(back, nullptr) << "the picker shows its way back";
    PagedListView* list = picker->list();
    // The question over the picker, its answer on «انصراف» where Enter presses it.
    const auto question = [&]() -> QPushButton* {
        if (!inModal(SignOutQuestion::kDialogObjectName) || !QTest::qWaitForWindowActive(modal()))
            return nullptr;
        processEvents(3);
        auto* cancel = inModal<QPushButton>(SignOutQuestion::kCancelObjectName);
        EXPECT_EQ(QApplication::focusWidget(), cancel);
        return cancel;
    };

    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"back arrow", [&] { QTest::mouseClick(back, Qt::LeftButton); }},
        {"Esc", [&] { QTest::keyClick(list, Qt::Key_Escape); }},
        {"Alt+Left", [&] { QTest::keyClick(list, Qt::Key_Left, Qt::AltModifier); }},
        {"mouse Back", [&] { QTest::mousePress(list->viewport(), Qt::BackButton); }},
    };
    for (const auto& [name, act] : ways) {
        SCOPED_TRACE(name);
        list->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(list->window()));
        list->setFocus(Qt::TabFocusReason);
        act();
        QPushButton* cancel = question();
        ASSERT_NE(cancel, nullptr) << "no sign-out question";
        QTest::keyClick(cancel, Qt::Key_Return);
        ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
        processEvents(3);
        EXPECT_EQ(router().location(), QStringLiteral("/tenants"));
        EXPECT_TRUE(
            std::holds_alternative<AuthAuthenticated>(program().read(authControllerProvider)));
    }

    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list->window()));
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_NE(question(), nullptr);
    auto* confirm = inModal<QPushButton>(SignOutQuestion::kConfirmObjectName);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] {
        return router().location().startsWith(QStringLiteral("/login"));
    })) << router().location().toStdString();
    EXPECT_FALSE(std::holds_alternative<AuthAuthenticated>(program().read(authControllerProvider)));
}

} // namespace
} // namespace orvane
