#pragma once

#include <QCalendar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace orvane {

// Dates are shown in the Jalali (Solar Hijri) calendar and always sent to servers as Gregorian.

struct JalaliDate
{
    int year = 0;
    int month = 0; // 1 (Farvardin) to 12 (Esfand)
    int day = 0;

    friend bool operator==(const JalaliDate&, const JalaliDate&) = default;
};

// The calendar the date pickers are set to.
const QCalendar& jalaliCalendar();

// All zero for an invalid date.
JalaliDate toJalali(QDate date);
// An invalid QDate when the day does not exist in that Jalali month.
QDate fromJalali(int year, int month, int day);
bool isJalaliLeapYear(int year);
// 31 for months 1-6, 30 for 7-11, 30 or 29 for Esfand; 0 for a month outside 1-12.
int jalaliDaysInMonth(int year, int month);
// "فروردین" ... "اسفند"; empty outside 1-12.
QString jalaliMonthName(int month);

// Four-digit year, two-digit month and day joined by "/", Latin digits: 2024-03-20 -> 1403/01/01.
// Empty for an invalid date.
QString formatJalali(QDate date);
// Day without leading zeros, the month name and the four-digit year, blank-separated, Latin
// digits: 2025-03-21 -> "1 فروردین 1404". Empty for an invalid date.
QString formatJalaliLong(QDate date);
// A server date or date-time text as formatJalali of its calendar date as written (no move to
// local time; a value with "Z" or an offset keeps its UTC date); a text that is not an ISO-8601
// date comes back unchanged.
QString formatJalaliDate(const QString& text);
// A moment in local time: formatJalali of its date, " - ", then hour and minute as "HH:mm".
QString formatJalaliDateTime(const QDateTime& moment);

} // namespace orvane
