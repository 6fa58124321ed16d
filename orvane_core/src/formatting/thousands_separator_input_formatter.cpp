/*
 * Reduces the edited text to its digits, reads them as one number and formats that afresh. The
 * caret is placed by counting digits rather than characters, since separators come and go with
 * each edit.
 */
#include "formatting/thousands_separator_input_formatter.h"

#include "formatting/latin_digits.h"
#include "formatting/money_format.h"

#include <limits>

namespace orvane {

namespace {

bool isLatinDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

} // namespace

TextEditValue thousandsSeparatorInputFormatter(const TextEditValue& oldValue,
                                               const TextEditValue& newValue)
{
    const QString latin = toLatinDigits(newValue.text);
    QString digits;
    for (const QChar ch : latin)
        if (isLatinDigit(ch))
            digits += ch;
    if (digits.isEmpty())
        return TextEditValue::collapsed(QString(), 0);

    bool fits = false;
    const qint64 amount = digits.toLongLong(&fits);
    if (!fits)
        return oldValue;
    const QString text = formatAmount(amount);

    const int caretIn = std::clamp(newValue.selectionEnd(), 0, int(latin.size()));
    int digitsBefore = 0;
    for (int i = 0; i < caretIn; ++i)
        if (isLatinDigit(latin[i]))
            ++digitsBefore;

    // With "1234" and the caret after the 3, digitsBefore is 3; in "1,234" the third digit has
    // index 3, so the caret becomes 4.
    int caret = 0;
    if (digitsBefore > 0) {
        // The end is kept when dropped leading zeros leave fewer digits than were counted.
        caret = int(text.size());
        int seen = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (isLatinDigit(text[i]) && ++seen == digitsBefore) {
                caret = i + 1;
                break;
            }
        }
    }
    return TextEditValue::collapsed(text, caret);
}

} // namespace orvane
