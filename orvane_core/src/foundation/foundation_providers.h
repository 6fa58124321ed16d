#pragma once

// Start-up entries: values the application entry supplies when it creates the root scope.

#include "platform/providers/provider_entries.h"

#include <QString>

#include <memory>

namespace orvane {

class Clock;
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

} // namespace orvane
