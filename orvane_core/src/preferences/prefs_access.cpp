/*
 * Answers permission and view questions from a preferences state, once as plain functions and once
 * as watchers that run those functions inside a select on the controller's entry.
 */
#include "preferences/prefs_access.h"

#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"

namespace orvane {

std::optional<UserPreferences> preferencesIn(const UserPreferencesState& state)
{
    if (const auto* loaded = std::get_if<UserPreferencesLoaded>(&state))
        return loaded->preferences;
    return std::nullopt;
}

bool canIn(const UserPreferencesState& state, const QString& permission)
{
    const auto* loaded = std::get_if<UserPreferencesLoaded>(&state);
    // With the state still loading, "team.manage" gives true; once loaded without that text it
    // gives false.
    return !loaded || loaded->preferences.can(permission);
}

bool accountingViewIn(const UserPreferencesState& state)
{
    const auto* loaded = std::get_if<UserPreferencesLoaded>(&state);
    // Not loaded counts as the accounting view here, although a default UserPreferences holds the
    // business view.
    return !loaded || loaded->preferences.appView == AppView::accounting;
}

std::optional<UserPreferences> watchPreferences(Ref& ref)
{
    return ref.watch(userPreferencesControllerProvider.select(
        [](const UserPreferencesState& state) { return preferencesIn(state); }));
}

bool watchCan(Ref& ref, const QString& permission)
{
    // The permission is captured by copy, since the selector can run again after the caller's
    // reference is gone.
    return ref.watch(userPreferencesControllerProvider.select(
        [permission](const UserPreferencesState& state) { return canIn(state, permission); }));
}

bool watchAccountingView(Ref& ref)
{
    return ref.watch(userPreferencesControllerProvider.select(
        [](const UserPreferencesState& state) { return accountingViewIn(state); }));
}

} // namespace orvane
