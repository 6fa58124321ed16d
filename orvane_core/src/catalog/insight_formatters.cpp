/*
 * Turns insight figures into display text: the number is formatted first and converted last, so
 * digits, separators and unit pass through toPersianDigits as one string. Colours depend only on
 * the theme flag and, for medals, on the rank.
 */
#include "catalog/insight_formatters.h"

#include "formatting/latin_digits.h"
#include "formatting/quantity_format.h"

#include <cmath>

namespace orvane {

QString faPercent(double x)
{
    // Infinity and NaN have no whole value, so they count as 0. Negative halves also move away
    // from zero: -2.5 gives -3.
    const double rounded = std::isfinite(x) ? std::round(x) : 0.0;
    // -0.4 rounds to -0: shown as 0.
    const qint64 whole = static_cast<qint64>(rounded) == 0 ? 0 : static_cast<qint64>(rounded);
    return toPersianDigits(QString::number(whole)) + QStringLiteral("٪");
}

QString faAmount(const MoneyFormatter& money, qint64 rials)
{
    return toPersianDigits(money.format(rials));
}

QString faMoney(const MoneyFormatter& money, qint64 rials)
{
    return toPersianDigits(money.formatWithUnit(rials));
}

QString faQuantity(double quantity, const QString& unit)
{
    return toPersianDigits(formatQuantity(quantity) + u' ' + unit);
}

std::optional<unsigned> rankColorArgb(bool dark, int index)
{
    switch (index) {
    case 0:
        return dark ? 0xFFFBBF24u : 0xFF92400Eu;
    case 1:
        return dark ? 0xFFCBD5E1u : 0xFF475569u;
    case 2:
        return dark ? 0xFFFDBA74u : 0xFF9A3412u;
    default:
        return std::nullopt;
    }
}

unsigned lossColorArgb(bool dark)
{
    return dark ? 0xFFF87171u : 0xFFB91C1Cu;
}

double insightFraction(double value, double reference)
{
    // A NaN reference fails the comparison too and gives 0. 150 against 120 gives 1.25.
    return reference > 0 ? value / reference : 0.0;
}

} // namespace orvane
