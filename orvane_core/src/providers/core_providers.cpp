/*
 * Defines the values the rest of the program is built on. The base URLs, client id, app slug and
 * preferences store have no default and must be overridden in the root scope; the clock and the
 * secure storage work without an override.
 */
#include "foundation/foundation_providers.h"

#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_storage.h"
#include "platform/time/clock.h"

namespace orvane {

const Provider<QString> hubBaseUrlProvider =
    Provider<QString>::mustBeOverridden("hubBaseUrlProvider must be overridden at app startup.");
const Provider<QString> generalApiBaseUrlProvider = Provider<QString>::mustBeOverridden(
    "generalApiBaseUrlProvider must be overridden at app startup.");
const Provider<QString> oauthClientIdProvider =
    Provider<QString>::mustBeOverridden("oauthClientIdProvider must be overridden at app startup.");
const Provider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider =
    Provider<std::shared_ptr<PreferencesStore>>::mustBeOverridden(
        "sharedPreferencesProvider must be overridden at app startup.");
const Provider<QString> appSlugProvider =
    Provider<QString>::mustBeOverridden("appSlugProvider must be overridden at app startup.");

// The pointer does not own the clock, so an overriding clock has to outlive everything that reads
// it.
const Provider<Clock*> clockProvider{[](Ref&) -> Clock* { return &systemClock(); }};

const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider{
    [](Ref&) -> std::shared_ptr<SecureStorage> {
        // Entries are filed under this service name; changing it would leave those already stored
        // out of reach.
        return std::make_shared<KeychainSecureStorage>(QStringLiteral("orvane_general"));
    }};

} // namespace orvane
