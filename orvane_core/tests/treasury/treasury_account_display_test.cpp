/*
 * Checks the short text that tells treasury accounts apart: the bank's name and the last digits of
 * the account number, or of the IBAN when the number has no digits. One table drives both
 * functions, since the label is expected to be the account name followed by the detail, or the
 * name alone when there is no detail. Cash and unknown accounts have no detail even if bank fields
 * are filled.
 */
#include "treasury/treasury_account_display.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Left-to-right isolate, closed by kPdi. Without the pair, right-to-left text around it could
// reorder the bullets and the digits.
const QString kLri = QStringLiteral("\u2066");
const QString kPdi = QStringLiteral("\u2069");
const QString kBullets = QStringLiteral("\u2022\u2022\u2022\u2022");

TreasuryAccount treasury(TreasuryAccountType type, std::optional<QString> bank,
                         std::optional<QString> number, std::optional<QString> iban)
{
    TreasuryAccount account;
    account.id = 1;
    account.type = type;
    account.name = QStringLiteral("حساب جاری");
    account.bankName = std::move(bank);
    account.accountNumber = std::move(number);
    account.iban = std::move(iban);
    return account;
}

TEST(TreasuryAccountDisplayTest, DetailNamesTheBankAndTheMaskedLastDigits)
{
    using T = TreasuryAccountType;
    struct Case
    {
        const char* name;
        TreasuryAccount account;
        std::optional<QString> detail;
    };
    // Everything but the digits 0 to 9 is dropped before the last four are taken: "12-34 56/78"
    // becomes 12345678 and shows 5678. A shorter number is shown whole behind the same four
    // bullets, so the bullets say nothing about its length. A bank name of spaces counts as none.
    const Case cases[] = {
        {"bank and long number",
         treasury(T::bank, QStringLiteral(" ملت "), QStringLiteral("0123456789"), {}),
         QStringLiteral("ملت · ") + kLri + kBullets + QStringLiteral("6789") + kPdi},
        {"three digits", treasury(T::bank, {}, QStringLiteral("123"), {}),
         kLri + kBullets + QStringLiteral("123") + kPdi},
        {"grouped number", treasury(T::bank, {}, QStringLiteral("12-34 56/78"), {}),
         kLri + kBullets + QStringLiteral("5678") + kPdi},
        {"number without digits falls back to the iban",
         treasury(T::bank, QStringLiteral("ملی"), QStringLiteral("---"),
                  QStringLiteral("IR12 0000 0000 4321")),
         QStringLiteral("ملی · ") + kLri + kBullets + QStringLiteral("4321") + kPdi},
        {"persian digits are not account digits",
         treasury(T::bank, {}, QStringLiteral("۱۲۳۴"), {}),
         {}},
        {"blank bank and no digits",
         treasury(T::bank, QStringLiteral("  "), QStringLiteral("x"), {}),
         {}},
        {"cash with bank fields",
         treasury(T::cash, QStringLiteral("ملت"), QStringLiteral("1234"), {}),
         {}},
        {"unknown type",
         treasury(T::unknown, QStringLiteral("ملت"), QStringLiteral("1234"), {}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(treasuryAccountDetail(c.account), c.detail);
        EXPECT_EQ(treasuryAccountLabel(c.account),
                  c.detail ? c.account.name + QStringLiteral(" · ") + *c.detail : c.account.name);
    }
    EXPECT_EQ(treasuryAccountTypeLabel(T::cash), QStringLiteral("صندوق"));
    EXPECT_EQ(treasuryAccountTypeLabel(T::bank), QStringLiteral("بانک"));
    EXPECT_EQ(treasuryAccountTypeLabel(T::unknown), QStringLiteral("نامشخص"));
}

} // namespace
} // namespace orvane
