#pragma once

// Start-up entries: values the application entry supplies when it creates the root scope.

#include "platform/providers/providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_storage.h"
#include "platform/time/clock.h"

#include <QString>

#include <memory>

namespace orvane {

inline const Provider<QString> hubBaseUrlProvider =
    Provider<QString>::mustBeOverridden("hubBaseUrlProvider must be overridden at app startup.");
inline const Provider<QString> generalApiBaseUrlProvider = Provider<QString>::mustBeOverridden(
    "generalApiBaseUrlProvider must be overridden at app startup.");
inline const Provider<QString> oauthClientIdProvider =
    Provider<QString>::mustBeOverridden("oauthClientIdProvider must be overridden at app startup.");
inline const Provider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider =
    Provider<std::shared_ptr<PreferencesStore>>::mustBeOverridden(
        "sharedPreferencesProvider must be overridden at app startup.");
inline const Provider<QString> appSlugProvider =
    Provider<QString>::mustBeOverridden("appSlugProvider must be overridden at app startup.");

// The clock every timer, wait and time reading goes through; tests put a FakeClock here.
inline const Provider<Clock*> clockProvider{[](Ref&) -> Clock* { return &systemClock(); }};

// The platform's keyring under the program's own service name.
inline const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider{
    [](Ref&) -> std::shared_ptr<SecureStorage> {
        return std::make_shared<KeychainSecureStorage>(QStringLiteral("orvane_general"));
    }};

} // namespace orvane
