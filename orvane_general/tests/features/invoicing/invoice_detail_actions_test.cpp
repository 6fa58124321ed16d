// What the invoice page does: issue a sale after its summary, delete a draft, cancel, erase,
// edit and start a return, each sending its request once however often it is pressed, and
// every failure ending in a message.

#include "features/invoicing/invoice_actions.h"
#include "features/invoicing/invoice_detail_fixture.h"
#include "features/invoicing/issue_terms_dialog.h"
#include "formatting/latin_digits.h"
#include "widgets/error_state_view.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace orvane::testing {
namespace {

using Page = InvoiceDetailPage;

// Adds the page's menu to what the fixture can drive. Pressing through the menu covers the items
// offered, while calls straight to the page stand for a second press that comes too soon.
class InvoiceDetailActionsTest : public InvoiceDetailFixture
{
protected:
    // Opens the menu and chooses the item of `value`.
    void choose(const QString& value)
    {
        click(Page::kMenuKey);
        QMenu* menu = nullptr;
        // An open QMenu is a top-level window of its own, so it is looked for among those and not
        // under the page.
        ASSERT_TRUE(driveUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<QMenu*>(top); open && open->isVisible())
                    menu = open;
            return menu != nullptr;
        }));
        // The names are gathered just for the failure message, which then lists what the menu did
        // offer.
        QStringList values;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            values << action->objectName();
            if (action->objectName() == Page::menuItemKey(value))
                chosen = action;
        }
        ASSERT_NE(chosen, nullptr) << values.join(u',').toStdString();
        // Closed first, so the popup no longer holds the input when the action opens a dialog. The
        // trigger follows with no events processed between, so the action is still there even if
        // closing schedules the menu for deletion.
        menu->close();
        chosen->trigger();
        processEvents();
    }
    // Returns the texts in menu order, which the tests compare exactly, and chooses nothing.
    // Without an open menu the list is empty.
    QStringList menuItems()
    {
        QStringList texts;
        click(Page::kMenuKey);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* open = qobject_cast<QMenu*>(top); open && open->isVisible()) {
                for (QAction* action : open->actions())
                    texts << action->text();
                open->close();
            }
        processEvents();
        return texts;
    }
    // The fixture pushes the page over /invoices, so that location coming back means the page has
    // closed.
    bool popped()
    {
        return driveUntil([&] { return router().location() == "/invoices"; });
    }
};

TEST_F(InvoiceDetailActionsTest, ASalesDraftIsIssuedOnAccountAfterItsSummaryOnce)
{
    Json draft = detailInvoice("draft");
    draft["lines"] = Json::array({detailLine(1, "چای", "goods")});
    draft["discount_total"] = 100;
    draft["tax_total"] = 90;
    draft["show_tax"] = false;
    setInvoice(draft);
    openLoaded();
    // The draft carries none of the can_ flags, so deleting is all that its menu has.
    EXPECT_EQ(menuItems(), QStringList{QStringLiteral("حذف پیش‌نویس")});

    // Turned back, then dismissed: nothing is sent.
    click(Page::kIssueKey);
    ASSERT_TRUE(awaitModal(Page::kIssueDialogKey));
    QStringList summary;
    for (QLabel* label : inModal(Page::kIssueSummaryKey)->findChildren<QLabel*>())
        summary << label->text();
    EXPECT_TRUE(summary.contains(
        QStringLiteral("مالیات (روی فاکتور نمایش داده نمی‌شود)")));
    // The discount of 100 rials is shown in toman, ten rials each, and as a deduction: -10. The
    // two escapes are directional isolates, which keep the minus sign on its side of the number in
    // right-to-left text.
    EXPECT_TRUE(summary.contains(QStringLiteral("\u2066-10\u2069")));
    EXPECT_TRUE(summary.contains(QStringLiteral("\u20661\u2069"))); // one line
    clickInModal(Page::kIssueCancelKey);
    // A closed dialog is not enough: the page also has to have dropped its acting flag before the
    // next press can count.
    ASSERT_TRUE(driveUntil([&] { return !modal() && !page->acting(); }));
    click(Page::kIssueKey);
    ASSERT_TRUE(awaitModal(Page::kIssueDialogKey));
    QTest::keyClick(modal(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return !modal() && !page->acting(); }));
    EXPECT_TRUE(requestsTo("POST", invoicePath("/issue")).empty());

    // A double click opens one summary; one confirmation sends one request without a body.
    auto* issue = shown<QPushButton>(Page::kIssueKey);
    QTest::mouseClick(issue, Qt::LeftButton);
    // The second press calls the page directly, so its own guard is tested and not just a button
    // that is disabled or covered by the dialog.
    page->issue();
    ASSERT_TRUE(awaitModal(Page::kIssueDialogKey));
    EXPECT_EQ(modalsWith(Page::kIssueDialogKey), 1);
    clickInModal(Page::kIssueConfirmKey);
    // Pressed once more while the confirmed request may still be under way, the second moment at
    // which a double press could send twice.
    page->issue();
    ASSERT_TRUE(driveUntil([&] { return page->state().invoice->status == InvoiceStatus::issued; }));
    // Gives a stray second request the chance to show up before the requests are counted.
    processEvents();
    const auto sent = requestsTo("POST", invoicePath("/issue"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].body.empty());
    // An issued invoice has no issue button any more, and the page is free for other actions.
    EXPECT_EQ(shown(Page::kIssueKey), nullptr);
    EXPECT_FALSE(page->acting());
}

TEST_F(InvoiceDetailActionsTest, OtherTypesAreIssuedOnTheTermsTheyAreGiven)
{
    // The choice decides the body: credit sends none, full payment sends a flag with the account,
    // and a part payment sends the amount in rials, so 50 typed as toman becomes 500. The account
    // is the id of DetailCashBox, the one account the dialog is given.
    const struct
    {
        const char* type;
        QString choice;
        QString amount;
        Json body; // null: no body at all
    } cases[] = {
        {"purchase", IssueTermsDialog::kCreditKey, {}, Json()},
        {"purchase",
         IssueTermsDialog::kFullKey,
         {},
         Json{{"paid_in_cash", true}, {"treasury_account_id", DetailCashBox::kId}}},
        {"sales_return", IssueTermsDialog::kPartialKey,
         QStringLiteral("50"), // toman, of 1,000 rials
         Json{{"paid_amount", 500}, {"treasury_account_id", DetailCashBox::kId}}},
        {"purchase_return",
         IssueTermsDialog::kFullKey,
         {},
         Json{{"paid_in_cash", true}, {"treasury_account_id", DetailCashBox::kId}}},
    };
    // The request log runs on through all the cases, so each expects one more than the case before
    // and looks at the last entry.
    std::size_t sentBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.choice.toStdString());
        setInvoice(detailInvoice("draft", c.type));
        openLoaded();
        // Taken after the page has loaded, so that its first read is not counted with the one that
        // follows the issue.
        const std::size_t reads = requestsTo("GET", invoicePath()).size();
        click(Page::kIssueKey);
        page->issue();
        ASSERT_TRUE(awaitModal(IssueTermsDialog::kDialogKey));
        EXPECT_EQ(modalsWith(IssueTermsDialog::kDialogKey), 1);
        clickInModal(c.choice);
        if (!c.amount.isEmpty()) {
            auto* amount = inModal<QLineEdit>(IssueTermsDialog::kAmountKey);
            ASSERT_NE(amount, nullptr);
            amount->setFocus();
            typeText(amount, c.amount);
            processEvents();
        }
        clickInModal(IssueTermsDialog::kConfirmKey);
        // Both conditions are awaited, since the counts below are meant for a page that has
        // finished and not just one whose status has changed.
        ASSERT_TRUE(driveUntil([&] {
            return !page->acting() && page->state().invoice->status == InvoiceStatus::issued;
        }));
        const auto sent = requestsTo("POST", invoicePath("/issue"));
        ASSERT_EQ(sent.size(), sentBefore + 1);
        EXPECT_EQ(bodyOf(sent.back()), c.body);
        sentBefore = sent.size();
        // Read again afterwards, revisions and all.
        EXPECT_EQ(requestsTo("GET", invoicePath()).size(), reads + 1);
        // Goes back to the list, so that the next case pushes its page onto a stack without the
        // old one.
        router().pop();
        processEvents();
    }

    // Dismissed: nothing is sent and the page is ready for the next press.
    setInvoice(detailInvoice("draft", "purchase"));
    openLoaded();
    click(Page::kIssueKey);
    ASSERT_TRUE(awaitModal(IssueTermsDialog::kDialogKey));
    clickInModal(IssueTermsDialog::kCancelKey);
    ASSERT_TRUE(driveUntil([&] { return !modal() && !page->acting(); }));
    EXPECT_EQ(requestsTo("POST", invoicePath("/issue")).size(), sentBefore);
}

TEST_F(InvoiceDetailActionsTest, ARefusedIssueEndsInAMessageWithTheSettingsWayAndCanBeRetried)
{
    setInvoice(detailInvoice("draft"));
    openLoaded();
    // Scripted just before the press. The scripted answer is used in place of the usual one, so
    // the stored invoice stays a draft and can be issued later.
    answerOnce("POST", invoicePath("/issue"),
               {422, Json{{"message", Page::kDefaultAccountsText.toStdString()}}.dump()});
    click(Page::kIssueKey);
    ASSERT_TRUE(awaitModal(Page::kIssueDialogKey));
    clickInModal(Page::kIssueConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return snackText().contains(Page::kDefaultAccountsText); }));
    // snackText() joins the labels with the buttons, so this finds the caption of the action that
    // leads to the settings.
    EXPECT_TRUE(snackText().contains(QStringLiteral("تنظیمات فاکتور")));
    EXPECT_EQ(page->state().invoice->status, InvoiceStatus::draft);
    EXPECT_FALSE(page->acting());

    // A reset connection: the fallback text, never a button left waiting.
    answerOnce("POST", invoicePath("/issue"), {500, "not json"});
    click(Page::kIssueKey);
    ASSERT_TRUE(awaitModal(Page::kIssueDialogKey));
    clickInModal(Page::kIssueConfirmKey);
    // An answer that cannot be parsed must still release the page, so the flag is awaited before
    // the message.
    ASSERT_TRUE(driveUntil([&] { return !page->acting(); }));
    ASSERT_TRUE(driveUntil([&] { return !snackText().isEmpty(); }));
    // The log counts what was sent, not what succeeded, so both failed attempts are in it.
    EXPECT_EQ(requestsTo("POST", invoicePath("/issue")).size(), 2u);
}

TEST_F(InvoiceDetailActionsTest, MessagesThatAskForASettingLeadToIt)
{
    // Needed before the loop, which pushes pages by itself, because this creates the window and
    // its snack bar host.
    openLoaded();
    // The message text decides the way: the payable and purchase goods accounts lead to the
    // purchase tab, the stock account to the stock tab, and the default accounts text to the page
    // without a tab. A message about something else gets no button, which the empty action stands
    // for.
    const struct
    {
        QString message;
        QString action;
        QString target;
    } cases[] = {
        {Page::kDefaultAccountsText, QStringLiteral("تنظیمات فاکتور"),
         QStringLiteral("/settings/invoicing")},
        {QStringLiteral("حساب پرداختنی را در تنظیمات مشخص کنید."), QStringLiteral("تنظیمات"),
         QStringLiteral("/settings/invoicing?tab=purchase")},
        {QStringLiteral("حساب کالای خرید را در تنظیمات مشخص کنید."), QStringLiteral("تنظیمات"),
         QStringLiteral("/settings/invoicing?tab=purchase")},
        {QStringLiteral("حساب موجودی کالا را در تنظیمات مشخص کنید."), QStringLiteral("تنظیمات"),
         QStringLiteral("/settings/invoicing?tab=stock")},
        {QStringLiteral("فاکتور پیدا نشد."), QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The case before may have ended on the settings page with nothing under it, so the stack
        // is set back to the list before a new page is pushed.
        router().go(QStringLiteral("/invoices"));
        runDetached(router().push(QStringLiteral("/invoices/%1").arg(kDetailId)));
        processEvents();
        // The pointer of the fixture still belongs to the earlier page, and settled() looks at it,
        // so it has to be set to the new one first.
        page = qobject_cast<Page*>(router().currentPage());
        ASSERT_TRUE(settled());
        page->showError(c.message);
        processEvents();
        QWidget* bar = snackBars->current();
        ASSERT_NE(bar, nullptr);
        auto* action = bar->findChild<QAbstractButton*>(QStringLiteral("snack-bar-action"));
        if (c.action.isEmpty()) {
            EXPECT_EQ(action, nullptr);
            snackBars->hideCurrent();
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), c.action);
        QTest::mouseClick(action, Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] { return router().location() == c.target; }))
            << router().location().toStdString();
        // Gone to, not pushed over the page.
        EXPECT_EQ(router().stack(), QStringList{c.target});
    }
}

TEST_F(InvoiceDetailActionsTest, ADeletedDraftClosesThePageAfterItsMessage)
{
    setInvoice(detailInvoice("draft"));
    openLoaded();
    // Refused first: the page stays, with the server's message.
    answerOnce("DELETE", invoicePath(),
               {422, R"({"message":"این پیش‌نویس حذف نمی‌شود."})"});
    choose(QStringLiteral("delete"));
    // A second press right after the menu item: one dialog has to come of both.
    page->deleteDraft();
    ASSERT_TRUE(awaitModal(QStringLiteral("invoice-delete-dialog")));
    EXPECT_EQ(modalsWith(QStringLiteral("invoice-delete-dialog")), 1);
    clickInModal(QStringLiteral("invoice-delete-confirm"));
    ASSERT_TRUE(driveUntil([&] { return snackText().contains("حذف نمی‌شود"); }));
    // Compares the page object itself, so a page closed and opened again would not pass.
    EXPECT_EQ(router().currentPage(), page.data());
    EXPECT_EQ(requestsTo("DELETE", invoicePath()).size(), 1u);
    snackBars->hideCurrent();

    choose(QStringLiteral("delete"));
    ASSERT_TRUE(awaitModal(QStringLiteral("invoice-delete-dialog")));
    clickInModal(QStringLiteral("invoice-delete-confirm"));
    // The scripted refusal was used up by the first attempt, so this delete gets the usual 204 and
    // the page closes.
    ASSERT_TRUE(popped());
    EXPECT_EQ(requestsTo("DELETE", invoicePath()).size(), 2u);
    // The message belongs to the host in the window and not to the page, so it can still be read
    // when the page has gone.
    EXPECT_TRUE(driveUntil([&] { return snackText().contains(Page::kDraftDeletedText); }));
}

TEST_F(InvoiceDetailActionsTest, ACancelledInvoiceReloadsWithItsBanner)
{
    Json invoice = detailInvoice();
    invoice["can_cancel"] = true;
    invoice["can_erase"] = true;
    invoice["can_edit"] = true;
    setInvoice(invoice);
    openLoaded();
    // can_edit adds nothing here, since editing has a button on the page and not a menu item.
    EXPECT_EQ(menuItems(),
              (QStringList{QStringLiteral("ابطال فاکتور"), QStringLiteral("حذف کامل")}));
    const std::size_t reads = requestsTo("GET", invoicePath()).size();
    choose(QStringLiteral("cancel"));
    page->cancel();
    ASSERT_TRUE(awaitModal(CancelInvoiceDialog::kKey));
    EXPECT_EQ(modalsWith(CancelInvoiceDialog::kKey), 1);
    clickInModal(CancelInvoiceDialog::kConfirmKey);
    // The banner is awaited first, as the counts below are meant for the time after the cancel and
    // the read that follows it.
    ASSERT_TRUE(driveUntil([&] { return shown(Page::kCancelledBannerKey) != nullptr; }));
    EXPECT_EQ(requestsTo("POST", invoicePath("/cancel")).size(), 1u);
    EXPECT_EQ(requestsTo("GET", invoicePath()).size(), reads + 1);
    // The server has turned can_edit off by now, yet the locked note stays away and the banner
    // stands alone.
    EXPECT_EQ(shown(Page::kLockedNoteKey), nullptr);
    EXPECT_EQ(router().currentPage(), page.data());
}

TEST_F(InvoiceDetailActionsTest, AFailedReadAfterACancelShowsTheErrorView)
{
    Json invoice = detailInvoice();
    invoice["can_cancel"] = true;
    setInvoice(invoice);
    openLoaded();
    // Scripted after the page has loaded, so it meets the read that follows the cancel and not the
    // first one. The cancel itself gets its usual answer and succeeds.
    answerOnce("GET", invoicePath(), {500, R"({"message":"خواندن نشد."})"});
    choose(QStringLiteral("cancel"));
    ASSERT_TRUE(awaitModal(CancelInvoiceDialog::kKey));
    clickInModal(CancelInvoiceDialog::kConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return shown(Page::kErrorKey) != nullptr; }));
    EXPECT_EQ(shown<ErrorStateView>(Page::kErrorKey)->message(), QStringLiteral("خواندن نشد."));
}

TEST_F(InvoiceDetailActionsTest, AnInvoiceErasedWithItsNumberInPersianDigitsClosesThePage)
{
    Json invoice = detailInvoice();
    invoice["can_erase"] = true;
    setInvoice(invoice);
    openLoaded();
    choose(QStringLiteral("erase"));
    ASSERT_TRUE(awaitModal(EraseInvoiceDialog::kKey));
    auto* number = inModal<QLineEdit>(EraseInvoiceDialog::kNumberKey);
    ASSERT_NE(number, nullptr);
    number->setFocus();
    // detailInvoice() numbers an issued invoice 1024. The digits are typed in Persian, and the
    // body sent has to carry the Latin ones.
    typeText(number, toPersianDigits(QStringLiteral("1024")));
    processEvents();
    clickInModal(EraseInvoiceDialog::kConfirmKey);
    ASSERT_TRUE(popped());
    const auto sent = requestsTo("POST", invoicePath("/erase"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bodyOf(sent[0])["confirm_number"], "1024");
}

TEST_F(InvoiceDetailActionsTest, ComingBackFromTheEditOrReturnFormReadsTheInvoiceAgain)
{
    // A purchase is used because its type has to show in the links: the edit link carries
    // purchase, and the return form gets purchase_return with the id of this invoice as its
    // original.
    Json invoice = detailInvoice("issued", "purchase");
    invoice["can_edit"] = true;
    invoice["can_return"] = true;
    setInvoice(invoice);
    openLoaded();
    const struct
    {
        QString key;
        QString location;
    } cases[] = {
        {Page::kEditKey, QStringLiteral("/invoices/7/edit?type=purchase")},
        {Page::kReturnKey, QStringLiteral("/invoices/new?type=purchase_return&original=7")},
    };
    for (const auto& c : cases) {
        const std::size_t reads = requestsTo("GET", invoicePath()).size();
        auto* button = shown<QAbstractButton>(c.key);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // The second click must not push a second form. The stack size of 3 below proves it: the
        // list, the invoice and one form.
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] { return router().location() == c.location; }))
            << router().location().toStdString();
        EXPECT_EQ(router().stack().size(), 3);
        router().pop();
        // Popping the form starts the read without waiting for it, so the count is awaited before
        // the page is asked to settle.
        ASSERT_TRUE(
            driveUntil([&] { return requestsTo("GET", invoicePath()).size() == reads + 1; }));
        ASSERT_TRUE(settled());
        EXPECT_TRUE(shown(c.key) != nullptr);
    }
    // A double click on print pushes one page, which carries the type as the edit link does.
    auto* pdf = shown<QAbstractButton>(Page::kPdfKey);
    ASSERT_NE(pdf, nullptr);
    QTest::mouseClick(pdf, Qt::LeftButton);
    QTest::mouseClick(pdf, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] {
        return router().location() == QStringLiteral("/invoices/7/print?type=purchase");
    })) << router().location().toStdString();
    // A second print page would be pushed by now, so the stack is measured after this.
    processEvents();
    EXPECT_EQ(router().stack().size(), 3);
}

} // namespace
} // namespace orvane::testing
