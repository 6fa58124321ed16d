#pragma once

// The display unit of money and the formatter every screen takes its amounts from.

#include "platform/providers/provider_entries.h"

namespace orvane {

enum class CurrencyUnit;
class MoneyFormatter;

// The display unit of the active business, read from its invoicing settings; toman at once when
// no business is active. Rebuilt only when the active business changes, or when invalidated
// after the settings were saved.
extern const FutureProvider<CurrencyUnit> currencyUnitProvider;

// The formatter of the last unit read: toman until one has been read, then that unit while a
// new read runs and after one fails. Formatters compare by unit, so a read that brings the same
// unit notifies nobody.
extern const Provider<MoneyFormatter> moneyFormatterProvider;

} // namespace orvane
