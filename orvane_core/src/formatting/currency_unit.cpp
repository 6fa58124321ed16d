#include "formatting/currency_unit.h"

#include "api/wire_enum.h"

namespace orvane {

constexpr auto kCurrencyUnitWire =
    wireTable<CurrencyUnit>({{CurrencyUnit::toman, "toman"}, {CurrencyUnit::rial, "rial"}});

// Only "rial" is rials; anything else, or nothing, is toman.
CurrencyUnit currencyUnitFromApi(const std::optional<QString>& text)
{
    return text ? kCurrencyUnitWire.read(*text, CurrencyUnit::toman) : CurrencyUnit::toman;
}

QString toWire(CurrencyUnit unit)
{
    return kCurrencyUnitWire.write(unit);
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
