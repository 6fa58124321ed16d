// What the party form sends for what was typed: trimming, nulls for emptied fields, the postal
// code's digits, and a credit limit that only changes when its field was edited.

#include "parties/party_form_controller.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// A party as it would be loaded for editing. Its credit limit is in rials, whatever unit the form
// shows.
Party storedParty(std::optional<qint64> creditLimit)
{
    Party party;
    party.id = 7;
    party.type = PartyType::customer;
    party.name = QStringLiteral("فروشگاه نمونه");
    party.creditLimit = creditLimit;
    return party;
}

TEST(PartyFormDraft, TextsAreTrimmedAndEmptiedOnesSentAsNothing)
{
    PartyFormInput input;
    input.type = PartyType::both;
    input.name = QStringLiteral("  علی رضایی ");
    // A phone or national id goes as typed (trimmed); the postal code goes in Latin digits.
    input.phone = QStringLiteral(" ۰۹۱۲ ۱۲۳ ۴۵۶۷ ");
    input.nationalId = QStringLiteral("۰۰۱۲۳۴۵۶۷۹");
    input.economicCode = QStringLiteral("   ");
    // The first five digits are Persian and the last five Arabic-Indic, two separate Unicode
    // ranges; both must come out as Latin digits.
    input.postalCode = QStringLiteral("۱۲۳۴۵٦٧٨٩٠");
    input.address = QString();
    input.personKind = QStringLiteral("legal");
    // The empty last argument means that no existing party is being edited.
    const PartyDraft draft = partyDraftOf(input, MoneyFormatter(CurrencyUnit::toman), {});
    EXPECT_EQ(draft.type, PartyType::both);
    EXPECT_EQ(draft.name, QStringLiteral("علی رضایی"));
    EXPECT_EQ(draft.phone, QStringLiteral("۰۹۱۲ ۱۲۳ ۴۵۶۷"));
    EXPECT_EQ(draft.nationalId, QStringLiteral("۰۰۱۲۳۴۵۶۷۹"));
    EXPECT_EQ(draft.economicCode, std::nullopt);
    EXPECT_EQ(draft.postalCode, QStringLiteral("1234567890"));
    EXPECT_EQ(draft.address, std::nullopt);
    EXPECT_EQ(draft.personKind, QStringLiteral("legal"));
    EXPECT_EQ(draft.creditLimit, std::nullopt);
}

// The field's text can't always give back the stored amount. 1,000,005 rials is 100,000.5 toman
// and shows as 100,001, which would read back as 1,000,010. An untouched field must therefore send
// the stored value and not its own text.
TEST(PartyFormDraft, TheCreditLimitChangesOnlyWhenItsFieldWasEdited)
{
    struct Case
    {
        const char* what;
        CurrencyUnit unit;
        // Empty stands for a new party, with nothing being edited.
        std::optional<qint64> stored;
        PartyType type;
        // Nothing: the field keeps its first text.
        std::optional<QString> typed;
        // In rials: 200,000 typed as toman is sent as 2,000,000, while 2,500 typed as rials stays
        // 2,500. A supplier sends no limit even when one is stored.
        std::optional<qint64> sent;
    };
    const std::vector<Case> cases = {
        {"toman, untouched", CurrencyUnit::toman, 1'000'005, PartyType::customer, {}, 1'000'005},
        {"rial, untouched", CurrencyUnit::rial, 1'000'005, PartyType::customer, {}, 1'000'005},
        {"toman, retyped", CurrencyUnit::toman, 1'000'005, PartyType::customer,
         QStringLiteral("200,000"), 2'000'000},
        {"rial, retyped", CurrencyUnit::rial, 1'000'005, PartyType::both, QStringLiteral("2,500"),
         2'500},
        {"toman, Persian digits",
         CurrencyUnit::toman,
         {},
         PartyType::customer,
         QStringLiteral("۱۵٬۰۰۰"),
         150'000},
        {"emptied", CurrencyUnit::toman, 1'000'005, PartyType::customer, QString(), {}},
        {"now a supplier", CurrencyUnit::toman, 1'000'005, PartyType::supplier, {}, {}},
        {"new party, nothing typed", CurrencyUnit::rial, {}, PartyType::customer, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MoneyFormatter money(c.unit);
        const std::optional<Party> editing =
            c.stored ? std::optional(storedParty(c.stored)) : std::nullopt;
        PartyFormInput input;
        input.type = c.type;
        input.name = QStringLiteral("فروشگاه نمونه");
        // An untouched field is played by handing back its initial text. An empty QString is
        // different: it counts as typed and clears the limit.
        input.creditLimit = c.typed.value_or(
            creditLimitInitialText(money, editing ? editing->creditLimit : std::nullopt));
        EXPECT_EQ(partyDraftOf(input, money, editing).creditLimit, c.sent);
    }
}

TEST(PartyFormDraft, TheCreditLimitFieldStartsInTheDisplayUnit)
{
    EXPECT_EQ(creditLimitInitialText(MoneyFormatter(CurrencyUnit::rial), 1'000'005),
              QStringLiteral("1,000,005"));
    EXPECT_EQ(creditLimitInitialText(MoneyFormatter(CurrencyUnit::toman), 1'000'005),
              QStringLiteral("100,001"));
    EXPECT_EQ(creditLimitInitialText(MoneyFormatter(CurrencyUnit::toman), std::nullopt), QString());
    // A blank field is readable because it means no limit; text that isn't a number is not.
    EXPECT_TRUE(creditLimitReadable(MoneyFormatter(CurrencyUnit::toman), QStringLiteral("  ")));
    EXPECT_FALSE(creditLimitReadable(MoneyFormatter(CurrencyUnit::toman), QStringLiteral("abc")));
}

} // namespace
} // namespace orvane
