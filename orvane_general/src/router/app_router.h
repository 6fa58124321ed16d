#pragma once

// The application's route table and the redirect chain that guards it: sign-in, the starting
// screen while data loads, the setup wizard, the customer portal and the forced update.

#include "auth/auth_state.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "preferences/user_preferences_state.h"
#include "version/version_check_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvane {

class ProviderContainer;

inline const QString kAppStartLocation = routes::kLogin;

// Where a location that only waits for the session was headed: for "/login" and "/starting" the
// `from` query parameter when not empty, else "/home"; any other location as it is. Keeps a
// waiting location from being nested inside another `from`.
QString intendedLocation(const QString& location);

// Each rule answers a new location, or nothing to let the next rule decide.

// An update is required: everything goes to "/force-update" (compared as whole text). Once
// lifted, "/force-update" goes to "/home" when signed in, else to "/login".
std::optional<QString> versionCheckRedirect(const AuthState& session,
                                            const VersionCheckState& versionCheck,
                                            const QString& location);
// A signed-in user without businesses only has the customer portal ("/my-accounts...").
std::optional<QString> portalOnlyRedirect(const AuthState& session, const QString& location);
// Sign-in and restore. While an update is required "/force-update" is left alone: a signed-out
// or restoring user would otherwise bounce between it and sign-in until the redirect limit. A
// user with businesses but none active goes to the picker from every location of a business.
std::optional<QString> authRedirect(const AuthState& session, const VersionCheckState& versionCheck,
                                    const QString& location);
// With an active business: "/starting" while the preferences load, "/setup" until the welcome
// is completed.
std::optional<QString> onboardingRedirect(const AuthState& session,
                                          const UserPreferencesState& preferences,
                                          const QString& location);

// The four rules in that order; the first answer wins.
std::optional<QString> appRedirect(const AuthState& session, const VersionCheckState& versionCheck,
                                   const UserPreferencesState& preferences,
                                   const QString& location);

// The route table in match order. Each screen adds its route here, one line each.
std::vector<RouteEntry> appRoutes(ProviderContainer& container);

// The table, the start location and the redirect chain, which reads the session, version-check
// and preferences states from the container each time it runs; the error screen's way back ends
// on "/home" when nothing was shown before it.
RouterConfig appRouterConfig(ProviderContainer& container);

} // namespace orvane
