// The questions the pages ask before something happens, opened with the mouse from the program's
// root as a user opens them: each comes up with its focus ring on its default button, and Enter
// presses that button. Signing out ends the session, so Enter keeps it («انصراف»); saving changes
// to an issued invoice and sending the debt reminder can be undone or repeated, so Enter does them.

#include "features/invoicing/invoice_save_bar.h"
#include "features/parties/party_debt_reminder_button.h"
#include "features/parties/party_detail_page.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/ui/snack_bar_host.h"
#include "support/program_fixture.h"
#include "widgets/account_menu_button.h"
#include "widgets/focus_ring.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

class QuestionsFlowTest : public testing::ProgramFixture
{
protected:
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }

    InvoiceRepository& invoices() { return *program().read(invoiceRepositoryProvider); }

    // A sale to `party` of a product a demo sale sold, issued on account: due `dueDaysAgo` days
    // ago when given.
    Invoice issuedSale(std::optional<qint64> party = std::nullopt,
                       std::optional<int> dueDaysAgo = std::nullopt)
    {
        InvoiceListQuery query;
        query.type = InvoiceType::sales;
        const InvoicePage sales = testing::syncAwait(invoices().listInvoices(query));
        const auto model = std::find_if(sales.data.begin(), sales.data.end(), [](const Invoice& i) {
            return i.party && !i.lines.empty() && i.lines.front().productId;
        });
        EXPECT_NE(model, sales.data.end());
        if (model == sales.data.end())
            return {};
        InvoiceLineInput line;
        line.productId = *model->lines.front().productId;
        line.quantity = 2;
        line.unitPrice = model->lines.front().unitPrice;
        QDate date = QDate::currentDate();
        std::optional<QDate> due;
        if (dueDaysAgo) {
            date = date.addDays(-*dueDaysAgo - 10);
            due = QDate::currentDate().addDays(-*dueDaysAgo);
        }
        const Invoice made = testing::syncAwait(
            invoices().createInvoice(party.value_or(model->party->id), date, due, {line},
                                     InvoiceExtras{}, std::nullopt, InvoiceCreateOptions{}));
        return testing::syncAwait(invoices().issueInvoice(made.id));
    }
};

struct PageQuestion
{
    const char* name;
    // Goes to the page and clicks what asks.
    std::function<void()> ask;
    QString dialogKey;
    QString defaultKey;
    // Whether what Enter pressed has happened.
    std::function<bool()> answered;
};

TEST_F(QuestionsFlowTest, EachOpensWithTheRingOnItsDefaultButtonWhichEnterPresses)
{
    const Invoice revised = issuedSale();
    const std::vector<Party> found = testing::syncAwait(
        program().read(partyRepositoryProvider)->searchParties(QStringLiteral("حمید کریمی")));
    ASSERT_EQ(found.size(), 1u);
    const Party debtor = found.front();
    issuedSale(debtor.id, 40);
    m_standIn.server().setPortalInviteOutcome("sent", "bale");

    const std::vector<PageQuestion> cases = {
        {"signing out",
         [this] {
             router().go(QStringLiteral("/home"));
             awaitLocation(QStringLiteral("/home"));
             click(AccountMenuButton::kObjectName);
             auto* entry = visible(QStringLiteral("account-menu-sign-out"));
             ASSERT_NE(entry, nullptr);
             QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
         },
         AccountMenuButton::kDialogObjectName, AccountMenuButton::kCancelObjectName,
         [this] {
             // Still signed in, where the user was.
             return !modalOpen() && router().location() == QStringLiteral("/home");
         }},
        {"saving changes to an issued invoice",
         [this, &revised] {
             router().go(QStringLiteral("/invoices/%1/edit").arg(revised.id));
             click(InvoiceSaveBar::kSaveRevisionKey);
         },
         InvoiceSaveBar::kReviseDialogKey, InvoiceSaveBar::kReviseConfirmKey,
         [this] { return snackText() == InvoiceSaveBar::kRevised; }},
        {"sending the debt reminder",
         [this, &debtor] {
             router().go(QStringLiteral("/parties/%1").arg(debtor.id));
             click(PartyDetailPage::tabKey(PartyTab::insights));
             click(PartyDebtReminderButton::kButtonKey);
         },
         PartyDebtReminderButton::kDialogKey, PartyDebtReminderButton::kConfirmKey,
         [this] { return snackText() == QStringLiteral("یادآوری با بله فرستاده شد."); }},
    };
    for (const PageQuestion& c : cases) {
        SCOPED_TRACE(c.name);
        c.ask();
        ASSERT_NE(inModal(c.dialogKey), nullptr);
        QWidget* barrier = modal();
        ASSERT_TRUE(QTest::qWaitForWindowActive(barrier));
        processEvents(3);

        auto* expected = inModal<QPushButton>(c.defaultKey);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), expected);
        EXPECT_TRUE(expected->isDefault());
        for (QPushButton* other : barrier->findChildren<QPushButton*>())
            if (other != expected)
                EXPECT_FALSE(other->isDefault()) << other->text().toStdString();
        // Seen at once, though the pointer opened it.
        const FocusRing* ring = FocusRing::shown();
        ASSERT_NE(ring, nullptr) << "no focus ring at open";
        EXPECT_EQ(ring->target(), expected);
        EXPECT_TRUE(ring->isVisible());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // An answer told in a snack bar may stand behind the one before it.
        EXPECT_TRUE(awaitSnack([&] { return c.answered(); }, 10000));
        ASSERT_TRUE(driveUntil([] { return !modalOpen(); }));
    }
}

} // namespace
} // namespace orvane
