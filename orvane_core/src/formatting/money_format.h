#pragma once

#include "formatting/currency_unit.h"
#include "foundation/module_api.h"

#include <QString>

#include <optional>

namespace orvane {

// Latin digits grouped by three with ",", a leading "-" when negative: 1,234,567; -1,500; 0.
// Exact over the whole 64-bit range.
QString formatAmount(qint64 n);

// Turns amounts held in rials into the display unit and typed amounts back into rials. Holds
// only the unit, so it is passed around by value; formatters compare equal by unit.
class MoneyFormatter
{
public:
    constexpr MoneyFormatter() = default;
    constexpr explicit MoneyFormatter(CurrencyUnit unit) : m_unit(unit) {}

    constexpr CurrencyUnit unit() const { return m_unit; }

    // Whole display units, halves rounded away from zero: 15 rials give 2 toman, -15 give -2.
    qint64 fromRial(qint64 rials) const;
    // The display amount without the unit: 12,345,675 rials read 1,234,568 in toman.
    QString format(qint64 rials) const;
    // format() + " " + the unit's label.
    QString formatWithUnit(qint64 rials) const;
    // What an amount field starts with.
    QString inputText(qint64 rials) const;
    // Rials of a typed whole amount in the display unit: digits of any script, "," "٬" and
    // blanks ignored, an optional sign. Nothing for an empty or fractional text, any other
    // character, or an amount whose rials do not fit 64 bits.
    std::optional<qint64> parseInput(const QString& text) const;

    friend constexpr bool operator==(const MoneyFormatter&, const MoneyFormatter&) = default;

private:
    CurrencyUnit m_unit = CurrencyUnit::toman;
};

// The formatter used wherever none is given.
inline constexpr MoneyFormatter kTomanFormatter{CurrencyUnit::toman};

// A chart value (real rials) rounded half away from zero, with its unit, in Persian digits:
// 12,345,675.4 rials read ۱٬۲۳۴٬۵۶۸ تومان. Values beyond 64 bits stop at the limit; NaN reads 0.
ORVANE_MODULE_API QString formatChartAmount(const MoneyFormatter& formatter, double rials);

} // namespace orvane
