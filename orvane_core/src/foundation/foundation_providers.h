#pragma once

// Start-up entries (values the application entry supplies when it creates the root scope), and
// the refresh after a movement of money or stock, which the areas below the dashboard call
// without knowing what it refreshes.

#include "platform/providers/provider_entries.h"

#include <QString>

#include <memory>

namespace orvane {

class Clock;
class DashboardRefresher;
struct DashboardRefreshTargets;
class PreferencesStore;
class SecureStorage;

extern const Provider<QString> hubBaseUrlProvider;
extern const Provider<QString> generalApiBaseUrlProvider;
extern const Provider<QString> oauthClientIdProvider;
extern const Provider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider;
extern const Provider<QString> appSlugProvider;

// The clock every timer, wait and time reading goes through; tests put a FakeClock here.
extern const Provider<Clock*> clockProvider;

// The platform's keyring under the program's own service name.
extern const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider;

// Filled where the program is composed: the targets are entries of the areas above.
extern const Provider<std::shared_ptr<DashboardRefresher>> dashboardRefresherProvider;

// The program's own entries that a movement of money or stock makes stale.
DashboardRefreshTargets dashboardRefreshTargets();

} // namespace orvane
