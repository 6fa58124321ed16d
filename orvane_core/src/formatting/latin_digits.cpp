/*
 * Replaces digits and separators in place, one UTF-16 unit for one, so a text never changes
 * length. The input filter depends on this, because it keeps the cursor offsets of the edit while
 * swapping its text. toPersianDigits is not a full inverse of toLatinDigits: it leaves "." as it
 * is.
 */
#include "formatting/latin_digits.h"

namespace orvane {

namespace {

constexpr char16_t kPersianZero = 0x06F0;
constexpr char16_t kArabicIndicZero = 0x0660;
constexpr char16_t kArabicThousands = 0x066C;
constexpr char16_t kArabicDecimal = 0x066B;

} // namespace

QString toLatinDigits(const QString& text)
{
    // Surrogate halves never fall in the mapped ranges, so walking UTF-16 units is the same as
    // walking code points here.
    QString result = text;
    for (QChar& ch : result) {
        const char16_t unit = ch.unicode();
        // The distance from the script's zero is the digit's value: U+06F5 lies 5 past U+06F0 and
        // becomes "5".
        if (unit >= kPersianZero && unit <= kPersianZero + 9)
            ch = QChar(u'0' + (unit - kPersianZero));
        else if (unit >= kArabicIndicZero && unit <= kArabicIndicZero + 9)
            ch = QChar(u'0' + (unit - kArabicIndicZero));
        else if (unit == kArabicThousands)
            ch = QChar(u',');
        else if (unit == kArabicDecimal)
            ch = QChar(u'.');
    }
    return result;
}

QString toPersianDigits(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        const char16_t unit = ch.unicode();
        if (unit >= u'0' && unit <= u'9')
            ch = QChar(kPersianZero + (unit - u'0'));
        else if (unit == u',')
            ch = QChar(kArabicThousands);
    }
    return result;
}

// The old value is unnamed because this filter rewrites an edit but never refuses it.
TextEditValue latinDigitsInputFormatter(const TextEditValue&, const TextEditValue& newValue)
{
    const QString latin = toLatinDigits(newValue.text);
    if (latin == newValue.text)
        return newValue;
    TextEditValue result = newValue;
    result.text = latin;
    return result;
}

} // namespace orvane
