// The debt reminder from the program's root against the stand-in server: the button over the
// program's window for a real party, the confirmation, and the answer told as the server gave it
// (a day whose message allowance is used up, then a send that went).

#include "features/parties/party_debt_reminder_button.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/ui/snack_bar_host.h"
#include "portal/portal_providers.h"
#include "portal/portal_repository.h"
#include "support/program_fixture.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace orvane {
namespace {

class PartyDebtReminderFlowTest : public testing::ProgramFixture
{
protected:
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
        const std::vector<Party> found = testing::syncAwait(
            program().read(partyRepositoryProvider)->searchParties(QStringLiteral("حمید کریمی")));
        ASSERT_EQ(found.size(), 1u);
        party = found.front();
    }

    void showButton()
    {
        QWidget* page = router().currentPage();
        ASSERT_NE(page, nullptr);
        m_button = new PartyDebtReminderButton(program(), party, page);
        m_button->setGeometry(0, 0, page->width(), 80);
        m_button->setAutoFillBackground(true);
        m_button->show();
        m_button->raise();
        testing::processEvents(3);
    }

    void remind()
    {
        click(PartyDebtReminderButton::kButtonKey);
        ASSERT_NE(visible(PartyDebtReminderButton::kDialogKey), nullptr);
        click(PartyDebtReminderButton::kConfirmKey);
    }

    Party party;
    QPointer<PartyDebtReminderButton> m_button;
};

TEST_F(PartyDebtReminderFlowTest, AReminderRefusedForTheDayShowsWhyAndALaterOneIsSent)
{
    m_standIn.server().setPortalInviteOutcome("daily_limit");
    showButton();
    remind();
    ASSERT_TRUE(snackShows(QStringLiteral("سقف پیام امروز تمام شد."))) << snackText().toStdString();
    EXPECT_TRUE(
        m_button->findChild<QAbstractButton*>(PartyDebtReminderButton::kButtonKey)->isEnabled());
    const PartyPortal refused =
        testing::syncAwait(program().read(portalRepositoryProvider)->getPortal(party.id));
    EXPECT_EQ(refused.lastInviteStatus, QStringLiteral("daily_limit"));
    EXPECT_FALSE(refused.lastInvitedAt.has_value());

    m_standIn.server().setPortalInviteOutcome("sent", "bale");
    remind();
    ASSERT_TRUE(snackShows(QStringLiteral("یادآوری با بله فرستاده شد.")))
        << snackText().toStdString();
}

} // namespace
} // namespace orvane
