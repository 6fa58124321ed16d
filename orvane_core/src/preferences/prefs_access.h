#pragma once

// Permission and view questions for screens. While the preferences are not loaded (loading or
// failed) every check answers yes, so nothing is hidden or locked before the server has spoken.

#include "platform/providers/providers.h"
#include "preferences/user_preferences_state.h"

#include <QString>

#include <optional>

namespace orvane {

std::optional<UserPreferences> preferencesIn(const UserPreferencesState& state);
bool canIn(const UserPreferencesState& state, const QString& permission);
bool accountingViewIn(const UserPreferencesState& state);

// The same questions asked of the preferences entry; the asking entry is rebuilt when the
// answer changes, and only then.
std::optional<UserPreferences> watchPreferences(Ref& ref);
bool watchCan(Ref& ref, const QString& permission);
bool watchAccountingView(Ref& ref);

} // namespace orvane
