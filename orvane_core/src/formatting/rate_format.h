#pragma once

#include <QString>

#include <optional>

namespace orvane {

// A rate or percent as the settings screens write it: a whole value without decimals ("10"),
// any other value in its shortest decimal form ("9.5").
QString formatRate(double rate);

// A typed rate, percent or quantity: digits of any script, and the Arabic decimal separator
// (U+066B) read as the point, so "۹٫۵" is 9.5 and never 95. Blanks around are trimmed. Nothing
// for an empty text or anything but an optionally signed decimal number (no exponent, one
// point at most).
std::optional<double> parseDecimal(const QString& text);

// Whether a typed character may stand in a rate field: Latin, Persian and Arabic-Indic digits,
// the point and the Arabic decimal separator.
bool isRateCharacter(QChar c);

} // namespace orvane
