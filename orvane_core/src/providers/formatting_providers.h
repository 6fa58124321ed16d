#pragma once

// The display unit of money and the formatter every screen takes its amounts from.

#include "formatting/money_format.h"
#include "providers/auth_providers.h"
#include "providers/invoicing_providers.h"

namespace orvane {

// The display unit of the active business, read from its invoicing settings; toman at once when
// no business is active. Rebuilt only when the active business changes, or when invalidated
// after the settings were saved.
inline const FutureProvider<CurrencyUnit> currencyUnitProvider{
    [](Ref& ref) -> QCoro::Task<CurrencyUnit> {
        const std::optional<qint64> tenant =
            ref.watch(authControllerProvider.select(&activeTenantIdOf));
        if (!tenant)
            co_return CurrencyUnit::toman;
        const auto repository = ref.watch(accountingSettingsRepositoryProvider);
        const AccountingSettings settings = co_await repository->getSettings();
        co_return settings.currencyDisplayUnit;
    }};

// The formatter of the last unit read: toman until one has been read, then that unit while a
// new read runs and after one fails. Formatters compare by unit, so a read that brings the same
// unit notifies nobody.
inline const Provider<MoneyFormatter> moneyFormatterProvider{[](Ref& ref) {
    const AsyncValue<CurrencyUnit> unit = ref.watch(currencyUnitProvider);
    const CurrencyUnit* known = unit.valueOrNull();
    return MoneyFormatter(known ? *known : CurrencyUnit::toman);
}};

} // namespace orvane
