#include "formatting/quantity_format.h"

#include "formatting/latin_digits.h"

#include <QLocale>

#include <cmath>

namespace orvane {

namespace {

QString roundedText(double x, double scale)
{
    if (!std::isfinite(x))
        return QStringLiteral("0");
    // From 2^52 up every double is whole, so there is nothing to round; scaling such a value
    // could overflow to infinity.
    if (std::abs(x) >= 0x1p52)
        return QString::number(x, 'f', QLocale::FloatingPointShortest);
    // std::round rounds halves away from zero; adding 0.0 turns -0 into 0.
    const double y = std::round(x * scale) / scale + 0.0;
    return QString::number(y, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString formatQuantity(double x)
{
    return roundedText(x, 10000.0);
}

QString formatPercent(double x)
{
    return roundedText(x, 100.0);
}

std::optional<double> parseQuantity(const QString& text)
{
    // The Arabic thousands separator (U+066C) only groups digits, as the program's own amounts
    // show them: "۱٬۲۰۰" is 1200. A Latin comma is a decimal point, as "2,5" is typed.
    QString ungrouped = text;
    ungrouped.remove(QChar(0x066C));
    const QString normalized = toLatinDigits(ungrouped).replace(u',', u'.').trimmed();
    if (normalized.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(normalized, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace orvane
