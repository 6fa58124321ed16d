/*
 * Turns the active business's settings into a money formatter in two steps: one entry reads the
 * display unit asynchronously, the other maps that state to a formatter synchronously, so a screen
 * never has to await one.
 */
#include "formatting/formatting_providers.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "formatting/money_format.h"
#include "invoicing/accounting_settings_repository.h"
#include "invoicing/invoicing_providers.h"

namespace orvane {

const FutureProvider<CurrencyUnit> currencyUnitProvider{[](Ref& ref) -> QCoro::Task<CurrencyUnit> {
    const std::optional<qint64> tenant =
        ref.watch(authControllerProvider.select(&activeTenantIdOf));
    // Returns before the settings client is watched, so without an active business no request is
    // made.
    if (!tenant)
        co_return CurrencyUnit::toman;
    const auto repository = ref.watch(accountingSettingsRepositoryProvider);
    const AccountingSettings settings = co_await repository->getSettings();
    co_return settings.currencyDisplayUnit;
}};

const Provider<MoneyFormatter> moneyFormatterProvider{[](Ref& ref) {
    const AsyncValue<CurrencyUnit> unit = ref.watch(currencyUnitProvider);
    const CurrencyUnit* known = unit.valueOrNull();
    return MoneyFormatter(known ? *known : CurrencyUnit::toman);
}};

} // namespace orvane
