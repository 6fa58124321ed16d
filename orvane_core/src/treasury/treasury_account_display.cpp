/*
 * Builds the Persian texts that name a treasury account on screen. The label is the account's name
 * plus the detail, and the detail is made for bank accounts from the bank name and the masked end
 * of a number. Either part may be missing, and an empty optional, not an empty text, tells the
 * caller that there is no detail to join.
 */
#include "treasury/treasury_account_display.h"

#include "formatting/isolated_code.h"

#include <QStringList>

namespace orvane {
namespace {

const QString kSeparator = QStringLiteral(" · ");

// The ASCII digits of the text, at most the last four; nothing when it has none.
std::optional<QString> lastFourDigits(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString digits;
    for (const QChar c : *text) {
        // Separators, letters and non-ASCII digits are skipped, so "12-345 678" is collected as
        // "12345678" and shown as "5678".
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // A shorter run comes back whole: "12" stays "12".
    return digits.right(4);
}

} // namespace

QString treasuryAccountTypeLabel(TreasuryAccountType type)
{
    switch (type) {
    case TreasuryAccountType::cash:
        return QStringLiteral("صندوق");
    case TreasuryAccountType::bank:
        return QStringLiteral("بانک");
    case TreasuryAccountType::unknown:
        // Leaves the switch for the shared fallback text below, which also serves a value outside
        // the enumerators.
        break;
    }
    return QStringLiteral("نامشخص");
}

std::optional<QString> treasuryAccountDetail(const TreasuryAccount& account)
{
    if (account.type != TreasuryAccountType::bank)
        return std::nullopt;
    QStringList parts;
    const QString bank = account.bankName.value_or(QString()).trimmed();
    if (!bank.isEmpty())
        parts << bank;
    std::optional<QString> digits = lastFourDigits(account.accountNumber);
    // The IBAN is tried when the account number is missing or holds no ASCII digit; a number with
    // even one digit wins.
    if (!digits)
        digits = lastFourDigits(account.iban);
    if (digits)
        parts << isolatedCode(QStringLiteral("\u2022\u2022\u2022\u2022") + *digits);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(kSeparator);
}

QString treasuryAccountLabel(const TreasuryAccount& account)
{
    const std::optional<QString> detail = treasuryAccountDetail(account);
    return detail ? account.name + kSeparator + *detail : account.name;
}

} // namespace orvane
