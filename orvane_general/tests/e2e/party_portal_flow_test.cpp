// The customer portal, seller's side, from the program's root against the stand-in server: the
// card a party's page places through its entry, over the program's window, for a debtor with a
// mobile (enable, a send that went, one refused for the day, a connection offered and withdrawn,
// revoke), and the bulk invitation reached from the party list (priced dry run, then the send).

#include "features/parties/party_list_page.h"
#include "features/portal/bulk_invite_page.h"
#include "features/portal/party_connection_block.h"
#include "features/portal/party_portal_card.h"
#include "nav/routes.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/ui/snack_bar_host.h"
#include "support/program_fixture.h"
#include "widgets/feature_entries.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Card = PartyPortalCard;
using Block = PartyConnectionBlock;

// Every test here starts signed in as the market's owner, with `party` holding the debtor looked
// up by name. The card tests call showCard() first; the bulk test goes through the router instead
// and leaves `m_card` unset. `m_card` is a QPointer, so it turns null by itself if the card is
// destroyed with its page.
class PartyPortalFlowTest : public testing::ProgramFixture
{
protected:
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
        // The search must give exactly one party before front() is taken. A failed ASSERT in
        // SetUp() keeps the test body from running, so no test works with an empty `party`.
        const std::vector<Party> found = testing::syncAwait(
            program().read(partyRepositoryProvider)->searchParties(QStringLiteral("حمید کریمی")));
        ASSERT_EQ(found.size(), 1u);
        party = found.front();
    }

    // The card as a party's page places it: through the entry the program fills.
    void showCard()
    {
        // The ASSERT macros need a function that returns void, which is why the card is handed on
        // through `m_card` and not as a result.
        QWidget* page = router().currentPage();
        ASSERT_NE(page, nullptr);
        const PartyPortalCardMaker make = program().read(partyPortalCardProvider);
        ASSERT_TRUE(bool(make));
        m_card = make(program(), party, page);
        ASSERT_NE(m_card, nullptr);
        // The card is laid over the page by hand, at the page's full size. The filled background
        // and raise() keep the page's own widgets from showing through it or lying above it when
        // the tests click.
        m_card->setGeometry(0, 0, page->width(), page->height());
        m_card->setAutoFillBackground(true);
        m_card->show();
        m_card->raise();
        testing::processEvents(3);
    }

    // Joins the non-empty texts of the labels below the widget with this key, so a line built of
    // several labels compares as one string: "a", "" and "b" give "a b". A widget that isn't found
    // gives an empty string, which lets polling code call this before the line exists.
    QString lineText(const QString& key)
    {
        QWidget* line = visible(key);
        QStringList texts;
        for (QLabel* label : line ? line->findChildren<QLabel*>() : QList<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        return texts.join(u' ');
    }

    Party party;
    QPointer<QWidget> m_card;
};

// Walks one link through its whole life on the same card, so each step needs the state the one
// before it left: the invitations need the enabled link, and the second must replace the first
// one's result line.
TEST_F(PartyPortalFlowTest, ADebtorsLinkIsEnabledSentRefusedForTheDayAndRevoked)
{
    showCard();
    click(Card::kEnableKey);
    ASSERT_TRUE(snackShows(QStringLiteral("پورتال فعال شد. لینک را برای مشتری بفرستید.")))
        << snackText().toStdString();
    QLabel* link = visible<QLabel>(Card::kLinkKey);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().startsWith(QStringLiteral("https://")));
    EXPECT_EQ(lineText(Card::kSeenKey), QStringLiteral("هنوز باز نشده است."));

    click(Card::kInviteKey);
    ASSERT_TRUE(snackShows(QStringLiteral("لینک با پیامک فرستاده شد.")))
        << snackText().toStdString();
    // The result line is polled, since it may change later than the snack bar. Only its beginning
    // is compared, as more text may follow the channel.
    ASSERT_TRUE(testing::driveUntil([&] {
        return lineText(Card::kLastInviteKey).startsWith(QStringLiteral("آخرین ارسال: پیامک"));
    })) << lineText(Card::kLastInviteKey).toStdString();

    // The server tries and the day's allowance is used up: the card says so, not "sent".
    m_standIn.server().setPortalInviteOutcome("daily_limit");
    click(Card::kInviteKey);
    ASSERT_TRUE(snackShows(QStringLiteral("سقف پیام امروز تمام شد."))) << snackText().toStdString();
    // The line still holds the first invitation's text when this starts, so the exact match passes
    // only once the refusal has replaced it.
    ASSERT_TRUE(testing::driveUntil([&] {
        return lineText(Card::kLastInviteKey) == QStringLiteral("سقف پیام امروز تمام شد.");
    }));

    auto* menu = visible<QToolButton>(Card::kMenuKey);
    ASSERT_NE(menu, nullptr);
    // The action is triggered directly, without opening the menu. It is taken by position: the
    // revoke action has to stay first in this menu.
    menu->menu()->actions().front()->trigger();
    ASSERT_NE(inModal(Card::kRevokeConfirmKey), nullptr);
    click(Card::kRevokeConfirmKey);
    ASSERT_NE(visible(Card::kEnableKey), nullptr);
    // The card is rebuilt by now: the link's absence is read at once, not waited for.
    const QWidget* oldLink = m_card->findChild<QWidget*>(Card::kLinkKey);
    // Both outcomes of the rebuild count as gone: the label no longer exists, or it exists but is
    // hidden.
    EXPECT_TRUE(oldLink == nullptr || !oldLink->isVisible());
}

TEST_F(PartyPortalFlowTest, AConnectionIsOfferedAndWithdrawn)
{
    showCard();
    click(Card::kEnableKey);
    ASSERT_NE(visible(Block::kOfferKey), nullptr);
    EXPECT_EQ(visible<QLabel>(Block::kTitleKey)->text(),
              QStringLiteral("کسب‌وکار متصل"));

    click(Block::kOfferKey);
    ASSERT_TRUE(snackShows(
        QStringLiteral("پیشنهاد ثبت شد. لینک پورتال را برای مشتری بفرستید تا تأیید کند.")))
        << snackText().toStdString();
    // The same key serves for ending a connection at any stage, so the button's text is what shows
    // that a mere offer would be withdrawn here.
    QAbstractButton* withdraw = visible<QAbstractButton>(Block::kEndKey);
    ASSERT_NE(withdraw, nullptr);
    EXPECT_EQ(withdraw->text(), QStringLiteral("لغو پیشنهاد"));
    EXPECT_EQ(visible<QLabel>(Block::kTitleKey)->text(), QStringLiteral("منتظر تأیید مشتری"));

    click(Block::kEndKey);
    ASSERT_NE(inModal(Block::kEndConfirmKey), nullptr);
    click(Block::kEndConfirmKey);
    // The offer button coming back shows that the block returned to its unconnected state.
    ASSERT_NE(visible(Block::kOfferKey), nullptr);
}

TEST_F(PartyPortalFlowTest, DebtorsAreInvitedInBulkAfterAPricedDryRun)
{
    router().go(routes::kParties);
    awaitLocation(routes::kParties);
    click(PartyListPage::kPortalInviteKey);
    awaitLocation(routes::kPartyPortalInvite);
    auto* selectAll = visible<QCheckBox>(BulkInvitePage::kSelectAllKey);
    ASSERT_NE(selectAll, nullptr);
    QTest::mouseClick(selectAll, Qt::LeftButton);
    // Waiting for the check mark makes sure the selection was taken before the count is read from
    // the send button.
    ASSERT_TRUE(testing::driveUntil([&] { return selectAll->isChecked(); }));
    QAbstractButton* send = visible<QAbstractButton>(BulkInvitePage::kSendKey);
    ASSERT_NE(send, nullptr);
    // section() counts from zero, so this is the fourth word of the button's text: "a b c 12 e"
    // gives "12". Fewer than four words give an empty string, caught below. The count stays text,
    // in whatever digits the page shows, and is matched as such in the preview and the last
    // message.
    const QString count = send->text().section(u' ', 3, 3);
    EXPECT_FALSE(count.isEmpty()) << send->text().toStdString();

    click(BulkInvitePage::kSendKey);
    QWidget* preview = inModal(BulkInvitePage::kPreviewKey);
    ASSERT_NE(preview, nullptr);
    QStringList lines;
    for (QLabel* label : preview->findChildren<QLabel*>())
        lines << label->text();
    // contains() compares whole label texts, so the preview must name the same count as the
    // button, with nothing added.
    EXPECT_TRUE(lines.contains(QStringLiteral("پیام به ") + count +
                               QStringLiteral(" نفر فرستاده می‌شود.")))
        << lines.join(u'|').toStdString();
    click(BulkInvitePage::kConfirmKey);
    awaitLocation(routes::kParties);
    QWidget* page = router().currentPage();
    // The bar is looked up afresh at each try through the host of the page now shown. Host and bar
    // may both be missing at first, which just means another try.
    ASSERT_TRUE(testing::driveUntil([&] {
        SnackBarHost* host = SnackBarHost::of(page);
        QWidget* bar = host ? host->current() : nullptr;
        if (!bar)
            return false;
        for (QLabel* label : bar->findChildren<QLabel*>())
            if (label->text() == count + QStringLiteral(" پیام در صف ارسال قرار گرفت."))
                return true;
        return false;
    }));
}

} // namespace
} // namespace orvane
