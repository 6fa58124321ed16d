// The cash box and bank account form: the name a nameless bank account gets, what a new account
// and an edit send, and which ledger accounts it offers.

#include "treasury/treasury_account_form.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

namespace form = treasury_account_form;

// Sets only the bank fields and the name; opening balance, ledger account and active flag keep
// their defaults until a test changes them.
TreasuryAccountFormInput bankInput(QString name, QString bank, QString number, QString iban)
{
    TreasuryAccountFormInput input;
    input.type = TreasuryAccountType::bank;
    input.name = std::move(name);
    input.bankName = std::move(bank);
    input.accountNumber = std::move(number);
    input.iban = std::move(iban);
    return input;
}

// Only the front part of a masked number: the opening isolate and four bullets. Each expected text
// has to add the digits and the closing U+2069 itself.
const QString kMasked = QStringLiteral("\u2066\u2022\u2022\u2022\u2022");

TEST(TreasuryAccountFormTest, ANamelessBankAccountIsNamedAfterItsBank)
{
    // A typed name wins and is only trimmed. Otherwise the name is the word for bank, the trimmed
    // bank name and the last four digits: "12-345-6789" gives 6789. A number without digits gives
    // way to the IBAN, and if that has none either, the masked part and its separator are dropped.
    const struct
    {
        const char* name;
        TreasuryAccountFormInput input;
        QString expected;
    } cases[] = {
        {"a number in groups",
         bankInput({}, QStringLiteral(" ملت "), QStringLiteral("12-345-6789"), {}),
         QStringLiteral("بانک ملت · ") + kMasked + QStringLiteral("6789\u2069")},
        {"the IBAN when the number has no digits",
         bankInput({}, QStringLiteral("سامان"), QStringLiteral("—"),
                   QStringLiteral("IR12 0560 0000 4321")),
         QStringLiteral("بانک سامان · ") + kMasked + QStringLiteral("4321\u2069")},
        {"no digits anywhere", bankInput({}, QStringLiteral("ملی"), {}, QStringLiteral("IR")),
         QStringLiteral("بانک ملی")},
        {"a name of its own",
         bankInput(QStringLiteral("  جاری "), QStringLiteral("ملی"), QStringLiteral("1234"), {}),
         QStringLiteral("جاری")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(form::effectiveName(c.input), c.expected) << c.name;
}

TEST(TreasuryAccountFormTest, ANewAccountSendsOnlyWhatItsTypeHas)
{
    const MoneyFormatter toman(CurrencyUnit::toman);
    TreasuryAccountFormInput bank =
        bankInput({}, QStringLiteral("ملت"), QStringLiteral(" 1234 "), QStringLiteral("  "));
    bank.openingBalance = QStringLiteral("1,500");
    bank.ledgerAccountId = 1102;
    const TreasuryAccountDraft sent = form::draft(bank, toman);
    EXPECT_EQ(sent.type, TreasuryAccountType::bank);
    EXPECT_EQ(sent.accountId, 1102);
    EXPECT_EQ(sent.openingBalance, 15'000) << "toman typed, rials sent";
    EXPECT_EQ(sent.bankName, QStringLiteral("ملت"));
    EXPECT_EQ(sent.accountNumber, QStringLiteral("1234"));
    EXPECT_EQ(sent.iban, std::nullopt) << "empty fields are left out";

    // Switched to cash after typing bank details: none of them goes.
    TreasuryAccountFormInput cash = bank;
    // The copy still holds every bank detail, so the draft has to go by the type and not by which
    // fields are filled.
    cash.type = TreasuryAccountType::cash;
    cash.name = QStringLiteral(" دخل ");
    const TreasuryAccountDraft cashSent = form::draft(cash, toman);
    EXPECT_EQ(cashSent.name, QStringLiteral("دخل"));
    EXPECT_EQ(cashSent.bankName, std::nullopt);
    EXPECT_EQ(cashSent.accountNumber, std::nullopt);
    EXPECT_EQ(cashSent.iban, std::nullopt);

    // An opening balance that is zero, negative, empty or no number is left out of the draft; it
    // is neither sent as 0 nor reported as an error here.
    for (const QString& opening :
         {QStringLiteral("0"), QStringLiteral("abc"), QString(), QStringLiteral("-3")}) {
        cash.openingBalance = opening;
        EXPECT_EQ(form::draft(cash, toman).openingBalance, std::nullopt) << opening.toStdString();
    }
    // With a rial formatter nothing is multiplied: the Persian "2,000" is sent as 2,000, where
    // toman would have made it 20,000.
    cash.openingBalance = QStringLiteral("۲٬۰۰۰");
    EXPECT_EQ(form::draft(cash, MoneyFormatter(CurrencyUnit::rial)).openingBalance, 2'000);
}

TEST(TreasuryAccountFormTest, AnEditSendsTheBankFieldsEvenWhenEmptied)
{
    TreasuryAccountFormInput bank =
        bankInput(QStringLiteral("جاری"), QStringLiteral(" ملت"), QString(), QString());
    bank.isActive = false;
    // Unlike the draft of a new account, a change must be able to say that a field was emptied, so
    // for a bank account blank fields are kept.
    const TreasuryAccountChange change = form::change(bank);
    EXPECT_EQ(change.name, QStringLiteral("جاری"));
    EXPECT_FALSE(change.isActive);
    EXPECT_EQ(change.bankName, QStringLiteral("ملت"));
    // This is an optional holding an empty string, not an empty optional: the field goes out with
    // nothing in it. nullopt would fail the comparison.
    EXPECT_EQ(change.accountNumber, QString());
    EXPECT_EQ(change.iban, QString());

    // The type is left at its default here, and the change then carries no bank name at all.
    TreasuryAccountFormInput cash;
    cash.name = QStringLiteral("صندوق");
    const TreasuryAccountChange cashChange = form::change(cash);
    EXPECT_EQ(cashChange.bankName, std::nullopt);
    EXPECT_TRUE(form::nameRequired(TreasuryAccountType::bank, true));
    // Of the combinations tried, this is the only one that may go without a name, because
    // effectiveName can make one from the bank.
    EXPECT_FALSE(form::nameRequired(TreasuryAccountType::bank, false));
    EXPECT_TRUE(form::nameRequired(TreasuryAccountType::cash, false));
    // Spaces alone count as an empty field.
    EXPECT_EQ(form::requiredError(QStringLiteral("  ")), form::kRequired);
}

TEST(TreasuryAccountFormTest, OnlyPostableAssetAccountsAreOffered)
{
    // The code is the id written as text, which is where the 1102 in the locked account's text
    // below comes from.
    const auto account = [](qint64 id, AccountType type, bool postable) {
        Account a;
        a.id = id;
        a.type = type;
        a.code = QString::number(id);
        a.name = QStringLiteral("حساب");
        a.isPostable = postable;
        return a;
    };
    // Each account that must be left out fails just one condition: 1100 is an asset but not
    // postable, 2101 is postable but a liability. The two that remain keep the order of the chart.
    const ChartOfAccountsState loaded = ChartOfAccountsLoaded{
        {account(1100, AccountType::asset, false), account(1101, AccountType::asset, true),
         account(2101, AccountType::liability, true), account(1102, AccountType::asset, true)}};
    std::vector<qint64> ids;
    for (const Account& a : form::eligibleLedgerAccounts(loaded))
        ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<qint64>{1101, 1102}));
    // The code is wrapped in a left-to-right isolate so that it holds its place before a Persian
    // name. While the chart is loading there is no account to look up, and a dash stands in for
    // it.
    EXPECT_EQ(form::lockedLedgerAccountText(loaded, 1102),
              QStringLiteral("\u20661102\u2069 - حساب"));
    EXPECT_EQ(form::lockedLedgerAccountText(ChartOfAccountsLoading{}, 1102), QStringLiteral("—"));

    // One entry for each situation the helper text tells apart. The last chart did load but offers
    // no eligible account, which must not read like the first. Only the beginning is compared, so
    // the rest of each sentence may be reworded.
    const struct
    {
        ChartOfAccountsState chart;
        const char* starts;
    } helpers[] = {
        {loaded, "اگر چیزی انتخاب نکنید"},
        {ChartOfAccountsLoading{}, "در حال بارگذاری"},
        {ChartOfAccountsError{QStringLiteral("x")},
         "بارگذاری حساب‌ها ناموفق"},
        {ChartOfAccountsLoaded{{account(2101, AccountType::liability, true)}},
         "حساب دارایی قابل ثبت"},
    };
    for (const auto& h : helpers)
        EXPECT_TRUE(form::ledgerAccountHelper(h.chart).startsWith(QString::fromUtf8(h.starts)))
            << h.starts;
}

TEST(TreasuryAccountFormTest, TheWayToTheAccountingViewIsOfferedOnlyOutsideIt)
{
    const QString pointing = QStringLiteral("این کار فقط در نمای حسابداری ممکن است.");
    // Two things must hold: the message names the accounting view, and the second argument is
    // false. The next two checks break one of them each.
    EXPECT_TRUE(form::offersAccountingView(pointing, false));
    EXPECT_FALSE(form::offersAccountingView(pointing, true));
    EXPECT_FALSE(form::offersAccountingView(QStringLiteral("نام تکراری است."), false));
    // Direction marks and joiners the server puts between the words change nothing.
    for (const char16_t* marked : {u"این کار فقط در نمای\u200F حسابداری ممکن است.",
                                   u"این کار فقط در \u202Bنمای \u200Eحسابداری\u202C ممکن است.",
                                   u"این کار فقط در نما\u200Cی حسابداری ممکن است."}) {
        // The marks are invisible but are characters all the same, placed between the words or,
        // with U+200C, inside one. A plain search for the unmarked words would miss them, so they
        // have to be removed before the text is compared.
        EXPECT_TRUE(form::offersAccountingView(QString::fromUtf16(marked), false));
        EXPECT_FALSE(form::offersAccountingView(QString::fromUtf16(marked), true));
    }
}

} // namespace
} // namespace orvane
