/*
 * Checks that equality and qHash of the treasury value types agree with each other and take every
 * listed field into account. The builders give fully filled values, from which the tests make
 * equal pairs or copies with a single change, and the shared hash checks compare them. Two further
 * tests cover what such changes do not: the same text placed in a neighbouring field, and cheques
 * used as members of a QSet. A field added to one of these types needs a value in its builder and
 * a row in its table.
 */
#include "support/value_hash_checks.h"
#include "treasury/models/cheque.h"
#include "treasury/models/treasury_account.h"
#include "treasury/models/treasury_values.h"

#include <QSet>
#include <QTimeZone>

// Named apart: the area's tests share one unity translation unit.
namespace orvane::treasury_hash_test {
namespace {

namespace checks = hash_checks;

ChequeInvoiceApplication application(qint64 paymentId, qint64 invoiceId, qint64 amount)
{
    // The invoice number follows from the id, so invoice 40 gets INV-40. Two calls with the same
    // arguments give equal values.
    return {paymentId, invoiceId, QStringLiteral("INV-%1").arg(invoiceId), amount};
}

Party chequeParty()
{
    // The outstanding balance is left out here, so that setting it to 0 in the table below counts
    // as a change.
    Party party;
    party.id = 5;
    party.type = PartyType::customer;
    party.name = QStringLiteral("آفتاب");
    party.isActive = true;
    return party;
}

Cheque fullCheque()
{
    // Every optional that the table below resets has a value here, since resetting an empty one
    // would change nothing. The amounts also add up: 2000000 and 1000000 applied plus 2000000
    // unapplied make 5000000.
    Cheque cheque;
    cheque.id = 12;
    cheque.direction = ChequeDirection::receivable;
    cheque.chequeNumber = QStringLiteral("778899");
    cheque.bankName = QStringLiteral("ملت");
    cheque.sayadId = QStringLiteral("1234567890123456");
    cheque.dueDate = QDateTime(QDate(2025, 4, 1), QTime(0, 0), QTimeZone::utc());
    cheque.status = ChequeStatus::inHand;
    cheque.amount = 5000000;
    cheque.partyId = 5;
    cheque.party = chequeParty();
    cheque.photoUrl = QStringLiteral("https://files.example/c/12.jpg");
    cheque.invoiceApplications = {application(3, 40, 2000000), application(4, 41, 1000000)};
    cheque.unappliedAmount = 2000000;
    return cheque;
}

TreasuryAccount bankAccount()
{
    // The values are matched to fields by position, so the order must follow the declaration: id,
    // type, name, bank name, account number, IBAN, ledger account, active. Three neighbouring
    // fields hold text, and a swap among them would still compile.
    return {7,
            TreasuryAccountType::bank,
            QStringLiteral("حساب جاری"),
            QStringLiteral("ملی"),
            QStringLiteral("0101"),
            QStringLiteral("IR000000000000000000000001"),
            310,
            true};
}

TEST(TreasuryHashTest, EqualValuesHashAlike)
{
    checks::expectEqualAndHashAlike(fullCheque(), fullCheque());
    // A default cheque covers the case in which the optionals and the list of applications are
    // empty.
    checks::expectEqualAndHashAlike(Cheque{}, Cheque{});
    checks::expectEqualAndHashAlike(application(3, 40, 2), application(3, 40, 2));
    checks::expectEqualAndHashAlike(bankAccount(), bankAccount());
    checks::expectEqualAndHashAlike(TreasuryBalanceSummary{9, 4, 5},
                                    TreasuryBalanceSummary{9, 4, 5});
    checks::expectEqualAndHashAlike(
        PosCardPayment{QStringLiteral("r1"), QStringLiteral("f1"), QStringLiteral("6037****1234"),
                       QStringLiteral("T-1")},
        PosCardPayment{QStringLiteral("r1"), QStringLiteral("f1"), QStringLiteral("6037****1234"),
                       QStringLiteral("T-1")});

    // The same instant written in another zone is the same due date.
    Cheque elsewhere = fullCheque();
    // The offset is 12600 seconds, or +03:30, so midnight UTC is written as 03:30 on the same day.
    // Cheques compare the instant alone, whereas ChequeListQuery also tells zones apart, so the
    // hash here must not depend on the zone.
    elsewhere.dueDate = fullCheque().dueDate.toTimeZone(QTimeZone(3 * 3600 + 1800));
    checks::expectEqualAndHashAlike(fullCheque(), elsewhere);
}

TEST(TreasuryHashTest, EveryChequeFieldTellsChequesApart)
{
    // Each change has to start from a fresh full cheque: the row "no party" empties the optional
    // that the next two rows reach into. The rows on applications cover content, length and order,
    // so swapping two entries must give a different cheque.
    checks::expectEachChangeTellsApart<Cheque>(
        fullCheque(),
        {
            {"id", [](Cheque& c) { c.id = 13; }},
            {"direction", [](Cheque& c) { c.direction = ChequeDirection::payable; }},
            {"cheque number", [](Cheque& c) { c.chequeNumber = QStringLiteral("778898"); }},
            {"bank name", [](Cheque& c) { c.bankName = QStringLiteral("ملی"); }},
            {"sayad id", [](Cheque& c) { c.sayadId.reset(); }},
            {"due date", [](Cheque& c) { c.dueDate = c.dueDate.addDays(1); }},
            {"status", [](Cheque& c) { c.status = ChequeStatus::deposited; }},
            {"amount", [](Cheque& c) { c.amount = 5000001; }},
            {"party id", [](Cheque& c) { c.partyId = 6; }},
            {"no party", [](Cheque& c) { c.party.reset(); }},
            {"party's name", [](Cheque& c) { c.party->name = QStringLiteral("البرز"); }},
            {"party's balance", [](Cheque& c) { c.party->outstandingBalance = 0; }},
            {"photo", [](Cheque& c) { c.photoUrl.reset(); }},
            {"one application's amount",
             [](Cheque& c) { c.invoiceApplications[1].amount = 999999; }},
            {"one application fewer", [](Cheque& c) { c.invoiceApplications.pop_back(); }},
            {"one application more",
             [](Cheque& c) { c.invoiceApplications.push_back(application(5, 42, 1)); }},
            {"applications in another order",
             [](Cheque& c) { std::swap(c.invoiceApplications[0], c.invoiceApplications[1]); }},
            {"no applications", [](Cheque& c) { c.invoiceApplications.clear(); }},
            {"unapplied amount", [](Cheque& c) { c.unappliedAmount.reset(); }},
        });
}

TEST(TreasuryHashTest, EveryApplicationFieldTellsApplicationsApart)
{
    // The base is INV-40, so changing the invoice id to 41 leaves the number as it was, and each
    // row tests one field alone.
    checks::expectEachChangeTellsApart<ChequeInvoiceApplication>(
        application(3, 40, 2000000),
        {
            {"payment id", [](ChequeInvoiceApplication& a) { a.paymentId = 4; }},
            {"invoice id", [](ChequeInvoiceApplication& a) { a.invoiceId = 41; }},
            {"invoice number", [](ChequeInvoiceApplication& a) { a.invoiceNumber.reset(); }},
            {"amount", [](ChequeInvoiceApplication& a) { a.amount = 2000001; }},
        });
}

TEST(TreasuryHashTest, EveryAccountFieldTellsAccountsApart)
{
    // The type changes to unknown, which is an ordinary value for comparison and must differ from
    // bank like any other.
    checks::expectEachChangeTellsApart<TreasuryAccount>(
        bankAccount(),
        {
            {"id", [](TreasuryAccount& a) { a.id = 8; }},
            {"type", [](TreasuryAccount& a) { a.type = TreasuryAccountType::unknown; }},
            {"name", [](TreasuryAccount& a) { a.name = QStringLiteral("صندوق"); }},
            {"bank name", [](TreasuryAccount& a) { a.bankName.reset(); }},
            {"account number",
             [](TreasuryAccount& a) { a.accountNumber = QStringLiteral("0102"); }},
            {"iban", [](TreasuryAccount& a) { a.iban.reset(); }},
            {"ledger account", [](TreasuryAccount& a) { a.accountId = 311; }},
            {"active", [](TreasuryAccount& a) { a.isActive = false; }},
        });
}

TEST(TreasuryHashTest, EverySummaryAndCardPaymentFieldTellsThemApart)
{
    // The parts add up to the total, 4 and 5 to 9, but each row changes one number alone. The
    // three are compared as independent values.
    checks::expectEachChangeTellsApart<TreasuryBalanceSummary>(
        {9, 4, 5}, {
                       {"total", [](TreasuryBalanceSummary& s) { s.total = 10; }},
                       {"cash", [](TreasuryBalanceSummary& s) { s.cashTotal = 5; }},
                       {"bank", [](TreasuryBalanceSummary& s) { s.bankTotal = 4; }},
                   });
    checks::expectEachChangeTellsApart<PosCardPayment>(
        {QStringLiteral("r1"), QStringLiteral("f1"), QStringLiteral("6037****1234"),
         QStringLiteral("T-1")},
        {
            {"reservation number", [](PosCardPayment& p) { p.resNum = QStringLiteral("r2"); }},
            {"reference number", [](PosCardPayment& p) { p.refNum = QStringLiteral("f2"); }},
            {"masked card", [](PosCardPayment& p) { p.maskedPan.reset(); }},
            {"terminal", [](PosCardPayment& p) { p.terminalId = QStringLiteral("T-2"); }},
        });
}

// Both values of a pair hold the same texts and differ only in which field is empty. A hash that
// skipped empty optionals, or combined fields without regard to their order, would give the same
// result for both.
TEST(TreasuryHashTest, AValueInTheNeighbouringFieldHashesApart)
{
    const QString text = QStringLiteral("0101");
    const struct
    {
        const char* name;
        std::size_t one;
        std::size_t other;
    } cases[] = {
        {"bank name or account number",
         qHash(TreasuryAccount{1, TreasuryAccountType::bank, text, text, {}, {}, 1, true}),
         qHash(TreasuryAccount{1, TreasuryAccountType::bank, text, {}, text, {}, 1, true})},
        {"account number or iban",
         qHash(TreasuryAccount{1, TreasuryAccountType::bank, text, {}, text, {}, 1, true}),
         qHash(TreasuryAccount{1, TreasuryAccountType::bank, text, {}, {}, text, 1, true})},
        {"masked card or terminal", qHash(PosCardPayment{text, text, text, {}}),
         qHash(PosCardPayment{text, text, {}, text})},
    };
    for (const auto& c : cases)
        EXPECT_NE(c.one, c.other) << c.name;
}

TEST(TreasuryHashTest, ChequesKeyASet)
{
    Cheque other = fullCheque();
    // Only a value nested inside the first application differs, and that must be enough to make a
    // separate member of the set.
    other.invoiceApplications[0].amount = 1;
    const QSet<Cheque> cheques{fullCheque(), fullCheque(), other};
    // The two equal cheques merge into one and the changed one stays apart, which leaves two of
    // the three. The lookup below uses a newly built cheque, so it succeeds by value and not by
    // identity.
    EXPECT_EQ(cheques.size(), 2);
    EXPECT_TRUE(cheques.contains(fullCheque()));
}

} // namespace
} // namespace orvane::treasury_hash_test
