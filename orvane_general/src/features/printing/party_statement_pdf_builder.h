#pragma once

// A party's statement of account over a date range as A4 PDF bytes.

#include "formatting/money_format.h"
#include "parties/models/party_statement.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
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

// Fails with the font loader's error, or pdf::PdfLayoutError for a row taller than a page.
QCoro::Task<QByteArray> buildPartyStatementPdf(PartyStatementPrintData data);

} // namespace orvane
