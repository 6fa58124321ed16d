#pragma once

// How every text reaches a printed document: Persian digits and separators, and joiners that
// survive the PDF font's shaping.

#include <QString>

namespace orvane {

// ZWNJ becomes U+202F; ASCII digits become Extended Arabic-Indic digits; a comma between two
// ASCII digits becomes U+066C and a full stop between two becomes U+066B. Idempotent.
QString pdfText(const QString& text);

// Whether some code point is an Arabic-script letter (U+0621..U+064A or U+066E..U+06D3).
// Digits of any script and the Arabic separators are not letters.
bool pdfHasPersianLetters(const QString& text);

} // namespace orvane
