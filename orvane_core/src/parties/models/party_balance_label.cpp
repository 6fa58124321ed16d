/*
 * Splits a signed balance into a status and an amount without sign, then words it in Persian.
 * PartyBalanceLabel::from() decides the status by sign; textFor() joins the status word with the
 * amount from formattedAmountFor(), so the word alone tells who owes whom.
 */
#include "parties/models/party_balance_label.h"

#include <limits>

namespace orvane {

QString partyBalanceStatusLabel(PartyBalanceStatus status)
{
    switch (status) {
    case PartyBalanceStatus::debtor:
        return QStringLiteral("بدهکار");
    case PartyBalanceStatus::creditor:
        return QStringLiteral("بستانکار");
    // Settled leaves the switch and shares the final return, which also gives the function a
    // result for a value outside the enum.
    case PartyBalanceStatus::settled:
        break;
    }
    return QStringLiteral("تسویه");
}

std::ostream& operator<<(std::ostream& out, PartyBalanceStatus status)
{
    out << "PartyBalanceStatus.";
    switch (status) {
    case PartyBalanceStatus::debtor:
        return out << "debtor";
    case PartyBalanceStatus::creditor:
        return out << "creditor";
    case PartyBalanceStatus::settled:
        break;
    }
    return out << "settled";
}

std::optional<PartyBalanceLabel> PartyBalanceLabel::from(std::optional<qint64> balance)
{
    static constexpr PartyBalanceLabel kSettled{PartyBalanceStatus::settled, 0};
    if (!balance)
        return std::nullopt;
    if (*balance > 0)
        return PartyBalanceLabel{PartyBalanceStatus::debtor, *balance};
    if (*balance == 0)
        return kSettled;
    // Negating the smallest qint64 overflows, which is undefined behaviour, so that one value is
    // replaced before the minus is applied. A balance of -2500 gives 2500; -9223372036854775808
    // gives 9223372036854775807, one less than its true size.
    const qint64 owed = *balance == std::numeric_limits<qint64>::min()
                            ? std::numeric_limits<qint64>::max()
                            : -*balance;
    return PartyBalanceLabel{PartyBalanceStatus::creditor, owed};
}

QString PartyBalanceLabel::formattedAmountFor(const MoneyFormatter& formatter) const
{
    if (status == PartyBalanceStatus::settled)
        return {};
    return formatter.formatWithUnit(amount);
}

QString PartyBalanceLabel::textFor(const MoneyFormatter& formatter) const
{
    // Returns early because the amount text is empty here, and joining it would leave a trailing
    // space after the word.
    if (status == PartyBalanceStatus::settled)
        return partyBalanceStatusLabel(status);
    return partyBalanceStatusLabel(status) + u' ' + formattedAmountFor(formatter);
}

} // namespace orvane
