#pragma once

// The start-up checks of the build-time settings and the overrides of the root scope.

#include "platform/providers/providers.h"
#include "platform/storage/preferences_store.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace orvane {

// The three settings fixed when the image is built.
struct BuildSettings
{
    QString oauthClientId;
    QString hubApiBaseUrl;
    QString generalApiBaseUrl;
};

// A build-time setting that cannot be used; start-up stops before the root scope exists.
class StartupError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// `value` when it is not empty; otherwise a StartupError naming `name`.
QString requireDefine(const QString& value, const QString& name);

// The overrides of the root scope, in this order: the client id, the two base URLs, the
// preferences store and the app slug "general". Each setting is checked just before its
// override is made; a base URL must be https, or http to a loopback host.
std::vector<Override> rootOverrides(const BuildSettings& settings,
                                    std::shared_ptr<PreferencesStore> preferences);

// The preferences file in the program's config folder.
QString defaultPreferencesPath();

} // namespace orvane
