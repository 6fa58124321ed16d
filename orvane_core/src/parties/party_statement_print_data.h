#pragma once

// What a party's printed statement is built from, filled by the statement tab.

#include "formatting/money_format.h"
#include "parties/models/party_statement.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

struct PartyStatementPrintData
{
    QString shopName;
    QString partyName;
    std::optional<QDate> rangeStart;
    std::optional<QDate> rangeEnd;
    qint64 openingBalance = 0; // above 0: the party owes the business
    qint64 closingBalance = 0;
    std::vector<PartyStatementRow> rows;
    MoneyFormatter formatter;
};

} // namespace orvane
