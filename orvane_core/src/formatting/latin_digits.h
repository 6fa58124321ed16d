#pragma once

#include "formatting/text_edit_value.h"

#include <QString>

namespace orvane {

// Persian (U+06F0..U+06F9) and Arabic-Indic (U+0660..U+0669) digits become "0".."9", the Arabic
// thousands separator U+066C becomes "," and the Arabic decimal separator U+066B becomes ".";
// everything else is kept. Every typed number passes through this before it is parsed.
QString toLatinDigits(const QString& text);

// "0".."9" become Persian digits and "," becomes U+066C; for charts and insight figures.
QString toPersianDigits(const QString& text);

// Input filter: digits of any script become Latin at once; selection and composing range stay
// (every mapped character is one UTF-16 unit, so offsets keep their meaning).
TextEditValue latinDigitsInputFormatter(const TextEditValue& oldValue,
                                        const TextEditValue& newValue);

} // namespace orvane
