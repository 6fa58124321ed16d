#pragma once

#include <QString>

namespace orvane {

// The number in Persian words: 1,250,000 reads "یک میلیون و دویست و پنجاه هزار", -21 reads
// "منفی بیست و یک", 0 reads "صفر". Callers pass an amount already in the display unit and add
// the unit's label themselves. Groups of three digits reach up to "میلیارد میلیارد" (10^18), so
// every 64-bit amount has words.
QString amountInWords(qint64 n);

} // namespace orvane
