#pragma once

// The texts of a party's printed statement that the statement tab shows too.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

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

} // namespace orvane
