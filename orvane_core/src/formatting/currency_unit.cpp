#include "formatting/currency_unit.h"

namespace orvane {

CurrencyUnit currencyUnitFromApi(const std::optional<QString>& text)
{
    return text == QStringLiteral("rial") ? CurrencyUnit::rial : CurrencyUnit::toman;
}

QString toWire(CurrencyUnit unit)
{
    return unit == CurrencyUnit::rial ? QStringLiteral("rial") : QStringLiteral("toman");
}

QString currencyUnitLabel(CurrencyUnit unit)
{
    return unit == CurrencyUnit::rial ? QStringLiteral("ریال") : QStringLiteral("تومان");
}

qint64 rialMultiplier(CurrencyUnit unit)
{
    return unit == CurrencyUnit::rial ? 1 : 10;
}

} // namespace orvane
