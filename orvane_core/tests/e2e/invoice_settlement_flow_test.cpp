// What an issued invoice owes once the server has it: each payment choice of the form, a sales
// return against a sale, and the end of an invoice's life (a draft deleted, an issued one erased
// with the number as the user typed it).

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "e2e/invoicing_flow_fixture.h"
#include "formatting/latin_digits.h"
#include "formatting/quantity_format.h"
#include "foundation/invoicing_exception.h"
#include "tools/stand_in_server/stand_in_server.h"
#include "treasury/cheque_repository.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace orvane {
namespace {

using testing::expectSameFigures;
using testing::syncAwait;

// Each test fills in a form controller, issues it, and then reads the invoice back from the server
// to compare it with the form's own figures. The customer, product, cash account and VAT rate are
// set up once per test and shared by its cases, so a test that loops over cases measures changes
// in balances and counts, or closes its forms before the next round.
class InvoiceSettlementFlowTest : public testing::InvoicingFlowFixture
{
protected:
    void SetUp() override
    {
        // A new party has no invoices yet, which lets a test count this customer's invoices
        // exactly.
        customer = newParty(QStringLiteral("مشتری تسویه"), PartyType::customer);
        cover = productCoded(QStringLiteral("D-1201"));
        cash = cashAccountId();
        // Read from the server's settings, so the tests follow the rate in force there.
        rate = syncAwait(settings().getSettings()).vatRatePercent;
    }

    QDate today() const { return clock.now().date(); }

    // A sale of covers, ready to issue, in a form of its own.
    InvoiceFormController& saleOfCovers(double quantity)
    {
        InvoiceFormController& form = openForm(invoiceFormControllerProvider);
        // Waited for before the line is added and before a total is read, because the totals
        // depend on the VAT rate.
        awaitFormSettings(form, rate);
        form.setParty(customer);
        // Only the quantity is given. The price is left to the form.
        form.addLine(cover, {.quantity = quantity});
        // The form belongs to the fixture, so the reference is meant for use only until
        // closeForms.
        return form;
    }

    // Sold on account: no payment is chosen, so the whole total stays outstanding. Returns 0 if
    // the form ended up without an invoice id.
    qint64 issuedSaleOfCovers(double quantity)
    {
        InvoiceFormController& form = saleOfCovers(quantity);
        syncAwait(form.issue());
        // Taken before closeForms, after which the form may no longer be used.
        const qint64 id = form.invoiceId().value_or(0);
        closeForms();
        return id;
    }

    Party customer;
    Product cover;
    qint64 cash = 0;
    double rate = 0;
};

// The invoice's total is read from the form first, and each case derives its payments and
// expectations from it, so no price is written into the table.
TEST_F(InvoiceSettlementFlowTest, EachPaymentChoiceLeavesWhatTheFormPromised)
{
    struct SettlementFlowCase
    {
        const char* name;
        // Receives the total so that a case can pay a share of it.
        std::function<void(InvoiceFormController&, std::int64_t total)> choose;
        InvoiceStatus status;
        // Of the invoice's total.
        std::function<std::int64_t(std::int64_t total)> paid;
        // The expected payment entries in the order the server lists them.
        std::vector<InvoicePaymentKind> kinds;
        // The part of the paid amount that rests on a cheque not yet cleared.
        std::function<std::int64_t(std::int64_t total)> chequePending;
    };
    const auto none = [](std::int64_t) { return std::int64_t{0}; };
    const auto all = [](std::int64_t total) { return total; };
    // Six cases sell two covers each, 12 in all, while the shop still refuses to sell below zero.
    // More cases or larger quantities need the stock to match.
    const std::vector<SettlementFlowCase> cases{
        {"on account",
         [](InvoiceFormController&, std::int64_t) {},
         InvoiceStatus::issued,
         none,
         {},
         none},
        {"in full, no account chosen",
         [](InvoiceFormController& form, std::int64_t) { form.setPaidInCash(true); },
         InvoiceStatus::paid,
         all,
         {InvoicePaymentKind::payment},
         none},
        {"a part into the cash box",
         [&](InvoiceFormController& form, std::int64_t total) {
             // Integer division, repeated in the same form in the expectation, so both sides round
             // down alike.
             form.setPaidAmount(total / 4);
             form.setTreasuryAccountId(cash);
         },
         InvoiceStatus::partiallyPaid,
         [](std::int64_t total) { return total / 4; },
         {InvoicePaymentKind::payment},
         none},
        {"a cash row and a cheque",
         [&](InvoiceFormController& form, std::int64_t total) {
             // The shares are rounded separately: a total of 1003 gives 501 in cash and 250 by
             // cheque, 751 paid, where three quarters taken at once would be 752. The pending
             // cheque counts towards the paid total. The blanks around its number and bank name
             // must be gone when it is read back.
             form.setMixedSettlement(true);
             form.addSettlementPayment(SettlementPayment::treasury(total / 2, cash));
             form.addSettlementPayment(SettlementPayment::cheque(
                 total / 4, QStringLiteral(" 778899 "), QStringLiteral(" بانک ملت "),
                 today().addDays(30), QStringLiteral("1234567890123456")));
         },
         InvoiceStatus::partiallyPaid,
         [](std::int64_t total) { return total / 2 + total / 4; },
         {InvoicePaymentKind::payment, InvoicePaymentKind::cheque},
         [](std::int64_t total) { return total / 4; }},
        {"a mixed settlement without rows",
         [](InvoiceFormController& form, std::int64_t) {
             // The mixed settlement overrides the cash choice made just before it, and without
             // rows it pays nothing.
             form.setPaidInCash(true);
             form.setMixedSettlement(true);
         },
         InvoiceStatus::issued,
         none,
         {},
         none},
        {"in full, then a due date",
         [&](InvoiceFormController& form, std::int64_t) {
             // The later choice wins: setting a due date withdraws the payment in full, and the
             // invoice is issued unpaid.
             form.setPaidInCash(true);
             form.setDueDate(today().addDays(10));
         },
         InvoiceStatus::issued,
         none,
         {},
         none},
    };
    for (const SettlementFlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceFormController& form = saleOfCovers(2);
        const std::int64_t total = form.totals().total;
        c.choose(form, total);
        // No message means the form has no objection. Going on with an invalid form would only
        // blur the cause of a failure.
        ASSERT_EQ(form.validate(), std::nullopt);
        syncAwait(form.issue());

        const Invoice issued = invoiceNumbered(form.invoiceId().value_or(0));
        expectSameFigures(form.totals(), issued);
        EXPECT_EQ(issued.status, c.status);
        EXPECT_EQ(issued.paidTotal, c.paid(total));
        // With a total of 1003 and 751 paid, 252 remains.
        EXPECT_EQ(issued.outstandingTotal, total - c.paid(total));
        // An absent value is read as nothing pending.
        EXPECT_EQ(issued.chequePendingTotal.value_or(0), c.chequePending(total));
        // Compared with the form's state after the choice, which also covers the cases that set no
        // due date.
        EXPECT_EQ(issued.dueDate.has_value(), form.state().dueDate.has_value());
        std::vector<InvoicePaymentKind> kinds;
        for (const InvoicePaymentEntry& payment : issued.payments) {
            kinds.push_back(payment.kind);
            // One case alone writes a cheque, so its details can be checked against fixed values.
            if (payment.cheque) {
                EXPECT_EQ(payment.cheque->chequeNumber, QStringLiteral("778899"));
                EXPECT_EQ(payment.cheque->bankName, QStringLiteral("بانک ملت"));
                EXPECT_EQ(payment.cheque->dueDate.date(), today().addDays(30));
                EXPECT_TRUE(payment.cheque->isPending());
            } else {
                // Holds for the case that chose no account as well, so one must have been filled
                // in along the way.
                EXPECT_TRUE(payment.treasuryAccount.has_value()) << "money lands in an account";
            }
        }
        EXPECT_EQ(kinds, c.kinds);
        closeForms();
    }
}

// The shop sells no stock it does not hold until its settings allow it: the refused issue leaves
// the saved draft, and the corrected form updates that draft before issuing it.
TEST_F(InvoiceSettlementFlowTest, AnIssueRefusedForStockKeepsTheDraftForTheCorrectedOne)
{
    const double stock = stockOf(cover.id);
    // The corrected sale below takes the whole stock, which needs to be more than nothing.
    ASSERT_GT(stock, 0);
    // One more than the shop holds, the smallest excess that has to be refused.
    InvoiceFormController& form = saleOfCovers(stock + 1);
    QString refusal;
    try {
        syncAwait(form.issue());
        ADD_FAILURE() << "sold more than the stock";
    } catch (const InvoicingException& error) {
        refusal = error.message();
    }
    // The message has to name the product, so that the user knows which line to correct.
    EXPECT_TRUE(refusal.contains(cover.name)) << refusal.toStdString();
    EXPECT_EQ(form.state().errorMessage, refusal);
    // Were this still set, the form would stay busy and could not be issued again.
    EXPECT_FALSE(form.state().submitting);
    ASSERT_TRUE(form.invoiceId().has_value()) << "the draft was saved before the issue";
    // The draft on the server equals the form's content, so there are no unsaved changes in spite
    // of the refusal.
    EXPECT_FALSE(form.isDirty());
    EXPECT_EQ(invoiceNumbered(*form.invoiceId()).status, InvoiceStatus::draft);

    // Exactly the stock is allowed. The form still carries the draft's id, so this issue goes to
    // the same invoice.
    form.updateLine(0, {.quantity = stock});
    syncAwait(form.issue());
    const Invoice issued = invoiceNumbered(*form.invoiceId());
    EXPECT_EQ(issued.status, InvoiceStatus::issued);
    EXPECT_EQ(issued.lines.at(0).quantity, stock);
    EXPECT_EQ(form.state().errorMessage, std::nullopt);
    EXPECT_EQ(stockOf(cover.id), 0);
    InvoiceListQuery ofCustomer;
    ofCustomer.partyId = customer.id;
    // The customer is new, so a second invoice here would mean that the corrected issue created
    // another one instead of updating the draft.
    EXPECT_EQ(allInvoices(ofCustomer).size(), 1u);
    closeForms();

    // Once the settings allow it, stock may go below zero.
    const AccountingSettings current = syncAwait(settings().getSettings());
    StockSettingsUpdate stockSettings;
    // The update carries the accounts along with the flag, so the current ones are passed back to
    // leave them as they are.
    stockSettings.inventoryAccountId = current.inventoryAccountId;
    stockSettings.cogsAccountId = current.cogsAccountId;
    stockSettings.inventoryAdjustmentAccountId = current.inventoryAdjustmentAccountId;
    stockSettings.allowNegativeStock = true;
    const AccountingSettings allowing = syncAwait(settings().updateStockSettings(stockSettings));
    EXPECT_TRUE(allowing.allowNegativeStock);
    EXPECT_EQ(allowing.inventoryAccountId, current.inventoryAccountId);
    InvoiceFormController& oversold = saleOfCovers(2);
    syncAwait(oversold.issue());
    EXPECT_EQ(invoiceNumbered(oversold.invoiceId().value_or(0)).status, InvoiceStatus::issued);
    // The sale above emptied the stock, so two more covers take it from 0 to -2.
    EXPECT_EQ(stockOf(cover.id), -2);
}

// Three covers are sold and two come back. The return is settled against the sale as a credit, not
// as money, and the sale keeps one cover that can still be returned.
TEST_F(InvoiceSettlementFlowTest, ASalesReturnTakesBackWhatIsLeftAndCreditsTheSale)
{
    const double stockBefore = stockOf(cover.id);
    const qint64 saleId = issuedSaleOfCovers(3);
    const Invoice sale = invoiceNumbered(saleId);
    EXPECT_TRUE(sale.canReturn);
    std::vector<ReturnableLine> returnable = syncAwait(invoices().getReturnable(saleId));
    // Stops the test before the indexing below could reach into an empty list.
    ASSERT_EQ(returnable.size(), 1u);
    EXPECT_EQ(returnable[0].productId, cover.id);
    EXPECT_EQ(returnable[0].remaining, 3.0);

    SalesReturnFormController& form = openForm(salesReturnFormControllerProvider);
    awaitFormSettings(form, rate);
    // Carries the sale's identity into the form, so the server can tie the return to it.
    InvoiceOriginalRef original;
    original.id = sale.id;
    original.number = sale.number;
    original.type = sale.type;
    original.date = sale.date;
    form.setParty(syncAwait(parties().getParty(sale.partyId)));
    form.setOriginal(original);
    // Four are asked for while three remain. The form takes the line as it is and reports the
    // excess only when validated.
    form.addLine(cover, {.quantity = 4,
                         .unitPrice = returnable[0].unitPrice,
                         .maxQuantity = returnable[0].remaining});
    // The text quotes the limit through formatQuantity, the way the form shows it, so the
    // expectation is built with the same function.
    EXPECT_EQ(form.validate(), QStringLiteral("تعداد برگشتی «") + cover.name +
                                   QStringLiteral("» نمی‌تواند از ") +
                                   formatQuantity(returnable[0].remaining) +
                                   QStringLiteral(" بیشتر باشد."));
    // Two is within the three that remain, so the form can now be issued.
    form.updateLine(0, {.quantity = 2});
    syncAwait(form.issue());

    const Invoice returned = invoiceNumbered(form.invoiceId().value_or(0));
    expectSameFigures(form.totals(), returned);
    EXPECT_EQ(returned.type, InvoiceType::salesReturn);
    EXPECT_EQ(returned.originalInvoiceId, sale.id);
    ASSERT_TRUE(returned.original.has_value());
    EXPECT_EQ(returned.original->number, sale.number);
    EXPECT_EQ(returned.applyVat, true) << "a return of a business with VAT says so";
    EXPECT_EQ(returned.status, InvoiceStatus::paid) << "settled against the sale";
    const Invoice credited = invoiceNumbered(sale.id);
    // The sale was on account, so nothing but the return has lowered what is owed for it.
    EXPECT_EQ(credited.outstandingTotal, sale.total - returned.total);
    ASSERT_EQ(credited.returns.size(), 1u);
    EXPECT_EQ(credited.returns[0].id, returned.id);
    EXPECT_EQ(credited.returns[0].total, returned.total);
    // The credit is the only entry because the customer paid nothing. Its counterpart is the
    // return, which links the two invoices from the sale's side.
    ASSERT_EQ(credited.payments.size(), 1u);
    EXPECT_EQ(credited.payments[0].kind, InvoicePaymentKind::credit);
    EXPECT_EQ(credited.payments[0].counterpartInvoiceId, returned.id);
    // Three out and two back leave the stock one lower than before.
    EXPECT_EQ(stockOf(cover.id), stockBefore - 1);

    // Asked for again because the first answer dates from before the return: 2 of the 3 are now
    // returned and 1 remains.
    returnable = syncAwait(invoices().getReturnable(saleId));
    EXPECT_EQ(returnable.at(0).returned, 2.0);
    EXPECT_EQ(returnable.at(0).remaining, 1.0);
    EXPECT_FALSE(credited.canEdit) << "a sale with a return is not edited any more";
    EXPECT_TRUE(credited.editBlockedReason.has_value());
}

// A purchase return made in its own form, without VAT on a business that charges it: the goods
// leave the stock and what the business owes the supplier drops by the return.
TEST_F(InvoiceSettlementFlowTest, APurchaseReturnGivesGoodsBackAndLowersWhatIsOwed)
{
    // A new supplier starts without a balance, so the last check can expect the exact amount.
    const Party supplier =
        newParty(QStringLiteral("تأمین‌کننده برگشتی"), PartyType::supplier);
    const double stockBefore = stockOf(cover.id);
    PurchaseFormController& purchaseForm = openForm(purchaseFormControllerProvider);
    awaitFormSettings(purchaseForm, rate);
    purchaseForm.setParty(supplier);
    purchaseForm.addLine(cover, {.quantity = 5});
    syncAwait(purchaseForm.issue());
    const Invoice purchase = invoiceNumbered(purchaseForm.invoiceId().value_or(0));
    // No payment was chosen, so the whole purchase is owed.
    EXPECT_EQ(purchase.outstandingTotal, purchase.total);
    closeForms();

    PurchaseReturnFormController& form = openForm(purchaseReturnFormControllerProvider);
    awaitFormSettings(form, rate);
    InvoiceOriginalRef original;
    original.id = purchase.id;
    original.number = purchase.number;
    original.type = purchase.type;
    original.date = purchase.date;
    form.setParty(supplier);
    // The second argument leaves VAT off this return, which the rate of 0 on the next line and the
    // invoice's taxTotal below confirm.
    form.setOriginal(original, false);
    EXPECT_EQ(form.chargedVatRate(), 0);
    // at(0) throws if nothing can be returned, which ends the test here and not at a puzzling
    // later line.
    const ReturnableLine returnable = syncAwait(invoices().getReturnable(purchase.id)).at(0);
    form.addLine(
        cover,
        {.quantity = 2, .unitPrice = returnable.unitPrice, .maxQuantity = returnable.remaining});
    syncAwait(form.issue());

    const Invoice returned = invoiceNumbered(form.invoiceId().value_or(0));
    expectSameFigures(form.totals(), returned);
    EXPECT_EQ(returned.type, InvoiceType::purchaseReturn);
    EXPECT_EQ(returned.applyVat, false);
    EXPECT_EQ(returned.taxTotal, 0);
    EXPECT_EQ(returned.originalInvoiceId, purchase.id);
    EXPECT_EQ(invoiceNumbered(purchase.id).outstandingTotal, purchase.total - returned.total);
    // Five bought and two given back leave three more than before.
    EXPECT_EQ(stockOf(cover.id), stockBefore + 3);
    // Negative because the business is the debtor. A customer who owes the business has a positive
    // balance, as in the failures test.
    EXPECT_EQ(syncAwait(parties().getParty(supplier.id)).outstandingBalance,
              -(purchase.total - returned.total))
        << "the business owes the supplier the rest";
}

// One press of "issue" whose requests meet a server that asks to be asked again, or that commits
// and then loses the answer: the client's own repeats (the same key each) leave exactly one
// invoice with one settlement, one cheque and one cash movement.
TEST_F(InvoiceSettlementFlowTest, FailuresOnTheWayLeaveOneInvoiceAndOneSettlement)
{
    struct FailureCase
    {
        const char* name;
        // The draft is saved first, so the failure can meet the issue request itself.
        bool saveFirst;
        // The path is empty in cases that do not save first, since the invoice has no id before
        // its create request.
        std::function<void(standin::StandInServer&, const std::string& issuePath)> inject;
    };
    const std::vector<FailureCase> cases{
        {"the create answered 503, 503, then 201", false,
         [](standin::StandInServer& server, const std::string&) {
             // Each call arms one failure, so two calls fail the first two tries and let the third
             // through.
             server.failOnce("POST", "/api/invoices", 503);
             server.failOnce("POST", "/api/invoices", 503);
         }},
        {"the issue answered 503, 503, then 200", true,
         [](standin::StandInServer& server, const std::string& issuePath) {
             server.failOnce("POST", issuePath, 503);
             server.failOnce("POST", issuePath, 503);
         }},
        {"the create carried out and its answer lost", false,
         [](standin::StandInServer& server, const std::string&) {
             // The server has already created the invoice when the answer is lost, so the repeat
             // has to lead back to that invoice and not make a second.
             server.dropAnswerOnce("POST", "/api/invoices");
         }},
        {"the issue carried out and its answer lost", true,
         [](standin::StandInServer& server, const std::string& issuePath) {
             server.dropAnswerOnce("POST", issuePath);
         }},
    };
    ChequeRepository& cheques = *program->read(chequeRepositoryProvider);
    TreasuryAccountRepository& treasury = *program->read(treasuryAccountRepositoryProvider);
    int round = 0;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A number of its own for each round (50301, 50302 and so on), so the lookup below finds
        // this round's cheque alone.
        const QString chequeNumber = QStringLiteral("5030%1").arg(++round);
        InvoiceListQuery ofCustomer;
        ofCustomer.partyId = customer.id;
        // The customer and the cash account are shared by all rounds, so the checks compare with
        // the figures from before the round.
        const std::size_t invoicesBefore = allInvoices(ofCustomer).size();
        const qint64 cashBefore = syncAwait(treasury.getBalanceSummary()).cashTotal;
        const qint64 owedBefore =
            syncAwait(parties().getParty(customer.id)).outstandingBalance.value_or(0);

        InvoiceFormController& form = saleOfCovers(1);
        const std::int64_t total = form.totals().total;
        form.setMixedSettlement(true);
        form.addSettlementPayment(SettlementPayment::treasury(total / 2, cash));
        form.addSettlementPayment(SettlementPayment::cheque(
            total / 4, chequeNumber, QStringLiteral("بانک ملت"), today().addDays(20)));
        std::string issuePath;
        // With draft 42 this gives "/api/invoices/42/issue", the request that the failure is meant
        // for.
        if (c.saveFirst)
            issuePath = "/api/invoices/" + std::to_string(syncAwait(form.saveDraft())) + "/issue";
        // Armed only now, after the draft is saved and the balances are read, so that none of
        // those requests uses up the failure.
        c.inject(*server, issuePath);

        // The chain waits on the program's clock before each repeat.
        auto done = std::make_shared<bool>(false);
        // Both flags are shared with the coroutine: if the assertion below leaves the test early,
        // the coroutine can still write to them.
        auto failure = std::make_shared<std::exception_ptr>();
        // Started without syncAwait, because the clock has to be moved while the issue is under
        // way. The lambda captures nothing and gets what it needs as parameters, which outlive the
        // lambda object in the coroutine's frame.
        [](QCoro::Task<> issuing, std::shared_ptr<bool> done,
           std::shared_ptr<std::exception_ptr> failure) -> QCoro::Task<> {
            // Nobody awaits this coroutine, so an exception is stored for the test to find. The
            // flag is set on either outcome, or the wait below would run until it gave up.
            try {
                co_await std::move(issuing);
            } catch (...) {
                *failure = std::current_exception();
            }
            *done = true;
        }(form.issue(), done, failure);
        // Each look moves the clock on by 100 ms until the issue ends, so the pauses between
        // repeats pass without real waiting.
        ASSERT_TRUE(testing::driveUntil([&] {
            if (!*done)
                clock.advance(std::chrono::milliseconds(100));
            return *done;
        }));
        // Thrown again only to report its message and status. FAIL leaves the test, so the
        // remaining cases are not run.
        if (*failure) {
            try {
                std::rethrow_exception(*failure);
            } catch (const InvoicingException& error) {
                FAIL() << "the repeats should have carried the issue through: "
                       << error.message().toStdString() << " status "
                       << error.answerStatus().value_or(-1);
            } catch (const std::exception& error) {
                FAIL() << "the repeats should have carried the issue through: " << error.what();
            }
        }

        const std::vector<Invoice> mine = allInvoices(ofCustomer);
        // One invoice more than before the round: a repeat that created its own would make it two.
        EXPECT_EQ(mine.size(), invoicesBefore + 1);
        const Invoice issued = invoiceNumbered(form.invoiceId().value_or(0));
        EXPECT_EQ(issued.status, InvoiceStatus::partiallyPaid);
        EXPECT_EQ(issued.paidTotal, total / 2 + total / 4);
        // One cash row and one cheque. A settlement carried out twice would show four.
        EXPECT_EQ(issued.payments.size(), 2u);
        ChequeListRequest byNumber;
        byNumber.q = chequeNumber;
        const std::vector<Cheque> written = syncAwait(cheques.listCheques(byNumber)).data;
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].amount, total / 4);
        // Only the cash half reaches the account. The cheque is still pending and moves no money.
        EXPECT_EQ(syncAwait(treasury.getBalanceSummary()).cashTotal, cashBefore + total / 2);
        // The pending cheque lowers the customer's debt as well: a total of 1003 adds 1003 - 501 -
        // 250 = 252.
        EXPECT_EQ(syncAwait(parties().getParty(customer.id)).outstandingBalance.value_or(0),
                  owedBefore + total - total / 2 - total / 4);
        closeForms();
    }
}

// A draft is deleted by its id alone, while an issued invoice also needs its number typed.
// Afterwards both must be reported as not found.
TEST_F(InvoiceSettlementFlowTest, ADraftIsDeletedAndAnIssuedInvoiceErasedByItsTypedNumber)
{
    InvoiceFormController& draftForm = saleOfCovers(1);
    const qint64 draft = syncAwait(draftForm.saveDraft());
    closeForms();
    syncAwait(invoices().deleteInvoice(draft));

    const qint64 issued = issuedSaleOfCovers(1);
    const QString number = invoiceNumbered(issued).number.value_or(QString());
    // With an empty number, the case that types only blanks would match and the cases would mean
    // nothing.
    ASSERT_FALSE(number.isEmpty());
    struct EraseCase
    {
        const char* name;
        QString typed;
        bool erases;
    };
    // The case that erases has to stay last, since the refusals need the invoice to be still
    // there. The first case adds a digit to the right number, so a number that merely begins with
    // the right one must be refused.
    const std::vector<EraseCase> cases{
        {"another number", number + QStringLiteral("0"), false},
        {"nothing", QStringLiteral("  "), false},
        {"its number in Persian digits between blanks",
         QStringLiteral("  ") + toPersianDigits(number) + QStringLiteral(" "), true},
    };
    for (const EraseCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // A refusal arrives as an exception, so reaching the next line means the invoice was
            // erased. Both outcomes are compared with what the case expects.
            syncAwait(invoices().eraseInvoice(issued, c.typed));
            EXPECT_TRUE(c.erases) << "erased with a wrong number";
        } catch (const InvoicingException& error) {
            EXPECT_FALSE(c.erases) << error.message().toStdString();
            // The refusal must state its own reason and not the generic text.
            EXPECT_NE(error.message(), genericFallbackText());
        }
    }

    // The deleted draft and the erased invoice have to answer alike, with the same message.
    for (const qint64 gone : {draft, issued}) {
        try {
            syncAwait(invoices().getInvoice(gone));
            ADD_FAILURE() << "invoice " << gone << " is still there";
        } catch (const InvoicingException& error) {
            EXPECT_EQ(error.message(), QStringLiteral("فاکتور پیدا نشد."));
        }
    }
}

} // namespace
} // namespace orvane
