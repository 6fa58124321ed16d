#pragma once

// How the product insights write their figures: Persian digits throughout.

#include "formatting/money_format.h"

#include <QString>

#include <optional>

namespace orvane {

// Rounded to a whole number (halves away from zero), "٪" appended, Persian digits: 12.5 -> ۱۳٪.
QString faPercent(double x);
// The amount in the formatter's unit without the unit label, grouped with the Arabic thousands
// separator, Persian digits.
QString faAmount(const MoneyFormatter& money, qint64 rials);
// formatWithUnit in Persian digits.
QString faMoney(const MoneyFormatter& money, qint64 rials);
// formatQuantity of the quantity, a space and the unit, in Persian digits.
QString faQuantity(double quantity, const QString& unit);

// Medal colours of the first three ranks as ARGB, none from the fourth on; and the loss colour.
std::optional<unsigned> rankColorArgb(bool dark, int index);
unsigned lossColorArgb(bool dark);

// The share of a bar: value over the reference, 0 for every row when the reference is not above
// 0; not clamped (the bar clamps).
double insightFraction(double value, double reference);

} // namespace orvane
