#include "formatting/percent_input_formatter.h"

#include "formatting/latin_digits.h"

#include <QLocale>
#include <QRegularExpression>

#include <optional>

namespace orvane {

namespace {

TextEditValue filterNumber(const TextEditValue& oldValue, const TextEditValue& newValue,
                           const QRegularExpression& shape, std::optional<double> maximum)
{
    const QString text = toLatinDigits(newValue.text).replace(u',', u'.');
    TextEditValue result = newValue;
    result.text = text;
    if (text.isEmpty())
        return result;
    if (!shape.match(text).hasMatch())
        return oldValue;
    if (maximum) {
        bool ok = false;
        const double value = QLocale::c().toDouble(text, &ok);
        if (ok && value > *maximum)
            return oldValue;
    }
    return result;
}

} // namespace

TextEditValue percentInputFormatter(const TextEditValue& oldValue, const TextEditValue& newValue)
{
    // [0-9], not \d: a digit here is a Latin digit only. Anchored whole, so a trailing line
    // break does not slip through as PCRE's "$" would let it.
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,2})?")));
    return filterNumber(oldValue, newValue, shape, 100.0);
}

TextEditValue quantityInputFormatter(const TextEditValue& oldValue, const TextEditValue& newValue)
{
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,11}(\\.[0-9]{0,4})?")));
    return filterNumber(oldValue, newValue, shape, std::nullopt);
}

} // namespace orvane
