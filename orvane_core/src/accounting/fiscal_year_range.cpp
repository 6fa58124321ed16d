/*
 * Works out dates by converting to the Jalali calendar, shifting the year there and converting
 * back.
 */
#include "accounting/fiscal_year_range.h"

#include "formatting/jalali_format.h"

#include <algorithm>

namespace orvane {

QDate defaultEndFor(QDate start)
{
    const JalaliDate from = toJalali(start);
    // Year 0 is taken as no Jalali date, and the result is then an invalid QDate.
    if (from.year == 0)
        return {};
    const int nextYear = from.year + 1;
    // 30 Esfand becomes 29 Esfand when the next year is not a leap year, so the end is then 28
    // Esfand.
    const int day = std::min(from.day, jalaliDaysInMonth(nextYear, from.month));
    return fromJalali(nextYear, from.month, day).addDays(-1);
}

FiscalYearPickerRange fiscalYearPickerRange(QDate today)
{
    const int year = toJalali(today).year;
    return {fromJalali(year - 2, 1, 1), fromJalali(year + 2, 12, 29)};
}

} // namespace orvane
