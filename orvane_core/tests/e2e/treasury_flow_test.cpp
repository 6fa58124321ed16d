// Money with a party end to end through the treasury and party clients and controllers against
// the stand-in: an account, a receipt settling an invoice, a transfer, the summary and the
// statement, erasing the receipt; a cheque with its photo paying two invoices through its life;
// a card-payment request.
#include "dashboard/dashboard_providers.h"
#include "e2e/invoicing_flow_fixture.h"
#include "parties/party_actions.h"
#include "parties/party_statement_controller.h"
#include "parties/party_statement_export.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_repository.h"
#include "treasury/cheque_form_controller.h"
#include "treasury/cheque_list_controller.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_balance_summary_controller.h"
#include "treasury/treasury_providers.h"

#include "api/idempotency.h"
#include "treasury/treasury_exception.h"

#include <algorithm>

namespace orvane {
namespace {

using testing::syncAwait;

class TreasuryFlowTest : public testing::InvoicingFlowFixture
{
protected:
    // Runs before each test, so the customer starts with no invoices, cheques or statement rows.
    // The rate is fetched here because issuedSale waits for the form to show it.
    void SetUp() override
    {
        customer = newParty(QStringLiteral("مشتری خزانه"), PartyType::customer);
        cover = productCoded(QStringLiteral("D-1201"));
        rate = syncAwait(settings().getSettings()).vatRatePercent;
        cash = cashAccountId();
    }

    // Issues a one-line sale to the customer through the real form and returns its id, or 0 when
    // the form holds none after issuing. The form must have its settings before the line is added,
    // and the id is copied out before the forms are closed.
    qint64 issuedSale(double quantity)
    {
        InvoiceFormController& form = openForm(invoiceFormControllerProvider);
        awaitFormSettings(form, rate);
        form.setParty(customer);
        form.addLine(cover, {.quantity = quantity});
        syncAwait(form.issue());
        const qint64 id = form.invoiceId().value_or(0);
        closeForms();
        return id;
    }

    // The listener does nothing because the tests poll the state themselves; what matters is that
    // the subscription is kept in the fixture, so the provider stays listened to for the rest of
    // the test.
    template<typename Entry> void watch(const Entry& entry)
    {
        watching.push_back(program->listen(entry, [](auto&&...) {}));
    }

    // Reading the notifier gives the controller to call writes on; reading the provider itself, as
    // the helpers below do, gives its state.
    TreasuryAccountListController& accounts()
    {
        return program->read(treasuryAccountListControllerProvider.notifier());
    }

    // Polls until the controller holds a loaded summary and returns a copy. A loaded state may
    // still predate a recent write, so callers that expect a change wrap this in their own
    // driveUntil. If the wait runs out, a failure is recorded and a default summary comes back.
    TreasuryBalanceSummary loadedSummary()
    {
        TreasuryBalanceSummary summary;
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
        // void.
        EXPECT_TRUE(testing::driveUntil([&] {
            const auto state = program->read(treasuryBalanceSummaryControllerProvider);
            if (const auto* loaded = std::get_if<TreasuryBalanceSummaryLoaded>(&state)) {
                summary = loaded->summary;
                return true;
            }
            return false;
        }));
        return summary;
    }

    // Works like loadedSummary, for the controller belonging to one query. The statement is copied
    // out because the pointer is only good while the local state lives.
    PartyStatementLoaded loadedStatement(const PartyStatementQuery& query)
    {
        PartyStatementLoaded statement;
        EXPECT_TRUE(testing::driveUntil([&] {
            const auto state = program->read(partyStatementControllerProvider(query));
            if (const auto* loaded = std::get_if<PartyStatementLoaded>(&state)) {
                statement = *loaded;
                return true;
            }
            return false;
        }));
        return statement;
    }

    // Waits for the list of this query to load, then returns its ids in list order. If the wait
    // fails, std::get below throws, which ends the test instead of passing off an empty list as a
    // result.
    std::vector<qint64> chequeIds(const ChequeListQuery& query)
    {
        std::vector<qint64> ids;
        EXPECT_TRUE(testing::driveUntil([&] {
            return std::holds_alternative<ChequeListLoaded>(
                program->read(chequeListControllerProvider(query)));
        }));
        const auto state = program->read(chequeListControllerProvider(query));
        for (const Cheque& cheque : std::get<ChequeListLoaded>(state).cheques)
            ids.push_back(cheque.id);
        return ids;
    }

    Party customer;
    Product cover;
    // VAT percentage from the settings, which a newly opened form must show before lines are
    // added.
    double rate = 0;
    qint64 cash = 0;
    // Holds the subscriptions made by watch until the fixture is destroyed.
    std::vector<Subscription> watching;
};

// The sale puts the total on the customer's account, the receipt clears it, and erasing the
// receipt brings it back, while the transfer between own accounts stays in place.
TEST_F(TreasuryFlowTest, AReceiptAndATransferShowInTheSummaryAndTheStatementUntilErased)
{
    const qint64 saleId = issuedSale(2);
    const qint64 total = invoiceNumbered(saleId).total;
    // Keeps the later transfer of 1000 below what the receipt puts into the new bank account.
    ASSERT_GT(total, 1000);

    watch(treasuryAccountListControllerProvider);
    watch(treasuryBalanceSummaryControllerProvider);
    // Baseline for the comparisons below, taken before the bank account exists.
    const TreasuryBalanceSummary before = loadedSummary();

    const TreasuryAccount bank =
        syncAwait(accounts().create({.type = TreasuryAccountType::bank,
                                     .name = QStringLiteral("حساب جاری ملت"),
                                     .bankName = QStringLiteral("ملت"),
                                     .iban = QStringLiteral("IR120000000000000000000001")}));
    EXPECT_EQ(bank.type, TreasuryAccountType::bank);
    EXPECT_TRUE(std::ranges::any_of(program->read(treasuryAccountListControllerProvider).accounts,
                                    [&](const TreasuryAccount& a) { return a.id == bank.id; }));

    TreasuryTransactionDraft receipt;
    receipt.treasuryAccountId = bank.id;
    receipt.type = TreasuryTransactionType::receipt;
    receipt.reason = TreasuryTransactionReason::partySettlement;
    receipt.amount = total;
    receipt.date = clock.now();
    receipt.partyId = customer.id;
    receipt.invoiceId = saleId;
    // The key belongs to the draft, so sending the same draft twice repeats it. Were the second
    // call counted, the summary would rise by twice the total.
    receipt.idempotencyKey = newIdempotencyKey();
    syncAwait(accounts().recordTransaction(receipt));
    // The same key again is the same receipt, not a second one.
    syncAwait(accounts().recordTransaction(receipt));
    EXPECT_EQ(invoiceNumbered(saleId).outstandingTotal, 0);
    EXPECT_EQ(invoiceNumbered(saleId).status, InvoiceStatus::paid);

    // Moves money between two own accounts, so it shifts the bank and cash totals but not their
    // sum.
    syncAwait(accounts().transfer(
        {bank.id, cash, 1000, clock.now(), QStringLiteral("به صندوق"), newIdempotencyKey()}));
    ASSERT_TRUE(testing::driveUntil([&] { return loadedSummary().total == before.total + total; }));
    // With a sale of 5000, the bank gains 5000 - 1000 = 4000 and cash gains 1000, which together
    // are the 5000 received.
    EXPECT_EQ(loadedSummary().bankTotal, before.bankTotal + total - 1000);
    EXPECT_EQ(loadedSummary().cashTotal, before.cashTotal + 1000);

    const PartyStatementQuery query{customer.id, std::nullopt, std::nullopt};
    watch(partyStatementControllerProvider(query));
    const PartyStatementLoaded settled = loadedStatement(query);
    // The sale and a single receipt; a duplicate receipt would make a third row.
    ASSERT_EQ(settled.rows.size(), 2u);
    // The sale's row opens the sale; the money's row opens nothing.
    EXPECT_EQ(partyStatementRowRoute(settled.rows[0]), QStringLiteral("/invoices/%1").arg(saleId));
    EXPECT_EQ(settled.rows[0].sourceId, QString::number(saleId));
    // The sale is a debit and the receipt an equal credit, so the closing balance below comes to
    // 0.
    EXPECT_EQ(settled.rows[0].debit, total);
    EXPECT_FALSE(settled.rows[0].canErase);
    const PartyStatementRow& money = settled.rows[1];
    EXPECT_EQ(money.credit, total);
    // The doubled backslashes are C++ escapes; the value sent by the server has single ones.
    EXPECT_EQ(money.sourceType, QStringLiteral("App\\Models\\TreasuryTransaction"));
    EXPECT_EQ(partyStatementRowRoute(money), std::nullopt);
    EXPECT_TRUE(money.canErase);
    // Must be present, as it is dereferenced for the erasure below.
    ASSERT_TRUE(money.treasuryTransactionId);
    EXPECT_EQ(settled.closingBalance, 0);
    // The fallback of -1 makes a missing balance fail instead of passing as 0.
    EXPECT_EQ(syncAwait(parties().getParty(customer.id)).outstandingBalance.value_or(-1), 0);

    // Erasing it from the statement reopens the invoice and rebuilds every statement.
    syncAwait(program->read(partyActionsProvider)
                  ->eraseTreasuryTransaction(customer.id, *money.treasuryTransactionId));
    ASSERT_TRUE(testing::driveUntil([&] { return loadedStatement(query).rows.size() == 1; }));
    EXPECT_EQ(loadedStatement(query).closingBalance, total);
    EXPECT_EQ(invoiceNumbered(saleId).outstandingTotal, total);
    // Only the receipt is undone. The transfer still stands, so the bank ends 1000 below where it
    // began: + total - 1000 - total.
    ASSERT_TRUE(
        testing::driveUntil([&] { return loadedSummary().bankTotal == before.bankTotal - 1000; }));
}

// Follows one cheque from registration through deposit to clearing, checking the invoices, both
// cheque lists and the bank total, then tries a bounce that comes too late.
TEST_F(TreasuryFlowTest, AChequeWithAPhotoPaysTwoInvoicesThroughItsLife)
{
    const qint64 first = issuedSale(1);
    const qint64 second = issuedSale(1);
    const qint64 firstTotal = invoiceNumbered(first).total;
    const qint64 secondTotal = invoiceNumbered(second).total;

    watch(treasuryAccountListControllerProvider);
    const TreasuryAccount bank = syncAwait(
        accounts().create({.type = TreasuryAccountType::bank, .name = QStringLiteral("حساب چک")}));
    watch(treasuryBalanceSummaryControllerProvider);
    const TreasuryBalanceSummary before = loadedSummary();
    // Two filters over the same cheques: this one drops the cheque once it is deposited, while the
    // customer's list keeps it.
    const ChequeListQuery soon = ChequeListQuery::dueSoon(clock.now());
    const ChequeListQuery ofCustomer{.partyId = customer.id};
    watch(chequeListControllerProvider(soon));
    watch(chequeListControllerProvider(ofCustomer));
    watch(chequeFormControllerProvider);
    ChequeFormController& writes = program->read(chequeFormControllerProvider.notifier());

    NewCheque draft;
    draft.accountId = 1103;
    // 500 more than both invoices together, so that part of the cheque has no invoice to go to.
    draft.amount = firstTotal + secondTotal + 500;
    draft.bankName = QStringLiteral("ملت");
    draft.chequeNumber = QStringLiteral("778899");
    draft.direction = ChequeDirection::receivable;
    // Two days ahead, which falls within the due-soon list checked below.
    draft.dueDate = clock.now().date().addDays(2);
    draft.idempotencyKey = newIdempotencyKey();
    // Each pair is the amount, then the invoice id. Both are integers, so swapping them would
    // still compile. The second invoice is deliberately left 10 short.
    draft.allocations = {{firstTotal, first}, {secondTotal - 10, second}};
    draft.partyId = customer.id;
    draft.photo = ChequePhoto{QStringLiteral("cheque.jpg"), QByteArray("\xff\xd8\xff\xe0photo", 8)};
    draft.sayadId = QStringLiteral("1234567890123456");
    const Cheque cheque = syncAwait(writes.registerCheque(draft));
    ASSERT_EQ(cheque.invoiceApplications.size(), 2u);
    EXPECT_EQ(cheque.invoiceApplications[0].invoiceId, first);
    EXPECT_EQ(cheque.invoiceApplications[1].amount, secondTotal - 10);
    // The 500 above the invoices plus the 10 held back from the second one.
    EXPECT_EQ(cheque.unappliedAmount, 510);
    EXPECT_TRUE(cheque.photoUrl);
    EXPECT_EQ(cheque.party->id, customer.id);
    EXPECT_EQ(invoiceNumbered(first).outstandingTotal, 0);
    EXPECT_EQ(invoiceNumbered(second).outstandingTotal, 10);

    // The list reloads after the write, so the new cheque may take a moment to appear.
    ASSERT_TRUE(testing::driveUntil([&] {
        const auto ids = chequeIds(soon);
        return std::ranges::find(ids, cheque.id) != ids.end();
    }));
    // The whole list can be compared because the customer is new and has no other cheque.
    EXPECT_EQ(chequeIds(ofCustomer), std::vector<qint64>{cheque.id});

    EXPECT_EQ(syncAwait(writes.deposit(cheque.id)).status, ChequeStatus::deposited);
    // The write reloads every list with its own filters: no longer in hand, no longer due soon.
    ASSERT_TRUE(testing::driveUntil([&] {
        const auto ids = chequeIds(soon);
        return std::ranges::find(ids, cheque.id) == ids.end();
    }));
    EXPECT_EQ(chequeIds(ofCustomer), std::vector<qint64>{cheque.id});

    // Clearing names the account that receives the money; the bank total is expected to move only
    // after this step, by the full amount including the unapplied 510.
    const Cheque cleared = syncAwait(writes.clear(cheque.id, clock.now().date(), bank.id));
    EXPECT_EQ(cleared.status, ChequeStatus::cleared);
    // The money lands in the account it was cleared into.
    ASSERT_TRUE(testing::driveUntil(
        [&] { return loadedSummary().bankTotal == before.bankTotal + draft.amount; }));
    // A cleared cheque can no longer bounce. The refusal reaches the caller as an exception and is
    // also left as an error in the form's state.
    EXPECT_THROW(syncAwait(writes.bounce(cheque.id, clock.now().date())), TreasuryException);
    EXPECT_TRUE(program->read(chequeFormControllerProvider).hasError());
    // Asks the repository directly, past the list controllers, so the comparison below sets a
    // fresh answer from the server against the cheque that clear returned.
    const ChequePage page =
        syncAwait(program->read(chequeRepositoryProvider)
                      ->listCheques({.status = ChequeStatus::cleared, .partyId = customer.id}));
    ASSERT_EQ(page.data.size(), 1u);
    EXPECT_EQ(page.data[0], cleared);
}

// Pairs a terminal, sends it a payment request for an unpaid sale, and cancels that request.
TEST_F(TreasuryFlowTest, ACardPaymentRequestIsCreatedAndReadBack)
{
    const qint64 saleId = issuedSale(1);
    PosRemoteRepository& pos = *program->read(posRemoteRepositoryProvider);
    watch(posRemoteAvailableProvider);
    watch(posTerminalsProvider);
    // Without waiting for the terminals to load, the check for unavailability below could pass
    // merely because nothing had arrived yet.
    ASSERT_TRUE(
        testing::driveUntil([&] { return !program->read(posTerminalsProvider).isLoading(); }));
    EXPECT_FALSE(program->read(posRemoteAvailableProvider));

    const PosPairing pairing = syncAwait(pos.pair(QStringLiteral("پیشخوان"), cash));
    EXPECT_FALSE(pairing.deviceSecret.isEmpty());
    // The pairing went through the repository, so the terminal list is invalidated to be fetched
    // again; availability turns true once it holds the new terminal.
    program->invalidate(posTerminalsProvider);
    ASSERT_TRUE(testing::driveUntil([&] { return program->read(posRemoteAvailableProvider); }));

    // Kept in a variable because the same key is sent a second time below.
    const QString key = newIdempotencyKey();
    const PosPaymentRequest created =
        syncAwait(pos.createRequest(saleId, pairing.terminal.id, false, key));
    EXPECT_EQ(created.status, PosRequestStatus::pending);
    EXPECT_EQ(created.invoiceId, saleId);
    // No amount was passed in; the request takes what the invoice still owes.
    EXPECT_EQ(created.amount, invoiceNumbered(saleId).outstandingTotal);
    EXPECT_TRUE(created.canCancel);
    EXPECT_EQ(syncAwait(pos.getRequest(created.id)), created);
    // The same key is the same request.
    EXPECT_EQ(syncAwait(pos.createRequest(saleId, pairing.terminal.id, false, key)), created);

    // Cancelling is final: a second attempt throws, and the request no longer counts as
    // unresolved.
    EXPECT_EQ(syncAwait(pos.cancel(created.id)).status, PosRequestStatus::cancelled);
    EXPECT_THROW(syncAwait(pos.cancel(created.id)), PosRemoteException);
    EXPECT_TRUE(syncAwait(pos.listUnresolved()).empty());
    EXPECT_FALSE(
        syncAwait(pos.realtimeAuth(QStringLiteral("1.2"), QStringLiteral("private-x"))).isEmpty());
}

// The receipt names the customer but no invoice, so it settles nothing and stands as credit on the
// account.
TEST_F(TreasuryFlowTest, MoneyOnAccountWithoutAnInvoiceIsInTheBalanceAndTheStatement)
{
    watch(treasuryAccountListControllerProvider);
    const PartyStatementQuery query{customer.id, std::nullopt, std::nullopt};
    watch(partyStatementControllerProvider(query));
    // Loads the statement while it is still empty, so the later row can only come from the
    // receipt.
    EXPECT_TRUE(loadedStatement(query).rows.empty());

    TreasuryTransactionDraft advance;
    advance.treasuryAccountId = cash;
    advance.type = TreasuryTransactionType::receipt;
    advance.reason = TreasuryTransactionReason::partySettlement;
    advance.amount = 70000;
    advance.date = clock.now();
    advance.partyId = customer.id;
    advance.description = QStringLiteral("پیش‌پرداخت");
    syncAwait(accounts().recordTransaction(advance));
    // The statement was already loaded before this receipt, so it has to be refreshed; in the
    // earlier test it was first opened after the money was recorded.
    program->read(partyActionsProvider)->refresh(customer.id);

    ASSERT_TRUE(testing::driveUntil([&] { return loadedStatement(query).rows.size() == 1; }));
    // Copied by value, because the statement it is taken from is a temporary that ends with this
    // line.
    const PartyStatementRow row = loadedStatement(query).rows[0];
    EXPECT_EQ(row.credit, 70000);
    EXPECT_EQ(row.description, QStringLiteral("پیش‌پرداخت"));
    EXPECT_TRUE(row.canErase);
    // Balance is debit minus credit: 0 - 70000 = -70000, negative because the customer has paid
    // ahead.
    EXPECT_EQ(loadedStatement(query).closingBalance, -70000);
    // Compared as an optional, so a missing balance does not equal the expected number and fails
    // the check.
    EXPECT_EQ(syncAwait(parties().getParty(customer.id)).outstandingBalance, -70000);

    syncAwait(program->read(partyActionsProvider)
                  ->eraseTreasuryTransaction(customer.id, row.treasuryTransactionId.value_or(0)));
    // With its only row erased the statement is empty again, and the balance fetched from the
    // server is back to 0.
    ASSERT_TRUE(testing::driveUntil([&] { return loadedStatement(query).rows.empty(); }));
    EXPECT_EQ(syncAwait(parties().getParty(customer.id)).outstandingBalance, 0);
}

} // namespace
} // namespace orvane
