// An invoice's page from the program's root against the stand-in server, signed in as the
// supermarket's owner: opened from its row of the sales list, a draft sale issued on account
// after its summary, a draft purchase issued paid in full or in part on the terms asked for, a
// sale settled from its payments card, a file attached to a purchase from its page, a queued sale
// sent to the tax system from its page, an issued sale cancelled and another erased by its number
// typed in Persian digits, and a return started from a sale, which opens the return form on that
// sale, at its top with the focus on its first line.

#include "features/invoicing/invoice_actions.h"
#include "features/invoicing/invoice_detail_page.h"
#include "features/invoicing/invoice_form_line_rows.h"
#include "features/invoicing/invoice_form_page.h"
#include "features/invoicing/invoice_list_page.h"
#include "features/invoicing/invoice_payments_card.h"
#include "features/invoicing/issue_terms_dialog.h"
#include "features/invoicing/record_payment_dialog.h"
#include "features/mudian/mudian_status_card.h"
#include "features/mudian/mudian_status_chip.h"
#include "features/purchases/invoice_attachments_card.h"
#include "formatting/latin_digits.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_detail_controller.h"
#include "invoicing/invoice_form_state.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "support/program_fixture.h"
#include "widgets/paged_list_view.h"

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using Page = InvoiceDetailPage;

// Acts on an invoice through its page's buttons, menu and dialogs, then compares two views of the
// result: the page's own state and a fresh read from the server. Most tests seed their invoice
// through the repository with add or addSale, open it by its route with openDetail, click, and
// poll with driveUntil until the page has reloaded. The waits ask for the new status together with
// the end of loading, since a click returns before the requests it starts have been answered.
const QString kDetailMarket = QString::fromUtf8(standin::kDemoMarket);

// The files the file dialog's stand-in hands over, in turn.
using PickedFiles = std::deque<AttachmentPickedFile>;

// Which source was asked for is ignored here; files are given in queue order, and an empty queue
// answers as a dialog closed without a choice.
std::vector<Override> pickerFrom(std::shared_ptr<PickedFiles> files)
{
    return {invoiceAttachmentPickerProvider.overrideWithValue(InvoiceAttachmentPicker(
        [files](QWidget*, AttachmentSource) -> QCoro::Task<std::optional<AttachmentPickedFile>> {
            if (files->empty())
                co_return std::nullopt;
            // The copy is needed because pop_front destroys the element that front() refers to.
            AttachmentPickedFile next = files->front();
            files->pop_front();
            co_return next;
        }))};
}

class InvoiceDetailFlowTest : public testing::ProgramFixture
{
protected:
    InvoiceDetailFlowTest() : InvoiceDetailFlowTest(std::make_shared<PickedFiles>()) {}
    // The base is initialised before the member, so pickerFrom gets its own share of the queue
    // before std::move empties the parameter.
    explicit InvoiceDetailFlowTest(std::shared_ptr<PickedFiles> files)
        : ProgramFixture(pickerFrom(files)), picked(std::move(files))
    {
    }

    void SetUp() override
    {
        signInTo(kDetailMarket, QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }

    InvoiceRepository& invoices() { return *program().read(invoiceRepositoryProvider); }
    // Reads past the page, so it tells what was stored and not what is displayed. For an erased
    // invoice the call throws InvoicingException, which the erase test relies on.
    Invoice onServer(qint64 id) { return testing::syncAwait(invoices().getInvoice(id)); }

    // A sale of today for the party and first product of a demo sale: a draft, or issued on
    // account.
    Invoice addSale(bool issued) { return add(InvoiceType::sales, issued); }
    // Borrows party, product and unit price from the first listed invoice of the type that has
    // them, and creates a new one dated today with two units of that product. With a unit price of
    // 50,000 the line comes to 100,000 before what the server may add.
    Invoice add(InvoiceType type, bool issued)
    {
        InvoiceListQuery query;
        query.type = type;
        const InvoicePage sales = testing::syncAwait(invoices().listInvoices(query));
        // The order of the conditions matters: front() is reached only once the lines are known
        // not to be empty.
        const auto model = std::find_if(sales.data.begin(), sales.data.end(), [](const Invoice& i) {
            return i.party && !i.lines.empty() && i.lines.front().productId;
        });
        // ASSERT macros return void and cannot be used in a function that returns an Invoice, so
        // the failure is recorded here and the empty result below keeps end() from being
        // dereferenced.
        EXPECT_NE(model, sales.data.end());
        if (model == sales.data.end())
            return {};
        InvoiceLineInput line;
        line.productId = *model->lines.front().productId;
        line.quantity = 2;
        line.unitPrice = model->lines.front().unitPrice;
        InvoiceCreateOptions options;
        options.type = type;
        Invoice made = testing::syncAwait(
            invoices().createInvoice(model->party->id, QDate::currentDate(), std::nullopt, {line},
                                     InvoiceExtras{}, std::nullopt, options));
        // The answer of the issue call replaces the draft, so the caller sees the status and
        // number given at issue.
        return issued ? testing::syncAwait(invoices().issueInvoice(made.id)) : made;
    }

    // Polls the router until its current page is an invoice page that has finished loading and
    // holds an invoice. On a timeout it returns what the last look found, which is null when
    // another kind of page stands there, so callers check the pointer first.
    Page* detail()
    {
        Page* page = nullptr;
        driveUntil(
            [&] {
                page = qobject_cast<Page*>(router().currentPage());
                return page && !page->state().loading && page->state().invoice;
            },
            10000);
        processEvents(3);
        return page;
    }
    // Goes straight to the route, without the list; only the first test takes the way through a
    // row.
    Page* openDetail(qint64 id)
    {
        router().go(QStringLiteral("/invoices/%1").arg(id));
        return detail();
    }
    // Opens the page's menu and triggers the entry with this value. A failed assertion here leaves
    // only this helper, so each caller goes on to check that the expected dialog opened.
    void choose(const QString& value)
    {
        click(Page::kMenuKey);
        QAction* chosen = nullptr;
        ASSERT_TRUE(driveUntil([&] {
            // A popup menu is a window of its own, so it is looked for among the top-level
            // widgets.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                    for (QAction* action : menu->actions())
                        if (action->objectName() == Page::menuItemKey(value))
                            chosen = action;
            return chosen != nullptr;
        }));
        // Closed before the trigger, because an open popup takes the mouse input that the dialog
        // opened by the action needs.
        if (auto* menu = qobject_cast<QMenu*>(chosen->parent()))
            menu->close();
        chosen->trigger();
        processEvents();
    }
    // Not waited for: the page's part as it stands now.
    template<typename W = QWidget> W* onPage(Page* page, const QString& key)
    {
        // Gives null both for a widget that does not exist and for one that is hidden, so a
        // comparison with null covers either way of removing a part.
        auto* widget = page->findChild<W*>(key);
        return widget && widget->isVisible() ? widget : nullptr;
    }

    std::shared_ptr<PickedFiles> picked;
};

TEST_F(InvoiceDetailFlowTest, ADraftOpenedFromItsRowIsIssuedOnAccountAfterItsSummary)
{
    const Invoice draft = addSale(false);
    router().go(QStringLiteral("/invoices"));
    auto* rows = visible<PagedListView>(InvoiceListView::kKeys.list);
    ASSERT_NE(rows, nullptr);
    QModelIndex row;
    // The index stays invalid until the list has loaded the draft's row.
    ASSERT_TRUE(driveUntil(
        [&] {
            return (row = rows->indexOfKey(QStringLiteral("invoice-row-%1").arg(draft.id)))
                .isValid();
        },
        10000));
    // Scrolled to first, since visualRect of a row out of sight lies outside the viewport. The
    // click goes to the viewport at the row's centre, as a row is not a widget of its own.
    rows->scrollTo(row);
    processEvents();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(row).center());
    awaitLocation(QStringLiteral("/invoices/%1").arg(draft.id));
    Page* page = detail();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->state().invoice->id, draft.id);

    click(Page::kIssueKey);
    ASSERT_NE(inModal(Page::kIssueDialogKey), nullptr);
    click(Page::kIssueConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return page->state().invoice->status != InvoiceStatus::draft; }));
    const Invoice issued = onServer(draft.id);
    EXPECT_NE(issued.status, InvoiceStatus::draft);
    EXPECT_TRUE(issued.number.has_value());
    // On account: nothing was paid.
    EXPECT_TRUE(issued.payments.empty());
    EXPECT_EQ(issued.outstandingTotal, issued.total);
    processEvents(3);
    // isVisibleTo(page) asks about the button's own hiding up to the page, whatever the state of
    // the window around it. The button is expected to exist still, only hidden.
    EXPECT_EQ(page->findChild<QWidget*>(Page::kIssueKey)->isVisibleTo(page), false);
}

TEST_F(InvoiceDetailFlowTest, APurchaseIsIssuedPaidInFullFromTheCashBoxTheTermsName)
{
    const Invoice draft = add(InvoiceType::purchase, false);
    Page* page = openDetail(draft.id);
    ASSERT_NE(page, nullptr);
    click(Page::kIssueKey);
    ASSERT_NE(inModal(IssueTermsDialog::kDialogKey), nullptr);
    click(IssueTermsDialog::kFullKey);
    click(IssueTermsDialog::kConfirmKey);
    // Three things have to hold at once: the action has ended, the status has left draft and the
    // reload is over. Any one alone could be true while the page is still between two states.
    ASSERT_TRUE(driveUntil(
        [&] {
            return !page->acting() && page->state().invoice->status != InvoiceStatus::draft &&
                   !page->state().loading;
        },
        10000));
    const Invoice issued = onServer(draft.id);
    EXPECT_EQ(issued.status, InvoiceStatus::paid);
    EXPECT_EQ(issued.outstandingTotal, 0);
    EXPECT_EQ(page->state().invoice->status, InvoiceStatus::paid);
}

TEST_F(InvoiceDetailFlowTest, APurchaseIsIssuedPaidInPartAndTheRestStaysOwed)
{
    const Invoice draft = add(InvoiceType::purchase, false);
    // Keeps the part payment below the whole: from a total of 100,000 a payment of 30,000 leaves
    // 70,000 owed, while a total of 30,000 would be paid in full and end in another status.
    ASSERT_GT(draft.total, 40'000);
    Page* page = openDetail(draft.id);
    ASSERT_NE(page, nullptr);
    click(Page::kIssueKey);
    ASSERT_NE(inModal(IssueTermsDialog::kDialogKey), nullptr);
    click(IssueTermsDialog::kPartialKey);
    auto* amount = inModal<QLineEdit>(IssueTermsDialog::kAmountKey);
    ASSERT_NE(amount, nullptr);
    amount->setFocus();
    // Typed in Persian digits, in the rials the market shows.
    testing::typeText(amount, toPersianDigits(QStringLiteral("30000")));
    processEvents();
    click(IssueTermsDialog::kConfirmKey);
    ASSERT_TRUE(driveUntil(
        [&] {
            return !modalOpen() && !page->acting() && !page->state().loading &&
                   page->state().invoice->status != InvoiceStatus::draft;
        },
        10000));
    const Invoice issued = onServer(draft.id);
    EXPECT_EQ(issued.status, InvoiceStatus::partiallyPaid);
    ASSERT_EQ(issued.payments.size(), 1u);
    EXPECT_EQ(issued.payments.front().amount, 30'000);
    // Measured against the draft's total, so this also requires that issuing leaves the total
    // unchanged.
    EXPECT_EQ(issued.outstandingTotal, draft.total - 30'000);
    // The page shows what the server now holds.
    EXPECT_EQ(page->state().invoice->status, InvoiceStatus::partiallyPaid);
    EXPECT_EQ(page->state().invoice->outstandingTotal, draft.total - 30'000);
}

TEST_F(InvoiceDetailFlowTest, AFileAttachedFromAPurchasesPageIsKeptAndShown)
{
    const Invoice purchase = add(InvoiceType::purchase, true);
    ASSERT_TRUE(purchase.attachments.empty());
    // Queued before the clicks, or the picker would answer that no file was chosen.
    picked->push_back({QByteArray("%PDF-1.4\nthe supplier's paper invoice\n%%EOF"),
                       QStringLiteral("فاکتور کاغذی.pdf")});
    Page* page = openDetail(purchase.id);
    ASSERT_NE(page, nullptr);
    click(InvoiceAttachmentsCard::kOpenKey);
    click(InvoiceAttachmentsCard::kAddKey);
    click(InvoiceAttachmentsCard::sourceKey(AttachmentSource::file));
    qint64 attachedId = 0;
    ASSERT_TRUE(driveUntil(
        [&] {
            // Loading is checked first and the id is copied inside the look, because the reload
            // replaces the state it is read from.
            if (page->state().loading || !page->state().invoice ||
                page->state().invoice->attachments.empty())
                return false;
            attachedId = page->state().invoice->attachments.front().id;
            return true;
        },
        10000));
    const Invoice onServerNow = onServer(purchase.id);
    ASSERT_EQ(onServerNow.attachments.size(), 1u);
    EXPECT_EQ(onServerNow.attachments.front().id, attachedId);
    EXPECT_EQ(onServerNow.attachments.front().name, QStringLiteral("فاکتور کاغذی.pdf"));
    EXPECT_NE(visible(InvoiceAttachmentsCard::thumbKey(attachedId)), nullptr);
}

TEST_F(InvoiceDetailFlowTest, AQueuedSaleSentFromItsPageShowsItSent)
{
    InvoiceListQuery query;
    query.type = InvoiceType::sales;
    qint64 queuedId = 0;
    // Without a break the last queued sale in the answer is taken; zero remains when there is
    // none, which the assertion below reports.
    for (const Invoice& listed : testing::syncAwait(invoices().listInvoices(query)).data)
        if (listed.mudian && listed.mudian->status == QLatin1String(kMudianStatusPending))
            queuedId = listed.id;
    ASSERT_NE(queuedId, 0) << "the market has a queued sale";
    Page* page = openDetail(queuedId);
    ASSERT_NE(page, nullptr);
    auto* chip = onPage<MudianStatusChip>(page, MudianStatusCard::kStatusChipKey);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->status(), QStringLiteral("pending"));

    click(MudianStatusCard::kSendKey);
    ASSERT_TRUE(driveUntil(
        [&] {
            // Looked up anew on each turn, since the reload may rebuild the card and leave the
            // earlier pointer dangling. The wait ends only with a chip found, so it can be used
            // right after.
            chip = onPage<MudianStatusChip>(page, MudianStatusCard::kStatusChipKey);
            return !page->state().loading && chip && chip->status() == QStringLiteral("sent");
        },
        10000));
    EXPECT_EQ(chip->label(), QStringLiteral("ارسال شده"));
    EXPECT_EQ(onServer(queuedId).mudian->status, QStringLiteral("sent"));
    processEvents(3);
    EXPECT_EQ(onPage(page, MudianStatusCard::kSendKey), nullptr) << "a sent invoice waits";
}

TEST_F(InvoiceDetailFlowTest, AReceiptOfTheWholeOutstandingReloadsThePageAsPaid)
{
    const Invoice sale = addSale(true);
    // A missing outstanding total counts as zero and stops the test, as there would be nothing to
    // pay.
    ASSERT_GT(sale.outstandingTotal.value_or(0), 0);
    Page* page = openDetail(sale.id);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(visible(InvoicePaymentsCard::kCardKey), nullptr);
    click(InvoicePaymentsCard::kRecordKey);
    // The amount starts at what is owed.
    ASSERT_NE(inModal<QLineEdit>(RecordPaymentDialog::kAmountKey), nullptr);
    // Submitted with the amount untouched, so the prefilled sum is what gets paid; the zero
    // outstanding below shows that it was the whole debt.
    click(RecordPaymentDialog::kSubmitKey);
    ASSERT_TRUE(driveUntil(
        [&] {
            return !modalOpen() && !page->state().loading &&
                   page->state().invoice->status == InvoiceStatus::paid;
        },
        10000));
    EXPECT_EQ(onServer(sale.id).outstandingTotal, 0);
    EXPECT_EQ(page->state().invoice->outstandingTotal, 0);
}

TEST_F(InvoiceDetailFlowTest, AnIssuedSaleIsCancelledAndStaysOpenWithItsBanner)
{
    const Invoice sale = addSale(true);
    Page* page = openDetail(sale.id);
    ASSERT_NE(page, nullptr);
    choose(QStringLiteral("cancel"));
    ASSERT_NE(inModal(CancelInvoiceDialog::kKey), nullptr);
    click(CancelInvoiceDialog::kConfirmKey);
    ASSERT_NE(visible(Page::kCancelledBannerKey), nullptr);
    EXPECT_EQ(onServer(sale.id).status, InvoiceStatus::cancelled);
    // The same pointer as before: cancelling neither leaves the page nor builds it again, in
    // contrast to erasing.
    EXPECT_EQ(router().currentPage(), page);
}

TEST_F(InvoiceDetailFlowTest, AnInvoiceErasedByItsNumberInPersianDigitsLeavesItsPage)
{
    const Invoice sale = addSale(true);
    // The erase dialog asks for the number, so the sale has to be an issued one that carries it.
    ASSERT_TRUE(sale.number.has_value());
    ASSERT_NE(openDetail(sale.id), nullptr);
    choose(QStringLiteral("erase"));
    ASSERT_NE(inModal(EraseInvoiceDialog::kKey), nullptr);
    auto* field = inModal<QLineEdit>(EraseInvoiceDialog::kNumberKey);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    testing::typeText(field, toPersianDigits(*sale.number));
    processEvents();
    click(EraseInvoiceDialog::kConfirmKey);
    awaitLocation(QStringLiteral("/invoices"));
    EXPECT_THROW(onServer(sale.id), InvoicingException);
}

TEST_F(InvoiceDetailFlowTest, AReturnStartedFromASaleOpensTheReturnFormOnThatSale)
{
    const Invoice sale = addSale(true);
    Page* page = openDetail(sale.id);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->state().invoice->canReturn);
    click(Page::kReturnKey);
    awaitLocation(QStringLiteral("/invoices/new?type=sales_return&original=%1").arg(sale.id));
    InvoiceFormPage* form = nullptr;
    ASSERT_TRUE(driveUntil(
        [&] {
            form = qobject_cast<InvoiceFormPage*>(router().currentPage());
            // The form has its original only after hydration, so both are awaited before type and
            // original are compared.
            return form && !form->isHydrating() && form->draft().original.has_value();
        },
        10000));
    EXPECT_EQ(form->type(), InvoiceType::salesReturn);
    EXPECT_EQ(form->draft().original->id, sale.id);
}

TEST_F(InvoiceDetailFlowTest, TheReturnFormOpensAtItsTopWithTheFocusOnItsFirstField)
{
    // A fixed window size makes the scroll position below repeatable, and the window is activated
    // because QApplication::focusWidget() gives null while no window of the program is active.
    m_root->resize(1280, 720);
    m_root->activateWindow();
    const Invoice sale = addSale(true);
    ASSERT_NE(openDetail(sale.id), nullptr);
    click(Page::kReturnKey);
    InvoiceFormPage* form = nullptr;
    ASSERT_TRUE(driveUntil(
        [&] {
            form = qobject_cast<InvoiceFormPage*>(router().currentPage());
            return form && !form->isHydrating() && form->draft().original.has_value();
        },
        10000));
    processEvents(10);
    auto* scroll = form->findChild<QScrollArea*>(InvoiceFormPage::kListKey);
    ASSERT_NE(scroll, nullptr);
    // Scrolled no further than shows the focused quantity whole above the pinned totals.
    const QWidget* party = form->findChild<QWidget*>(InvoiceFormPage::kSelectedPartyKey);
    ASSERT_NE(party, nullptr);
    // Measured from the viewport's top edge: 0 or more means the party's upper edge is in view,
    // while -40 would mean the form had scrolled 40 pixels past it.
    EXPECT_GE(party->mapTo(scroll->viewport(), QPoint(0, 0)).y(), 0)
        << "the party at the top is in view";
    // The lines are the form's first fields: the product tools are gone with the original.
    const QWidget* focus = QApplication::focusWidget();
    // With nothing focused the comparison is made with an empty string, so the test fails with a
    // readable message instead of dereferencing null.
    EXPECT_EQ(focus ? focus->objectName() : QString(),
              InvoiceLineRow::partKey(0, "quantity-field"));
}

} // namespace
} // namespace orvane
