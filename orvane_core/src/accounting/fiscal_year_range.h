#pragma once

// The dates the fiscal-year edit offers and proposes, worked out in the Jalali calendar.

#include <QDate>

namespace orvane {

// The end that goes with a newly picked start: the same Jalali day a year later (the last day of
// that month when it is shorter), less one day. 1 Farvardin gives the last day of Esfand.
QDate defaultEndFor(QDate start);

struct FiscalYearPickerRange
{
    QDate first;
    QDate last;
};

// From 1 Farvardin two Jalali years before `today` to 29 Esfand two years after it.
FiscalYearPickerRange fiscalYearPickerRange(QDate today);

} // namespace orvane
