#include "router/app_router.h"

#include "features/account/account_page.h"
#include "features/auth/login_page.h"
#include "features/onboarding/starting_page.h"
#include "features/tenant/tenant_picker_page.h"

#include "platform/providers/providers.h"
#include "platform/router/location.h"
#include "providers/auth_providers.h"
#include "providers/onboarding_providers.h"
#include "providers/version_providers.h"
#include "widgets/app_shell.h"

#include <variant>

namespace orvane {
namespace {

const QString kLogin = QStringLiteral("/login");
const QString kStarting = QStringLiteral("/starting");
const QString kHome = QStringLiteral("/home");
const QString kSetup = QStringLiteral("/setup");
const QString kTenants = QStringLiteral("/tenants");
const QString kForceUpdate = QStringLiteral("/force-update");
const QString kMyAccounts = QStringLiteral("/my-accounts");

bool isSignedIn(const AuthState& session)
{
    return std::holds_alternative<AuthAuthenticated>(session);
}

// The `from` query parameter when present and not empty.
std::optional<QString> fromOf(const QString& location)
{
    std::optional<QString> from = queryParameter(location, QStringLiteral("from"));
    if (from && from->isEmpty())
        return std::nullopt;
    return from;
}

QString waitingAt(const QString& screen, const QString& from)
{
    return screen + QStringLiteral("?from=") + formEncode(from);
}

} // namespace

QString intendedLocation(const QString& location)
{
    const QString path = locationPath(location);
    if (path == kLogin || path == kStarting)
        return fromOf(location).value_or(kHome);
    return location;
}

std::optional<QString> versionCheckRedirect(const AuthState& session,
                                            const VersionCheckState& versionCheck,
                                            const QString& location)
{
    if (isUpdateRequired(versionCheck))
        return location == kForceUpdate ? std::nullopt : std::optional(kForceUpdate);
    if (location == kForceUpdate)
        return isSignedIn(session) ? kHome : kLogin;
    return std::nullopt;
}

std::optional<QString> portalOnlyRedirect(const AuthState& session, const QString& location)
{
    const auto* signedIn = std::get_if<AuthAuthenticated>(&session);
    if (!signedIn || !signedIn->tenants.empty())
        return std::nullopt;
    const QString path = locationPath(location);
    if (path == kMyAccounts || path == kForceUpdate || path.startsWith(kMyAccounts + u'/'))
        return std::nullopt;
    return kMyAccounts;
}

std::optional<QString> authRedirect(const AuthState& session, const VersionCheckState& versionCheck,
                                    const QString& location)
{
    const QString path = locationPath(location);
    if (isUpdateRequired(versionCheck) && path == kForceUpdate)
        return std::nullopt;
    if (std::holds_alternative<AuthAuthenticating>(session))
        return std::nullopt;
    if (std::holds_alternative<AuthRestoring>(session)) {
        if (path == kStarting)
            return std::nullopt;
        return waitingAt(kStarting, intendedLocation(location));
    }
    if (isSignedIn(session)) {
        if (path == kLogin)
            return fromOf(location).value_or(kHome);
        return std::nullopt;
    }
    // Signed out, or the last restore or sign-in failed.
    if (path == kLogin)
        return std::nullopt;
    return waitingAt(kLogin, intendedLocation(location));
}

std::optional<QString> onboardingRedirect(const AuthState& session,
                                          const UserPreferencesState& preferences,
                                          const QString& location)
{
    if (!activeTenantIdOf(session))
        return std::nullopt;
    const QString path = locationPath(location);
    if (path == kLogin || path == kTenants || path == kForceUpdate)
        return std::nullopt;
    const auto* loaded = std::get_if<UserPreferencesLoaded>(&preferences);
    if (!loaded) {
        if (path == kStarting)
            return std::nullopt;
        // The location itself: the session is settled, only the preferences are awaited.
        return waitingAt(kStarting, location);
    }
    const bool welcomeCompleted = loaded->preferences.welcomeCompleted;
    if (path == kStarting) {
        const std::optional<QString> from = fromOf(location);
        const QString target = from && !from->startsWith(kStarting) ? *from : kHome;
        return welcomeCompleted ? target : kSetup;
    }
    if (welcomeCompleted || path == kSetup)
        return std::nullopt;
    return kSetup;
}

std::optional<QString> appRedirect(const AuthState& session, const VersionCheckState& versionCheck,
                                   const UserPreferencesState& preferences, const QString& location)
{
    if (auto next = versionCheckRedirect(session, versionCheck, location))
        return next;
    if (auto next = portalOnlyRedirect(session, location))
        return next;
    if (auto next = authRedirect(session, versionCheck, location))
        return next;
    return onboardingRedirect(session, preferences, location);
}

std::vector<RouteEntry> appRoutes(ProviderContainer& container)
{
    // Added with their screens, one line each. Outside the shell, in this order: "/login",
    // "/starting", "/setup", "/my-accounts", "/my-accounts/:id", "/force-update"; then the shell
    // route, whose children (`shell`, framed by AppShell) come in the order of the navigation
    // (literal segments such as "/invoices/new" before "/invoices/:id"). Until a location's
    // route is here, it shows the router's error screen.
    ProviderContainer* c = &container;
    std::vector<Route> shell = {
        Route::page(QStringLiteral("/account"),
                    [c](const RouteState&) { return new AccountPage(*c); }),
        Route::page(kTenants, [c](const RouteState&) { return new TenantPickerPage(*c); }),
    };
    return {
        Route::page(kLogin, [c](const RouteState&) { return new LoginPage(*c); }),
        Route::page(kStarting, [c](const RouteState&) { return new StartingPage(*c); }),
        appShellRoute(container, std::move(shell)),
    };
}

RouterConfig appRouterConfig(ProviderContainer& container)
{
    RouterConfig config;
    config.routes = appRoutes(container);
    config.initialLocation = kAppStartLocation;
    config.redirectLimit = 5;
    // Reads, never watches: the router is told of changes separately and runs this again.
    config.redirect = [&container](const QString& location) {
        return appRedirect(container.read(authControllerProvider),
                           container.read(versionCheckControllerProvider),
                           container.read(userPreferencesControllerProvider), location);
    };
    return config;
}

} // namespace orvane
