/*
 * Describes how far the preferences have come, as a variant of three comparable structs that
 * readers take apart with std::get_if.
 */
#pragma once

#include "preferences/models/user_preferences.h"

#include <QString>

#include <variant>

namespace orvane {

// First in the variant, so a default-constructed state is a loading one.
struct UserPreferencesLoading
{
    friend bool operator==(const UserPreferencesLoading&, const UserPreferencesLoading&) = default;
};

struct UserPreferencesLoaded
{
    UserPreferences preferences;

    friend bool operator==(const UserPreferencesLoaded&, const UserPreferencesLoaded&) = default;
};

// Carries the text to show, either the exception's own message or the generic fallback.
struct UserPreferencesFailed
{
    QString message;

    friend bool operator==(const UserPreferencesFailed&, const UserPreferencesFailed&) = default;
};

using UserPreferencesState =
    std::variant<UserPreferencesLoading, UserPreferencesLoaded, UserPreferencesFailed>;

} // namespace orvane
