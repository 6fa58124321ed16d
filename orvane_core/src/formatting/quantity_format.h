#pragma once

#include <QString>

#include <optional>

namespace orvane {

// At most four decimals, halves rounded away from zero, no grouping, Latin digits; a whole
// result has no point: 3, 2.5, 0.1235, 2.00005 -> 2.0001, 0.00001 -> 0.
QString formatQuantity(double x);

// The same with at most two decimals: 12.345 -> 12.35, 12.0 -> 12, 0.5 -> 0.5.
QString formatPercent(double x);

// Digits of any script, "," read as the decimal point, the Arabic thousands separator dropped,
// blanks around trimmed: both ۲٫۵ and 2,5 give 2.5, ۱٬۲۰۰ gives 1200. Nothing for an empty text, a text that is not a number, or one that is not finite.
std::optional<double> parseQuantity(const QString& text);

} // namespace orvane
