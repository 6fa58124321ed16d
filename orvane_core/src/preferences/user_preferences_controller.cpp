/*
 * Holds the loading, loaded or failed state for the active business and decides which answers may
 * still change it. A request remembers the generation number it started under and compares it
 * after its await; supersede() moves the number on, which makes older answers stale. A reload
 * advances it at the start, while update() and refreshQuietly() do so only when they apply their
 * result.
 */
#include "preferences/user_preferences_controller.h"

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "preferences/onboarding_exception.h"
#include "preferences/preferences_providers.h"

namespace orvane {

UserPreferencesState UserPreferencesController::build(Ref& ref)
{
    const std::optional<qint64> activeTenant = ref.watch(authControllerProvider.select(
        [](const AuthState& state) { return activeTenantIdOf(state); }));
    // Advanced even when no business is active, so that answers still on their way for the
    // previous one are dropped although no new load follows.
    supersede();
    if (activeTenant) {
        // reload() sets the state, so it has to wait until this build has returned its own; the
        // guard covers a controller that is gone by then.
        ref.afterBuild([this, alive = guard()] {
            if (!alive.expired())
                reload();
        });
    }
    return UserPreferencesLoading{};
}

QCoro::Task<> UserPreferencesController::reload()
{
    const quint64 generation = supersede();
    UserPreferencesState outcome;
    try {
        // Inside the try, so a listener that throws here ends in the failed state instead of
        // escaping.
        setState(UserPreferencesLoading{});
        auto request = ref().read(userPreferencesRepositoryProvider)->getPreferences();
        UserPreferences loaded = co_await guarded(std::move(request));
        outcome = UserPreferencesLoaded{std::move(loaded)};
    } catch (const OnboardingException& error) {
        outcome = UserPreferencesFailed{error.message()};
    } catch (...) {
        outcome = UserPreferencesFailed{genericFallbackText()};
    }
    // If this load began as generation 5 and a business switch has since made it 6, the outcome,
    // good or bad, is discarded.
    if (!current(generation))
        co_return;
    try {
        setState(std::move(outcome));
    } catch (...) {
        // A listener threw; nobody awaits a reload started by a build.
    }
}

QCoro::Task<> UserPreferencesController::update(PreferencesUpdate changes)
{
    // Read without advancing. If an update and a refresh both start at generation 7, the first
    // answer to arrive moves it to 8 and the other is dropped.
    const quint64 generation = m_generation;
    auto request =
        ref().read(userPreferencesRepositoryProvider)->updatePreferences(std::move(changes));
    UserPreferences updated = co_await guarded(std::move(request));
    if (!current(generation))
        co_return;
    supersede();
    setState(UserPreferencesLoaded{std::move(updated)});
}

void UserPreferencesController::continueWithDefaults()
{
    supersede();
    setState(UserPreferencesLoaded{UserPreferences::fallback()});
}

std::optional<UserPreferences> UserPreferencesController::preferences() const
{
    if (const auto* loaded = std::get_if<UserPreferencesLoaded>(&state()))
        return loaded->preferences;
    return std::nullopt;
}

QCoro::Task<> UserPreferencesController::refreshQuietly()
{
    const quint64 generation = m_generation;
    auto request = ref().read(userPreferencesRepositoryProvider)->getPreferences();
    UserPreferences fresh;
    try {
        fresh = co_await guarded(std::move(request));
    } catch (const OnboardingException&) {
        co_return;
    }
    if (!current(generation))
        co_return;
    supersede();
    setState(UserPreferencesLoaded{std::move(fresh)});
}

void UserPreferencesController::completeWelcomeLocally()
{
    // This is a copy, so the edits below reach listeners only through setState().
    std::optional<UserPreferences> completed = preferences();
    if (!completed) {
        continueWithDefaults();
        return;
    }
    completed->welcomeCompleted = true;
    completed->businessSetupRequired = false;
    supersede();
    setState(UserPreferencesLoaded{std::move(*completed)});
}

} // namespace orvane
