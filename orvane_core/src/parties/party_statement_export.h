#pragma once

// The texts of a party's printed statement that the statement tab shows too.

#include "parties/models/party_statement.h"
#include "parties/party_statement_controller.h"
#include "platform/providers/provider_entries.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvane {

// Jalali four-digit year, two-digit month and day joined by "/", Latin digits; empty for an
// invalid date.
QString formatPartyDate(QDate date);
// The calendar date as the value holds it, without a move to another zone.
QString formatPartyDate(const QDateTime& date);

// "statement-" and the party's name as a safe file name without extension: runs of blanks, path
// separators, reserved and control characters become one "-", leading dots go, Persian letters
// stay, and the name is cut to a length every file system takes.
QString partyStatementFileBase(const QString& partyName);

// "همه‌ی گردش‌ها" without dates; otherwise "از <start or ابتدا> تا <end or امروز>".
QString partyStatementRangeLabel(const std::optional<QDate>& start,
                                 const std::optional<QDate>& end);

// The page a statement row opens: its source invoice ("\\Invoice") or cheque ("\\Cheque"). Only a
// source id of decimal digits naming a positive id opens anything, so no server text reaches
// the router as a path.
std::optional<QString> partyStatementRowRoute(const PartyStatementRow& row);

// Every row of one range, read page after page for the printed statement. Both balances are page
// 1's, as the statement on screen keeps them, so the print and the screen close on one figure.
struct WholePartyStatement
{
    qint64 openingBalance = 0;
    qint64 closingBalance = 0;
    std::vector<PartyStatementRow> rows;
};

// Fetches page `page` (from 1) of the range being read.
using PartyStatementPageFetch = std::function<QCoro::Task<PartyStatementPage>(int page)>;

// A server that never says "no more" ends in an InvoicingException after this many pages
// instead of reading forever.
inline constexpr int kPartyStatementPageCap = 2000;

// Fails as `fetch` does; nothing partial is answered.
QCoro::Task<WholePartyStatement> readWholePartyStatement(PartyStatementPageFetch fetch);
// The same over the party client, for the range of `query`.
QCoro::Task<WholePartyStatement> readWholePartyStatement(ProviderContainer& container,
                                                         PartyStatementQuery query);

} // namespace orvane
