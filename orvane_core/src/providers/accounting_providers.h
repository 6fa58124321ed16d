#pragma once

// The books the server keeps: fiscal years, the chart of accounts and the accounting tools.
// Every entry lives as long as the root scope.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class AccountingToolsRepository;
class ChartOfAccountsController;
class ChartOfAccountsRepository;
class FiscalYearController;
class FiscalYearRepository;
struct ChartOfAccountsBootstrapOptions;

// Each on the general API client, rebuilt with it.
extern const Provider<std::shared_ptr<FiscalYearRepository>> fiscalYearRepositoryProvider;
extern const Provider<std::shared_ptr<ChartOfAccountsRepository>> chartOfAccountsRepositoryProvider;
extern const Provider<std::shared_ptr<AccountingToolsRepository>> accountingToolsRepositoryProvider;

// Both follow the active business.
extern const NotifierProvider<FiscalYearController> fiscalYearControllerProvider;
extern const NotifierProvider<ChartOfAccountsController> chartOfAccountsControllerProvider;

// Read once per business; not refreshed after a bootstrap.
extern const FutureProvider<ChartOfAccountsBootstrapOptions>
    chartOfAccountsBootstrapOptionsProvider;

} // namespace orvane
