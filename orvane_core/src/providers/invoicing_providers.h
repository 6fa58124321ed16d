#pragma once

// The invoicing area's clients and the values they read.

#include "invoicing/accounting_settings_repository.h"
#include "providers/api_providers.h"

#include <memory>

namespace orvane {

inline const Provider<std::shared_ptr<AccountingSettingsRepository>>
    accountingSettingsRepositoryProvider{[](Ref& ref) {
        return std::make_shared<AccountingSettingsRepository>(ref.watch(generalApiClientProvider));
    }};

// The business's invoicing settings; screens that change them invalidate this entry.
inline const FutureProvider<AccountingSettings> accountingSettingsProvider{
    [](Ref& ref) -> QCoro::Task<AccountingSettings> {
        const auto repository = ref.watch(accountingSettingsRepositoryProvider);
        co_return co_await repository->getSettings();
    },
    AutoDispose::yes};

} // namespace orvane
