// The payment terms, the settlement panel and the save bar of the invoice form, each on its own
// over a form controller, against the stand-in server (the market's owner: a cash box and a
// bank account).

#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"
#include "features/invoicing/invoice_save_bar.h"
#include "features/invoicing/invoice_settlement_panel.h"
#include "features/invoicing/invoice_settlement_terms.h"
#include "formatting/formatting_providers.h"
#include "invoicing/invoice_form_controller.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/router/pop_guard.h"
#include "platform/ui/detached.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/treasury_account_picker.h"

#include "features/invoicing/invoicing_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace orvane::testing {
namespace {

// Drives the settlement widgets by clicks and keystrokes and checks that the form controller, the
// fields and the server's invoices agree. SetUp() borrows a party and a product from an existing
// sales invoice and waits for the treasury accounts. filledForm() opens a new form with them; the
// terms and save bars work on that same form, being made for the same kind of invoice with an
// empty id. Clicks and typing change the form's state, which the tests read back through the
// returned reference. Subscriptions kept in the fixture hold the forms open, and driveUntil() runs
// the event loop wherever an answer or a queued write is awaited.
class InvoiceSettlementTest : public InvoicingFixture
{
protected:
    void SetUp() override
    {
        // The invoice must have both a party and a product on its first line, because both are
        // dereferenced below; the asserted optional guards that. A fatal failure in SetUp() makes
        // the test body be skipped.
        const std::optional<Invoice> model = firstWhere(InvoiceType::sales, [](const Invoice& i) {
            return i.party && !i.lines.empty() && i.lines.front().productId;
        });
        ASSERT_TRUE(model.has_value());
        party = syncAwait(program->read(partyRepositoryProvider)->getParty(model->party->id));
        productId = *model->lines.front().productId;
        // The accounts the pickers offer, loaded before the widgets look.
        accountsHeld = program->listen(treasuryAccountListControllerProvider, [](auto&&...) {});
        // Two accounts are the least the tests need: the cash test expects the picker to be
        // offered because there is a choice.
        ASSERT_TRUE(driveUntil([&] {
            return program->read(treasuryAccountListControllerProvider).accounts.size() >= 2;
        }));
    }

    template<typename C>
    C& openForm(const Family<std::optional<qint64>, NotifierProvider<C>>& family)
    {
        // The subscription is taken before the notifier is read and kept in forms, so the
        // controller stays in use for as long as the test holds the returned reference. The empty
        // id asks for a new invoice's form.
        forms.push_back(program->listen(family(std::nullopt), [](auto&&...) {}));
        return program->read(family(std::nullopt).notifier());
    }

    // A form with the party and one line of the demo's product.
    InvoiceFormController& filledForm(InvoiceType type)
    {
        InvoiceFormController* form = nullptr;
        // Purchases have a controller family of their own; every other type falls to the general
        // invoice form.
        switch (type) {
        case InvoiceType::purchase:
            form = &openForm(purchaseFormControllerProvider);
            break;
        default:
            form = &openForm(invoiceFormControllerProvider);
        }
        Product product =
            syncAwait(program->read(productRepositoryProvider)->getProduct(productId));
        form->setParty(party);
        // The line comes to 2 × 500,000 = 1,000,000 rials. Tests still take the sum from totals()
        // instead of repeating it, so they hold whatever else the total includes.
        form->addLine(product, {.quantity = 2, .unitPrice = 500'000});
        return *form;
    }

    InvoiceSettlementTerms* termsFor(InvoiceType type)
    {
        // The empty id matches the one filledForm() opens, which is why a click on these terms
        // shows up in that form's state. The window owns the terms.
        auto* terms = new InvoiceSettlementTerms(*program, type, std::nullopt, window.get());
        window->layout()->addWidget(terms);
        window->show();
        processEvents();
        return terms;
    }

    qint64 cashBoxId()
    {
        for (const TreasuryAccount& account :
             program->read(treasuryAccountListControllerProvider).accounts)
            if (account.type == TreasuryAccountType::cash)
                return account.id;
        // ADD_FAILURE() marks the test failed but does not return, so a value is still needed; 0
        // then fails the caller's comparison as well.
        ADD_FAILURE() << "no cash box";
        return 0;
    }

    static void typeInto(QLineEdit* field, const QString& text)
    {
        // ASSERT_NE returns from the function it stands in, so this helper has to be void, and a
        // missing field ends only the helper, not the test calling it.
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // The old text is removed by a key press rather than by setText(), so the field sees an
        // edit by the user. With an empty text nothing is typed afterwards and the field is left
        // empty, which is how the part payment is cleared.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
        processEvents();
    }

    // Searches the whole window and gives the first match, so two widgets with the same key must
    // not be in it together.
    template<typename W = QWidget> W* child(const QString& key) const
    {
        return window->findChild<W*>(key);
    }

    Party party;
    qint64 productId = 0;
    Subscription accountsHeld;
    // One entry for each form opened. Clearing the list lets go of the forms, and references
    // returned by openForm() must not be used after that.
    std::vector<Subscription> forms;
};

TEST_F(InvoiceSettlementTest, TheCashAccountShownIsTheOneTheFormSends)
{
    InvoiceFormController& form = filledForm(InvoiceType::sales);
    termsFor(InvoiceType::sales);
    auto* cash = child<QAbstractButton>(InvoiceSettlementTerms::kCashChipKey);
    ASSERT_NE(cash, nullptr);
    EXPECT_FALSE(child(InvoiceSettlementTerms::kCashAccountKey)->isVisible());

    QTest::mouseClick(cash, Qt::LeftButton);
    processEvents();
    EXPECT_TRUE(form.state().paidInCash);
    auto* picker = child<TreasuryAccountPickerField>(InvoiceSettlementTerms::kCashAccountKey);
    ASSERT_TRUE(picker->isVisible()) << "two accounts: the picker is offered";
    ASSERT_TRUE(picker->value().has_value());
    EXPECT_EQ(picker->value()->id, cashBoxId());
    // The picker shows the cash box before the form is sure to hold it, so the write is awaited
    // here instead of being read at once.
    ASSERT_TRUE(driveUntil([&] { return form.state().treasuryAccountId.has_value(); }))
        << "the shown cash box is written into the form";
    EXPECT_EQ(form.state().treasuryAccountId, cashBoxId());

    // Mixed rows show and take their account the same way.
    QTest::mouseClick(child<QAbstractButton>(InvoiceSettlementTerms::kMixedChipKey),
                      Qt::LeftButton);
    processEvents();
    ASSERT_TRUE(form.state().mixedSettlement);
    QTest::mouseClick(child<QAbstractButton>(InvoiceSettlementPanel::kAddTreasuryKey),
                      Qt::LeftButton);
    processEvents();
    ASSERT_EQ(form.state().payments.size(), 1u);
    // With no other row yet, what is open is the whole total, so the first row takes all of it.
    EXPECT_EQ(form.state().payments[0].amount, form.totals().total) << "the row takes what is open";
    ASSERT_TRUE(driveUntil([&] { return form.state().payments[0].treasuryAccountId.has_value(); }));
    EXPECT_EQ(form.state().payments[0].treasuryAccountId, cashBoxId());
    EXPECT_EQ(child<QLabel>(InvoiceSettlementPanel::kStatusKey)->text(),
              QStringLiteral("کل مبلغ فاکتور تسویه می‌شود"));
}

TEST_F(InvoiceSettlementTest, ChequeFieldsKeepLatinDigitsAndTheirOwnTextWhenARowGoes)
{
    InvoiceFormController& form = filledForm(InvoiceType::sales);
    termsFor(InvoiceType::sales);
    form.setMixedSettlement(true);
    processEvents();
    auto* addCheque = child<QAbstractButton>(InvoiceSettlementPanel::kAddChequeKey);
    // Three rows, so that one in the middle can be removed later with a neighbour on each side.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(addCheque, Qt::LeftButton);
        processEvents();
    }
    ASSERT_EQ(form.state().payments.size(), 3u);
    // Each text is three Persian digits followed by a Latin row index, since arg() writes the
    // number in Latin digits. The form must hold 1000, 1001 and 1002, so each row can be told
    // apart by its last digit.
    for (int i = 0; i < 3; ++i)
        typeInto(child<QLineEdit>(
                     InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeNumber, i)),
                 QStringLiteral("۱۰۰%1").arg(i));
    EXPECT_EQ(form.state().payments[0].chequeNumber, QStringLiteral("1000"));
    EXPECT_EQ(
        child<QLineEdit>(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeNumber, 2))
            ->text(),
        QStringLiteral("1002"))
        << "the field shows what is stored";

    // A Sayad id typed in Persian digits is kept in Latin ones and passes its rule.
    auto* sayad =
        child<QLineEdit>(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeSayad, 0));
    typeInto(sayad, QStringLiteral("۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵"));
    // The search for the error is limited to the first row. It also asks for visibility, since an
    // error label may exist while hidden.
    QWidget* row0 = child(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::row, 0));
    const auto sayadErrorShown = [&] {
        for (QLabel* label : row0->findChildren<QLabel*>())
            if (label->text() == InvoiceSettlementRow::kSayadError && label->isVisible())
                return true;
        return false;
    };
    EXPECT_TRUE(sayadErrorShown()) << "15 digits";
    // Seventeen digits are typed, one too many: the form keeps the first sixteen and the error
    // goes.
    typeInto(sayad, QStringLiteral("۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶۷"));
    EXPECT_EQ(form.state().payments[0].sayadId, QStringLiteral("1234567890123456"))
        << "Latin digits, at most 16";
    EXPECT_FALSE(sayadErrorShown());
    // Fills in what the rows still lack. copyWith() changes just the named fields, so the numbers
    // typed above remain. Only the first row has a Sayad id and the three amounts make 3,000
    // rials, yet the form is expected to validate. The due date counts from the fixture's clock,
    // not from the system's.
    for (int i = 0; i < 3; ++i) {
        form.updateSettlementPayment(i, form.state().payments[static_cast<std::size_t>(i)].copyWith(
                                            {.amount = 1000,
                                             .bankName = QStringLiteral("ملت"),
                                             .dueDate = clock.now().date().addDays(30)}));
    }
    EXPECT_EQ(form.validate(), std::nullopt);

    // Keys go by position, so once the middle row is removed the former third row answers to index
    // 1. Its field must read 1002; a 1001 there would mean the removed row's text stayed behind.
    QTest::mouseClick(
        child<QAbstractButton>(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::remove, 1)),
        Qt::LeftButton);
    processEvents();
    ASSERT_EQ(form.state().payments.size(), 2u);
    EXPECT_EQ(form.state().payments[1].chequeNumber, QStringLiteral("1002"));
    EXPECT_EQ(
        child<QLineEdit>(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeNumber, 0))
            ->text(),
        QStringLiteral("1000"));
    EXPECT_EQ(
        child<QLineEdit>(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeNumber, 1))
            ->text(),
        QStringLiteral("1002"))
        << "the third row's text moved up with it";
}

// The business's unit is read when the terms are made; its answer may come while a cheque's
// field is being typed in, and the keystroke after it must land in that same field.
TEST_F(InvoiceSettlementTest, AChequeBeingTypedKeepsItsFieldsWhenTheBusinesssUnitArrives)
{
    const std::string settingsPath = "/api/settings/invoicing";
    // The hold comes before the terms are made, so that their request for the settings is caught
    // and the formatter still has its starting unit, toman, while the first digits are typed.
    server->answers().hold(settingsPath);
    InvoiceFormController& form = filledForm(InvoiceType::sales);
    termsFor(InvoiceType::sales);
    ASSERT_TRUE(driveUntil([&] { return server->answers().waiting(settingsPath) >= 1; }));
    ASSERT_EQ(program->read(moneyFormatterProvider).unit(), CurrencyUnit::toman);
    form.setMixedSettlement(true);
    processEvents();
    QTest::mouseClick(child<QAbstractButton>(InvoiceSettlementPanel::kAddChequeKey),
                      Qt::LeftButton);
    processEvents();
    ASSERT_EQ(form.state().payments.size(), 1u);
    const qint64 amount = form.state().payments[0].amount;
    ASSERT_GT(amount, 0);
    // A QPointer turns null when its object is destroyed, so a field that was rebuilt shows up as
    // a failed check instead of a dangling pointer.
    QPointer<QLineEdit> number =
        child<QLineEdit>(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeNumber, 0));
    typeInto(number, QStringLiteral("۱۰"));

    // Holding stops first, so that a request arriving during the loop is not caught again; the
    // loop then lets go of every answer already waiting.
    server->answers().stopHolding(settingsPath);
    while (server->answers().releaseOldest(settingsPath)) {
    }
    ASSERT_TRUE(driveUntil(
        [&] { return program->read(moneyFormatterProvider).unit() == CurrencyUnit::rial; }));
    ASSERT_TRUE(number);
    // typeText() is used and not typeInto(), which would clear the field first: 10 followed by 5
    // must give 105, in the same field object.
    typeText(number, QStringLiteral("۵"));
    processEvents();

    ASSERT_TRUE(number) << "the field typed in is still there";
    EXPECT_EQ(number, child<QLineEdit>(
                          InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeNumber, 0)));
    EXPECT_EQ(number->text(), QStringLiteral("105"));
    EXPECT_EQ(form.state().payments[0].chequeNumber, QStringLiteral("105"));
    // The unit changes how the amount is shown, not what is stored. Reading the old toman text
    // back as rials would have cut the amount to a tenth.
    EXPECT_EQ(form.state().payments[0].amount, amount) << "the amount is not read back";
    EXPECT_EQ(
        child<QLineEdit>(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::amount, 0))->text(),
        MoneyFormatter(CurrencyUnit::rial).inputText(amount))
        << "the amount is shown in the business's unit";
}

TEST_F(InvoiceSettlementTest, AChequesFieldsShareRowsOnlyWhereThereIsRoom)
{
    InvoiceFormController& form = filledForm(InvoiceType::sales);
    termsFor(InvoiceType::sales);
    form.setMixedSettlement(true);
    processEvents();
    QTest::mouseClick(child<QAbstractButton>(InvoiceSettlementPanel::kAddChequeKey),
                      Qt::LeftButton);
    processEvents();
    ASSERT_EQ(form.state().payments.size(), 1u);
    // Where each field sits in the window.
    const auto place = [&](const QString& key) {
        // Fields may sit in different parent widgets, so each position is mapped to the window
        // before two of them are compared.
        QWidget* field = child(key);
        return QRect(field->mapTo(window.get(), QPoint(0, 0)), field->size());
    };
    const struct
    {
        int width;
        bool sideBySide;
    } cases[] = {{400, false}, {1280, true}, {400, false}};
    // The narrow width comes twice, to show that the fields also go back to one column after
    // having shared rows.
    for (const auto& c : cases) {
        window->resize(c.width, 800);
        processEvents();
        // A window whose contents demand more than the asked width would not shrink to it, and the
        // checks below would then measure another layout.
        ASSERT_EQ(window->width(), c.width);
        const QRect number =
            place(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeNumber, 0));
        const QRect bank =
            place(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeBank, 0));
        const QRect due =
            place(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeDue, 0));
        const QRect sayad =
            place(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeSayad, 0));
        for (const QRect& field : {number, bank, due, sayad}) {
            EXPECT_GE(field.left(), 0) << c.width;
            EXPECT_LE(field.right(), c.width) << c.width;
        }
        // Two pairs share a row when there is room: number with bank, due date with Sayad id. The
        // layout runs right to left, so the first of each pair has the larger left edge.
        if (c.sideBySide) {
            EXPECT_EQ(number.top(), bank.top()) << c.width;
            EXPECT_GT(number.left(), bank.right()) << "the number leads, at the right";
            EXPECT_EQ(due.top(), sayad.top()) << c.width;
            EXPECT_GT(due.left(), sayad.right()) << c.width;
        } else {
            // One under the other, each as wide as the row.
            EXPECT_GT(bank.top(), number.bottom()) << c.width;
            EXPECT_GT(due.top(), bank.bottom()) << c.width;
            EXPECT_GT(sayad.top(), due.bottom()) << c.width;
            EXPECT_EQ(number.width(), bank.width()) << c.width;
            EXPECT_GT(number.width(), c.width / 2) << c.width;
        }
    }
}

TEST_F(InvoiceSettlementTest, APartPaymentAboveTheTotalIsShownAndNeverIssued)
{
    InvoiceFormController& form = filledForm(InvoiceType::purchase);
    auto* terms = termsFor(InvoiceType::purchase);
    const std::int64_t total = form.totals().total;
    QTest::mouseClick(child<QAbstractButton>(InvoiceSettlementTerms::kPartialChipKey),
                      Qt::LeftButton);
    processEvents();
    // Choosing part payment starts the amount at half the total, by integer division.
    EXPECT_EQ(form.state().paidAmount, total / 2);
    QLineEdit* amount = terms->paidAmountField();
    ASSERT_TRUE(amount->isVisible());

    // One unit of the business's money more than the total.
    const MoneyFormatter money = program->read(moneyFormatterProvider);
    // The sum is turned into the shown unit before one is added, so the excess is 1 rial or, in
    // tomans, 10 rials. parseInput() gives the stored value to compare with.
    const QString typed = QString::number(money.fromRial(total) + 1);
    typeInto(amount, typed);
    ASSERT_TRUE(form.state().paidAmount.has_value());
    EXPECT_EQ(form.state().paidAmount, money.parseInput(typed));
    // The excess is kept in the form as typed, not cut down to the total. The terms show the
    // error, and the save bar below must refuse to issue it.
    EXPECT_GT(*form.state().paidAmount, total);
    auto* error = child<QLabel>(InvoiceSettlementTerms::kPaidAmountErrorKey);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), InvoiceSettlementTerms::kAboveTotalText);

    std::vector<QString> errors;
    InvoiceSaveBar::Host host;
    host.showError = [&](const QString& message) { errors.push_back(message); };
    auto* bar = new InvoiceSaveBar(*program, InvoiceType::purchase, std::nullopt, window.get(),
                                   host, window.get());
    window->layout()->addWidget(bar);
    // Counted before the press, so that an unchanged count afterwards shows no purchase was made.
    const std::size_t before = invoicesOf(InvoiceType::purchase).size();
    QTest::mouseClick(child<QAbstractButton>(InvoiceSaveBar::kIssueKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(
        errors.front(),
        QStringLiteral(
            "مبلغ پرداخت فوری نمی‌تواند از مبلغ فاکتور بیشتر باشد."));
    EXPECT_EQ(invoicesOf(InvoiceType::purchase).size(), before) << "nothing was sent";

    // Emptying the field goes back to credit, and the field goes.
    typeInto(amount, QString());
    // An empty field means no part payment at all, not one of zero, so the optional is cleared.
    EXPECT_EQ(form.state().paidAmount, std::nullopt);
    EXPECT_FALSE(form.state().paidInCash);
    EXPECT_FALSE(amount->isVisible());
}

TEST_F(InvoiceSettlementTest, OnePressOneRequestAndTheKeysACashierExpects)
{
    InvoiceFormController& form = filledForm(InvoiceType::sales);
    std::vector<QString> routes, errors;
    int closed = 0;
    // The callbacks only record what the bar asks of its page: a new route after the draft is
    // saved, and leaving once the invoice is issued.
    InvoiceSaveBar::Host host;
    host.showError = [&](const QString& message) { errors.push_back(message); };
    host.replaceWith = [&](const QString& route) { routes.push_back(route); };
    host.leave = [&] { ++closed; };
    auto* bar = new InvoiceSaveBar(*program, InvoiceType::sales, std::nullopt, window.get(), host,
                                   window.get());
    window->layout()->addWidget(bar);
    window->show();
    processEvents();
    const std::size_t before = invoicesOf(InvoiceType::sales).size();

    // Ctrl+S saves the draft; a second Ctrl+S while it is on its way does nothing.
    server->answers().hold("/api/invoices");
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    // The answer is held, so the save is certainly still under way when the second press comes.
    ASSERT_TRUE(driveUntil([&] { return server->answers().waiting("/api/invoices") == 1; }));
    EXPECT_TRUE(bar->isBusy());
    EXPECT_FALSE(child<QPushButton>(InvoiceSaveBar::kSaveDraftKey)->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    // Calls the save directly as well, past the shortcut and the disabled button, so the bar
    // itself has to turn away a second save while it is busy.
    runDetached(bar->saveDraft());
    processEvents();
    server->answers().stopHolding("/api/invoices");
    ASSERT_TRUE(server->answers().releaseOldest("/api/invoices"));
    ASSERT_TRUE(driveUntil([&] { return !routes.empty(); }));
    // One more invoice after three attempts: only the first went through. The route carries the id
    // the form received from that save.
    EXPECT_EQ(invoicesOf(InvoiceType::sales).size(), before + 1);
    EXPECT_EQ(routes.front(), QStringLiteral("/invoices/%1").arg(*form.invoiceId()));
    EXPECT_EQ(snackText(), InvoiceSaveBar::kDraftSaved);
    EXPECT_FALSE(form.isDirty());

    // Enter on the focused issue button issues; the page closes without a message.
    auto* issue = child<QPushButton>(InvoiceSaveBar::kIssueKey);
    issue->setFocus();
    // Issuing works on the draft just saved, so the invoice count stays at one more than before
    // and only its status changes. The status is read from the repository, not from the form.
    QTest::keyClick(issue, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return closed == 1; }));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(syncAwait(repository().getInvoice(*form.invoiceId())).status, InvoiceStatus::issued);
    EXPECT_EQ(invoicesOf(InvoiceType::sales).size(), before + 1);
}

// An action stopped by its question (answered no) sends nothing and leaves its button ready for
// the next press at once, with nothing else touched on the form.
TEST_F(InvoiceSettlementTest, AQuestionAnsweredNoLeavesTheButtonReadyAtOnce)
{
    const struct
    {
        const char* name;
        bool revising;
        QString button;
    } cases[] = {
        {"the revision question", true, InvoiceSaveBar::kSaveRevisionKey},
        {"the question before issuing", false, InvoiceSaveBar::kIssueKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases ask for the same new form. Without letting go of it here, the second case
        // would get the first one's controller and add another line to it.
        forms.clear();
        processEvents();
        filledForm(InvoiceType::sales);
        int asked = 0;
        std::vector<QString> errors;
        InvoiceSaveBar::Host host;
        host.revising = [revising = c.revising] { return revising; };
        host.showError = [&](const QString& message) { errors.push_back(message); };
        // Counts the question and answers no at once, without waiting for anything, so the bar
        // gets its refusal with no dialog of its own.
        host.confirmIssue = [&asked]() -> QCoro::Task<bool> {
            ++asked;
            co_return false;
        };
        auto* bar = new InvoiceSaveBar(*program, InvoiceType::sales, std::nullopt, window.get(),
                                       host, window.get());
        window->layout()->addWidget(bar);
        window->show();
        processEvents();
        const std::size_t before = invoicesOf(InvoiceType::sales).size();
        auto* button = child<QPushButton>(c.button);
        ASSERT_TRUE(button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // The revision question is the bar's own dialog and is answered by a click; the question
        // before issuing goes to the host. That is why asked ends at 0 in the first case and 1 in
        // the second.
        if (c.revising) {
            ASSERT_TRUE(awaitModal(InvoiceSaveBar::kReviseDialogKey));
            clickInModal(InvoiceSaveBar::kReviseCancelKey);
        }
        // The dialog must be gone and the bar idle before the button is checked; the extra event
        // turns let late updates arrive.
        ASSERT_TRUE(driveUntil([&] { return !bar->isBusy() && modal() == nullptr; }));
        processEvents(3);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(asked, c.revising ? 0 : 1);
        // Answering no is not an error, so no message may be shown for it.
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(invoicesOf(InvoiceType::sales).size(), before);
        // The next case looks its button up in the whole window, so this bar has to go first.
        delete bar;
    }
}

TEST_F(InvoiceSettlementTest, LeavingAChangedFormAsksFirst)
{
    InvoiceFormController& form = filledForm(InvoiceType::sales);
    auto* page = new QWidget(window.get());
    window->layout()->addWidget(page);
    // The bar is given the page to guard, and this is what popGuardOf() finds on it. The host is
    // left empty, as the guard needs none of its callbacks here.
    auto* bar = new InvoiceSaveBar(*program, InvoiceType::sales, std::nullopt, page, {}, page);
    (void)bar;
    window->show();
    const PopGuard* guard = popGuardOf(page);
    ASSERT_NE(guard, nullptr);

    const struct
    {
        const char* name;
        QString answer;
        bool leaves;
    } cases[] = {
        {"stay", InvoiceSaveBar::kDiscardStayKey, false},
        {"leave without saving", InvoiceSaveBar::kDiscardLeaveKey, true},
    };
    // The order of the cases matters: staying leaves the form changed, so the second call has to
    // ask again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The inner optional tells an answer not yet given from the answer no. It is shared, so
        // the coroutine can still write to it if a failed assertion ends the test early.
        auto outcome = std::make_shared<std::optional<bool>>();
        // The guard and the result are passed as parameters because a coroutine copies those into
        // its own frame. Captures would live in the temporary lambda, which is gone once this
        // statement ends.
        runDetached([](PopGuard asked, std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<> {
            *into = co_await asked();
        }(*guard, outcome));
        ASSERT_TRUE(awaitModal(InvoiceSaveBar::kDiscardDialogKey));
        clickInModal(c.answer);
        ASSERT_TRUE(driveUntil([&] { return outcome->has_value(); }));
        EXPECT_EQ(**outcome, c.leaves);
    }

    // Unchanged (as after loading an invoice), it lets go without asking.
    form.markPristine();
    auto outcome = std::make_shared<std::optional<bool>>();
    runDetached([](PopGuard asked, std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<> {
        *into = co_await asked();
    }(*guard, outcome));
    // No dialog is answered this time, so the wait ends only if the guard decides by itself.
    ASSERT_TRUE(driveUntil([&] { return outcome->has_value(); }));
    EXPECT_EQ(**outcome, true);
    EXPECT_EQ(modal(), nullptr);
}

} // namespace
} // namespace orvane::testing
