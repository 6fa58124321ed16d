#pragma once

#include "api/wire_enum.h"

#include <QString>

#include <optional>

namespace orvane {

// The unit amounts are shown in: a toman is 10 rials.
enum class CurrencyUnit { toman, rial };

// The wire table, read by toWire, fromWire, findWire, debugName and the stream operator; only
// "rial" is rials, anything else, or nothing, is toman.
template<> struct WireNames<CurrencyUnit>
{
    static constexpr auto wire =
        wireEnum<CurrencyUnit>("CurrencyUnit", CurrencyUnit::toman,
                               {{CurrencyUnit::toman, "toman"}, {CurrencyUnit::rial, "rial"}});
};

// The unit text printed after amounts.
QString currencyUnitLabel(CurrencyUnit unit);
qint64 rialMultiplier(CurrencyUnit unit);

} // namespace orvane
