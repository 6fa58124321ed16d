// The program's root against the stand-in server for a user with two businesses and none chosen:
// sign-in ends on the business picker, every location of a business leads back to it, the choice
// closes it onto a loaded home page, and the next start opens the chosen business.

#include "features/home/dashboard_cards.h"
#include "features/home/home_page.h"
#include "features/tenant/tenant_picker_page.h"
#include "support/demo_credentials.h"
#include "support/program_fixture.h"
#include "widgets/home_card_parts.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;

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

} // namespace
} // namespace orvane
