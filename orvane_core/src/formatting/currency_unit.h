#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The unit amounts are shown in: a toman is 10 rials.
enum class CurrencyUnit { toman, rial };

// The member whose wire value equals the text exactly; toman for anything else, none included.
CurrencyUnit currencyUnitFromApi(const std::optional<QString>& text);
// "toman" or "rial".
QString toWire(CurrencyUnit unit);
// The unit text printed after amounts.
QString currencyUnitLabel(CurrencyUnit unit);
qint64 rialMultiplier(CurrencyUnit unit);

} // namespace orvane
