/*
 * Answers the account form's questions: which fields are required, which ledger accounts may be
 * chosen, which name to use, and what to send. The functions keep no state; each works from the
 * typed input, the chart state or a message passed in. Typed texts come together in draft for a
 * new account and change for an edit, and both take the name from effectiveName. Neither of them
 * validates, so the caller runs requiredError and nameRequired first.
 */
#include "treasury/treasury_account_form.h"

#include "formatting/isolated_code.h"
#include "formatting/server_text.h"
#include "treasury/treasury_account_display.h"

#include <algorithm>

namespace orvane::treasury_account_form {

namespace {

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Turns blank text into no value, which the repository then leaves out of the request body.
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

std::optional<QString> requiredError(const QString& text)
{
    return text.trimmed().isEmpty() ? std::optional<QString>(kRequired) : std::nullopt;
}

bool nameRequired(TreasuryAccountType type, bool editing)
{
    // A new bank account is the one case that may go without a name, because effectiveName can
    // make one from the bank details.
    return editing || type != TreasuryAccountType::bank;
}

std::vector<Account> eligibleLedgerAccounts(const ChartOfAccountsState& chart)
{
    std::vector<Account> eligible;
    // While the chart is loading or has failed, get_if gives null and the list stays empty, so an
    // empty result alone does not say why; ledgerAccountHelper looks at the state for that.
    if (const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&chart))
        std::ranges::copy_if(loaded->accounts, std::back_inserter(eligible),
                             [](const Account& account) {
                                 return account.isPostable && account.type == AccountType::asset;
                             });
    return eligible;
}

QString ledgerAccountHelper(const ChartOfAccountsState& chart)
{
    // Having something to choose from settles the text first. After that the loading and error
    // states are ruled out, which leaves a loaded chart without a postable asset account for the
    // last message.
    if (!eligibleLedgerAccounts(chart).empty())
        return QStringLiteral("اگر چیزی انتخاب نکنید، یک حساب حسابداری جدید خودکار ساخته "
                              "می‌شود.");
    if (std::holds_alternative<ChartOfAccountsLoading>(chart))
        return QStringLiteral("در حال بارگذاری حساب‌ها…");
    if (std::holds_alternative<ChartOfAccountsError>(chart))
        return QStringLiteral("بارگذاری حساب‌ها ناموفق بود.");
    return QStringLiteral(
        "حساب دارایی قابل ثبت وجود ندارد؛ ابتدا در بخش «حساب‌ها» "
        "یکی بسازید.");
}

QString ledgerAccountText(const Account& account)
{
    return isolatedCode(account.code) + QStringLiteral(" - ") + account.name;
}

QString lockedLedgerAccountText(const ChartOfAccountsState& chart, qint64 ledgerAccountId)
{
    // The search covers eligible accounts, so a linked account that is not a postable asset shows
    // the dash too, as does a chart that is not loaded.
    for (const Account& account : eligibleLedgerAccounts(chart))
        if (account.id == ledgerAccountId)
            return ledgerAccountText(account);
    return QStringLiteral("—");
}

QString effectiveName(const TreasuryAccountFormInput& input)
{
    const QString name = input.name.trimmed();
    // A cash account with a blank name gets an empty text back; nothing is made up for it.
    if (!name.isEmpty() || input.type != TreasuryAccountType::bank)
        return name;
    TreasuryAccount bank;
    // The type has to be set on this temporary account, because treasuryAccountDetail returns
    // nothing for any other type. With bank name "Alpha" and account number "1234-5678" the detail
    // is "Alpha · ••••5678", and the prefix goes in front of it.
    bank.type = TreasuryAccountType::bank;
    bank.bankName = input.bankName.trimmed();
    bank.accountNumber = input.accountNumber;
    bank.iban = input.iban;
    // The bank name is required for a bank account, so the detail starts with it.
    return QStringLiteral("بانک ") + treasuryAccountDetail(bank).value_or(QString());
}

std::optional<qint64> openingBalance(const TreasuryAccountFormInput& input,
                                     const MoneyFormatter& money)
{
    const std::optional<qint64> rials = money.parseInput(input.openingBalance);
    // Text that does not parse, zero and negative amounts all end as no opening balance, so the
    // form gets no error from here.
    if (!rials || *rials <= 0)
        return std::nullopt;
    return rials;
}

TreasuryAccountDraft draft(const TreasuryAccountFormInput& input, const MoneyFormatter& money)
{
    TreasuryAccountDraft account;
    account.type = input.type;
    account.name = effectiveName(input);
    account.accountId = input.ledgerAccountId;
    account.openingBalance = openingBalance(input, money);
    // Bank texts typed before the user switched the type to cash are dropped here.
    if (input.type == TreasuryAccountType::bank) {
        account.bankName = trimmedOrNone(input.bankName);
        account.accountNumber = trimmedOrNone(input.accountNumber);
        account.iban = trimmedOrNone(input.iban);
    }
    return account;
}

TreasuryAccountChange change(const TreasuryAccountFormInput& input)
{
    TreasuryAccountChange account;
    account.name = effectiveName(input);
    account.isActive = input.isActive;
    if (input.type == TreasuryAccountType::bank) {
        // Unlike in draft, an emptied field stays as empty text. The repository writes a key for
        // any value that is set, so the server is told of the emptied field; no value would leave
        // the key out.
        account.bankName = input.bankName.trimmed();
        account.accountNumber = input.accountNumber.trimmed();
        account.iban = input.iban.trimmed();
    }
    return account;
}

bool offersAccountingView(const QString& message, bool inAccountingView)
{
    // The offer depends on the server's wording: a refusal without this phrase gives false.
    return !inAccountingView && serverTextContains(message, QStringLiteral("نمای حسابداری"));
}

} // namespace orvane::treasury_account_form
