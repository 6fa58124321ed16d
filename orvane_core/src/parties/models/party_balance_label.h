#pragma once

#include "formatting/money_format.h"

#include <QString>

#include <optional>
#include <ostream>

namespace orvane {

enum class PartyBalanceStatus { debtor, creditor, settled };

// "بدهکار", "بستانکار" or "تسویه".
QString partyBalanceStatusLabel(PartyBalanceStatus status);
// "PartyBalanceStatus.settled".
std::ostream& operator<<(std::ostream& out, PartyBalanceStatus status);

// One signed balance read as debtor (above 0), creditor (below 0, shown as its absolute value)
// or settled (exactly 0).
struct PartyBalanceLabel
{
    PartyBalanceStatus status = PartyBalanceStatus::settled;
    // Never negative.
    qint64 amount = 0;

    // Nothing without a balance. The most negative 64-bit balance has no positive counterpart;
    // its amount stops at the largest one.
    static std::optional<PartyBalanceLabel> from(std::optional<qint64> balance);

    // "تسویه" when settled; otherwise the label, a space and formattedAmountFor().
    QString textFor(const MoneyFormatter& formatter) const;
    // Empty when settled; otherwise the amount with the unit.
    QString formattedAmountFor(const MoneyFormatter& formatter) const;

    friend bool operator==(const PartyBalanceLabel&, const PartyBalanceLabel&) = default;
};

} // namespace orvane
