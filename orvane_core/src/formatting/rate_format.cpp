/*
 * Writes rates in plain decimal form and reads typed ones back: digits are made Latin, the shape
 * is checked, and only then is the text converted in the C locale.
 */
#include "formatting/rate_format.h"

#include "formatting/latin_digits.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace orvane {

QString formatRate(double rate)
{
    if (!std::isfinite(rate))
        return QStringLiteral("0");
    // Adding 0.0 turns -0 into 0.
    return QString::number(rate + 0.0, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> parseDecimal(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString latin = toLatinDigits(text).trimmed();
    if (!shape.match(latin).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(latin, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isRateCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'\u06F0' && u <= u'\u06F9') ||
           (u >= u'\u0660' && u <= u'\u0669') || u == u'.' || u == u'\u066B';
}

} // namespace orvane
