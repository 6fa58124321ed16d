/*
 * Converts between QDate and Jalali parts through one shared QCalendar and builds the display
 * texts from those parts. formatJalaliDate and formatJalaliDateTime first reduce their input to a
 * QDate and then rely on formatJalali for the date text.
 */
#include "formatting/jalali_format.h"

#include "api/iso_date_time.h"

#include <QLocale>

#include <array>

namespace orvane {

namespace {

QString padded(int n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

} // namespace

const QCalendar& jalaliCalendar()
{
    // Built once on first use and kept until the program ends, so callers may hold the returned
    // reference.
    static const QCalendar calendar(QCalendar::System::Jalali);
    return calendar;
}

JalaliDate toJalali(QDate date)
{
    if (!date.isValid())
        return {};
    const QCalendar::YearMonthDay parts = jalaliCalendar().partsFromDate(date);
    return {parts.year, parts.month, parts.day};
}

QDate fromJalali(int year, int month, int day)
{
    return jalaliCalendar().dateFromParts(year, month, day);
}

bool isJalaliLeapYear(int year)
{
    return jalaliCalendar().isLeapYear(year);
}

int jalaliDaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    // QCalendar takes the month before the year here, the reverse of this function's own order.
    return jalaliCalendar().daysInMonth(month, year);
}

QString jalaliMonthName(int month)
{
    // QLocale::monthName ignores the calendar; the calendar's own names in Persian are the
    // Jalali ones.
    static const std::array<QString, 12> names = [] {
        const QLocale persian(QLocale::Persian, QLocale::Iran);
        std::array<QString, 12> result;
        for (int m = 1; m <= 12; ++m)
            result[m - 1] =
                jalaliCalendar().monthName(persian, m, QCalendar::Unspecified, QLocale::LongFormat);
        return result;
    }();
    // The range check must precede the lookup, since month 0 would index outside the array.
    if (month < 1 || month > 12)
        return {};
    return names[month - 1];
}

QString formatJalali(QDate date)
{
    if (!date.isValid())
        return {};
    const JalaliDate jalali = toJalali(date);
    // Fixed widths make the texts of four-digit years sort in date order.
    return padded(jalali.year, 4) + u'/' + padded(jalali.month, 2) + u'/' + padded(jalali.day, 2);
}

QString formatJalaliLong(QDate date)
{
    if (!date.isValid())
        return {};
    const JalaliDate jalali = toJalali(date);
    return QString::number(jalali.day) + u' ' + jalaliMonthName(jalali.month) + u' ' +
           padded(jalali.year, 4);
}

QString formatJalaliDate(const QString& text)
{
    const std::optional<QDateTime> parsed = parseIsoDateTime(text);
    if (!parsed)
        return text;
    // The date is taken without a move to local time: "2024-03-20T22:00Z" stays 1403/01/01 even
    // where the local clock already shows the next day.
    return formatJalali(parsed->date());
}

QString formatJalaliDateTime(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    // Date and time must both come from the converted value: at +03:30, 22:00 UTC is 01:30 of the
    // following day.
    const QDateTime local = moment.toLocalTime();
    return formatJalali(local.date()) + QStringLiteral(" - ") + local.time().toString(u"HH:mm");
}

} // namespace orvane
