/*
 * Maps a display unit to its label and to the rials in one unit, which MoneyFormatter divides or
 * multiplies by.
 */
#include "formatting/currency_unit.h"

namespace orvane {

QString currencyUnitLabel(CurrencyUnit unit)
{
    return unit == CurrencyUnit::rial ? QStringLiteral("ریال") : QStringLiteral("تومان");
}

qint64 rialMultiplier(CurrencyUnit unit)
{
    return unit == CurrencyUnit::rial ? 1 : 10;
}

} // namespace orvane
