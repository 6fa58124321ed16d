/*
 * Checks the rules that settle how an invoice is paid: which term the form's flags stand for, what
 * a part payment proposes and leaves, which due date a chip means, which account a picker shows,
 * what is still open, and how typed numbers are cleaned. These are free functions tested on plain
 * values. The last test joins them to the form controller: adoptShownSettlementAccounts writes the
 * account a picker would show into the form or its mixed rows, so what is displayed and what is
 * stored agree.
 */
#include "invoice_form_test_support.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/settlement_terms.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace orvane {
namespace {

TreasuryAccount termsAccount(qint64 id, TreasuryAccountType type, bool active = true)
{
    TreasuryAccount account;
    account.id = id;
    account.type = type;
    account.name = QStringLiteral("حساب %1").arg(id);
    account.isActive = active;
    return account;
}

// A part payment is a cash payment with an amount: paidInCash alone reads as full, and with
// paidAmount set to 10 it reads as part. With no flag set the invoice is on credit.
TEST(SettlementTerms, TheChosenTermFollowsTheFormsFlags)
{
    const struct
    {
        const char* name;
        std::function<void(InvoiceFormState&)> set;
        PaymentTerm term;
    } cases[] = {
        {"nothing chosen", [](InvoiceFormState&) {}, PaymentTerm::credit},
        {"cash", [](InvoiceFormState& f) { f.paidInCash = true; }, PaymentTerm::full},
        {"a part",
         [](InvoiceFormState& f) {
             f.paidInCash = true;
             f.paidAmount = 10;
         },
         PaymentTerm::part},
        {"mixed without rows", [](InvoiceFormState& f) { f.mixedSettlement = true; },
         PaymentTerm::mixed},
    };
    for (const auto& c : cases) {
        // A fresh form for each case keeps the flags of one from leaking into the next.
        InvoiceFormState form;
        c.set(form);
        EXPECT_EQ(paymentTermOf(form), c.term) << c.name;
    }
    // Terms can be chosen only while the invoice is not being revised and nothing has been paid on
    // it.
    EXPECT_TRUE(paymentTermsOpen(false, 0));
    EXPECT_FALSE(paymentTermsOpen(true, 0)) << "revising an issued invoice";
    EXPECT_FALSE(paymentTermsOpen(false, 1)) << "something is paid already";
}

TEST(SettlementTerms, PartPaymentsProposeHalfAndKeepWhatIsOpenWithinTheTotal)
{
    const struct
    {
        std::int64_t total;
        std::int64_t proposed;
    } proposals[] = {{1'000'001, 500'000}, {2, 1}, {1, 1}, {0, 0}};
    // Half is rounded down, so 1,000,001 proposes 500,000, but a total of 1 proposes 1 rather than
    // 0. Only an empty total proposes nothing.
    for (const auto& c : proposals)
        EXPECT_EQ(proposedPartPayment(c.total), c.proposed) << c.total;

    // The remainder stays between 0 and the total: paying 1,001 of 1,000 leaves 0 and is reported
    // as exceeding, and paying -5 leaves 1,000. In the last row a plain total minus paid would
    // overflow, so the limits must hold without relying on that subtraction.
    const struct
    {
        std::int64_t total;
        std::int64_t paid;
        std::int64_t remaining;
        bool exceeds;
    } parts[] = {
        {1000, 400, 600, false},
        {1000, 1000, 0, false},
        {1000, 1001, 0, true},
        {1000, -5, 1000, false},
        {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
         std::numeric_limits<std::int64_t>::max(), false},
    };
    for (const auto& c : parts) {
        EXPECT_EQ(partPaymentRemaining(c.total, c.paid), c.remaining) << c.total << " " << c.paid;
        EXPECT_EQ(partPaymentExceedsTotal(c.total, c.paid), c.exceeds) << c.paid;
    }
    EXPECT_FALSE(partPaymentExceedsTotal(1000, std::nullopt));
}

TEST(SettlementTerms, DueChipsCountFromTheInvoiceDateElseToday)
{
    const QDate today(2025, 3, 21);
    InvoiceFormState form;
    EXPECT_EQ(dueChipDate(std::nullopt, today, 7), QDate(2025, 3, 28));
    // Seven days from 25 February 2025 cross the end of a 28-day month and land on 4 March.
    EXPECT_EQ(dueChipDate(QDate(2025, 2, 25), today, 7), QDate(2025, 3, 4));
    form.dueDate = QDate(2025, 3, 28);
    EXPECT_TRUE(dueChipSelected(form, today, 7));
    EXPECT_FALSE(dueChipSelected(form, today, 14));
    // The due date stays at 28 March while the base moves from 21 to 14 March, so the matching
    // chip changes from 7 days to 14. Selection follows from the dates, and changing the invoice
    // date alone can move it.
    form.date = QDate(2025, 3, 14);
    EXPECT_FALSE(dueChipSelected(form, today, 7)) << "counted from the invoice date now";
    EXPECT_TRUE(dueChipSelected(form, today, 14));
    form.dueDate.reset();
    EXPECT_FALSE(dueChipSelected(form, today, 14));
}

TEST(SettlementTerms, PickersShowTheChosenAccountElseTheFirstCashBox)
{
    // The ids are out of order, and the lowest one, 1, is an inactive cash box, so both sorting
    // and filtering show in the result.
    const std::vector<TreasuryAccount> listed{termsAccount(9, TreasuryAccountType::cash),
                                              termsAccount(2, TreasuryAccountType::bank),
                                              termsAccount(5, TreasuryAccountType::cash),
                                              termsAccount(1, TreasuryAccountType::cash, false)};
    const std::vector<TreasuryAccount> active = settlementAccounts(listed);
    std::vector<qint64> ids;
    for (const TreasuryAccount& account : active)
        ids.push_back(account.id);
    EXPECT_EQ(ids, (std::vector<qint64>{2, 5, 9})) << "active only, by id";
    EXPECT_TRUE(settlementAccountPickerShown(active));
    // With a single account there is nothing to pick, so no picker appears.
    EXPECT_FALSE(settlementAccountPickerShown({active.front()}));

    // A chosen account is shown only if it is among those offered. Otherwise the cash box with the
    // lowest id is taken, 5 here, although bank account 2 sorts before it. With no cash box the
    // first account by id serves, 3 rather than 4, and with no accounts there is none.
    const struct
    {
        std::vector<TreasuryAccount> accounts;
        std::optional<qint64> chosen;
        std::optional<qint64> shown;
    } cases[] = {
        {active, 9, 9},
        {active, std::nullopt, 5},
        {active, 1, 5}, // inactive: not offered
        {active, 404, 5},
        {settlementAccounts({termsAccount(4, TreasuryAccountType::bank),
                             termsAccount(3, TreasuryAccountType::unknown)}),
         std::nullopt, 3},
        {{}, 9, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<TreasuryAccount> shown = shownSettlementAccount(c.accounts, c.chosen);
        EXPECT_EQ(shown ? std::optional(shown->id) : std::nullopt, c.shown)
            << c.chosen.value_or(-1);
    }
}

TEST(SettlementTerms, TheBalanceAndNewRowsTakeWhatIsStillOpen)
{
    // The cheque has an amount and nothing else; rows count towards the balance before they are
    // complete.
    const std::vector<SettlementPayment> covering{SettlementPayment::treasury(400'000),
                                                  SettlementPayment::cheque(600'000)};
    EXPECT_EQ(settlementBalance(covering, 1'000'000).paid, 1'000'000);
    EXPECT_EQ(settlementBalance(covering, 1'000'000).remaining, 0);
    // Unlike partPaymentRemaining, the balance goes below zero when the rows pay too much.
    EXPECT_EQ(settlementBalance(covering, 900'000).remaining, -100'000);
    EXPECT_EQ(settlementBalance({}, 700).remaining, 700);

    // The new row takes 1,000 - 300 = 700. When the rows already overpay, as in the next check, it
    // starts at 0 and not at the negative remainder.
    const SettlementPayment cheque =
        newSettlementRow(SettlementPaymentType::cheque, {SettlementPayment::treasury(300)}, 1000);
    EXPECT_EQ(cheque, SettlementPayment::cheque(700));
    EXPECT_EQ(newSettlementRow(SettlementPaymentType::treasury, covering, 900'000),
              SettlementPayment::treasury(0))
        << "nothing is open";
    // Two rows of the maximum add up past 64 bits, yet max - 2 * max = -max fits, so the sum must
    // be kept from wrapping on the way.
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(
        settlementBalance({SettlementPayment::treasury(max), SettlementPayment::treasury(max)}, max)
            .remaining,
        -max)
        << "summed without wrapping";
}

// Persian and Arabic digits become Latin in both fields. A cheque number keeps other characters,
// so the hyphen in 12-34 stays, while a Sayad id keeps digits alone and stops at 16: seventeen
// typed digits lose the last one.
TEST(SettlementTerms, TypedChequeNumbersAndSayadIdsKeepLatinDigits)
{
    const struct
    {
        const char* typed;
        const char* number;
        const char* sayad;
    } cases[] = {
        {"۱۲۳۴۵۶", "123456", "123456"},
        {"١٢٣", "123", "123"},
        {"12-۳4", "12-34", "1234"},
        {"۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶۷", "12345678901234567", "1234567890123456"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typedChequeNumber(QString::fromUtf8(c.typed)), QString::fromUtf8(c.number))
            << c.typed;
        EXPECT_EQ(typedSayadId(QString::fromUtf8(c.typed)), QString::fromUtf8(c.sayad)) << c.typed;
    }
    // An empty or blank id is not wrong, because the Sayad id is optional; once something is
    // typed, 15 digits are too few and 16 pass.
    EXPECT_FALSE(sayadIdLooksWrong(QString()));
    EXPECT_FALSE(sayadIdLooksWrong(QStringLiteral("   ")));
    EXPECT_TRUE(sayadIdLooksWrong(QStringLiteral("123456789012345")));
    EXPECT_FALSE(sayadIdLooksWrong(QStringLiteral("1234567890123456")));
}

class SettlementAccountsTest : public testing::InvoiceFormFixture
{
};

// What a picker shows is what the issue sends: the shown account is written into the form.
TEST_F(SettlementAccountsTest, TheShownAccountIsWrittenIntoTheFormAndItsRows)
{
    // The same form is used to the end, so each step starts from the state the one before it left.
    InvoiceFormController& form = open(invoiceFormControllerProvider);
    const std::vector<TreasuryAccount> two{termsAccount(8, TreasuryAccountType::bank),
                                           termsAccount(6, TreasuryAccountType::cash)};

    adoptShownSettlementAccounts(form, two);
    EXPECT_EQ(form.state().treasuryAccountId, std::nullopt) << "on account: no picker shown";

    form.setPaidInCash(true);
    adoptShownSettlementAccounts(form, {two.front()});
    EXPECT_EQ(form.state().treasuryAccountId, std::nullopt) << "one account: no picker shown";
    adoptShownSettlementAccounts(form, two);
    EXPECT_EQ(form.state().treasuryAccountId, 6) << "the cash box the picker shows";
    form.setTreasuryAccountId(8);
    adoptShownSettlementAccounts(form, two);
    EXPECT_EQ(form.state().treasuryAccountId, 8) << "the user's choice stays";

    // In a mixed settlement each treasury row is settled by its own account. The row without one
    // gets 6, the picker's default, and not the 8 chosen earlier for the form as a whole.
    form.setMixedSettlement(true);
    form.addSettlementPayment(SettlementPayment::treasury(100));
    form.addSettlementPayment(SettlementPayment::cheque(200));
    form.addSettlementPayment(SettlementPayment::treasury(300, 8));
    form.addSettlementPayment(SettlementPayment::treasury(400, 77));
    adoptShownSettlementAccounts(form, two);
    // Stops the test on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(form.state().payments.size(), 4u);
    EXPECT_EQ(form.state().payments[0], SettlementPayment::treasury(100, 6));
    EXPECT_EQ(form.state().payments[1], SettlementPayment::cheque(200)) << "cheques take none";
    EXPECT_EQ(form.state().payments[2], SettlementPayment::treasury(300, 8));
    EXPECT_EQ(form.state().payments[3], SettlementPayment::treasury(400, 6)) << "77 is not listed";

    // A copy, not a reference, so the later comparison is with the state as it was before the
    // second call.
    const InvoiceFormState before = form.state();
    adoptShownSettlementAccounts(form, two);
    EXPECT_EQ(form.state(), before) << "a second look changes nothing";
}

} // namespace
} // namespace orvane
