#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace orvane {

// How every calendar date travels to the general API, in queries and bodies alike: the Gregorian
// year padded to four digits, month and day to two, joined by "-" (2025-03-21, 0987-01-05).
// Empty for an invalid date.
QString formatApiDate(QDate date);
// The date of the value as it is held (a local value its local date, a UTC value its UTC date);
// the time is dropped and nothing is converted between zones.
QString formatApiDate(const QDateTime& moment);

} // namespace orvane
