/*
 * Builds the session, version check and preferences states that the router tests hand to the
 * redirect rules or set on the controllers behind a live router. The authenticated sessions differ
 * only in their list of businesses and in which one is active.
 */
#pragma once

#include "auth/auth_state.h"
#include "preferences/user_preferences_state.h"
#include "version/version_check_state.h"

namespace orvane::router_test {

inline AuthState signedOut()
{
    return AuthUnauthenticated{};
}
inline AuthState restoring()
{
    return AuthRestoring{};
}
inline AuthState signingIn()
{
    return AuthAuthenticating{};
}
inline AuthState sessionError()
{
    return AuthError{QStringLiteral("restore failed")};
}
inline AuthState signedIn()
{
    // The closing 7 is the id of the only tenant in the list, which makes it the active business.
    return AuthAuthenticated{
        {Tenant{7, QStringLiteral("Acme"), TenantStatus::active, TenantRole::owner}}, 7};
}
// Has a business but none active, unlike portalOnly, whose list is empty; the portal rule tells
// the two apart.
inline AuthState withoutActiveBusiness()
{
    return AuthAuthenticated{
        {Tenant{7, QStringLiteral("Acme"), TenantStatus::active, TenantRole::owner}}, std::nullopt};
}
inline AuthState severalWithoutActiveBusiness()
{
    return AuthAuthenticated{
        {Tenant{7, QStringLiteral("Acme"), TenantStatus::active, TenantRole::owner},
         Tenant{8, QStringLiteral("Beta"), TenantStatus::active, TenantRole::staff}},
        std::nullopt};
}
inline AuthState portalOnly()
{
    return AuthAuthenticated{{}, std::nullopt};
}

inline VersionCheckState upToDate()
{
    return VersionCheckOk{};
}
inline VersionCheckState updateAvailable()
{
    return VersionCheckUpdateAvailable{QString(), QStringLiteral("2.0.0"), 20, false, false};
}
inline VersionCheckState updateRequired()
{
    return VersionCheckUpdateRequired{};
}

inline UserPreferencesState preferencesLoading()
{
    return UserPreferencesLoading{};
}
inline UserPreferencesState preferencesFailed()
{
    return UserPreferencesFailed{QStringLiteral("failed")};
}
inline UserPreferencesState preferencesLoaded(bool welcomeCompleted)
{
    // Only welcomeCompleted is set; the other preferences keep their defaults.
    UserPreferences preferences;
    preferences.welcomeCompleted = welcomeCompleted;
    return UserPreferencesLoaded{preferences};
}

} // namespace orvane::router_test
