#pragma once

#include "platform/providers/providers.h"
#include "preferences/user_preferences_repository.h"
#include "preferences/user_preferences_state.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace orvane {

// The preferences of the active business. Rebuilt only when the active business id changes:
// with a business it loads them, without one it stays loading and sends nothing. An answer
// that arrives after a newer load, a business switch or a local change started is dropped, so
// a slow answer for the previous business never shows in the new one.
class UserPreferencesController : public Notifier<UserPreferencesState>
{
public:
    UserPreferencesState build(Ref& ref) override;

    // Loads again through the loading state; ends loaded or failed, never throws.
    QCoro::Task<> reload();
    // Sends the changes and makes the answer the loaded state. An OnboardingException or any
    // other failure reaches the caller and leaves the state as it was.
    QCoro::Task<> update(PreferencesUpdate changes);
    // Loaded with the fallback preferences; nothing is sent.
    void continueWithDefaults();

    // The loaded preferences; nothing in any other state.
    std::optional<UserPreferences> preferences() const;
    // Reads again without passing through loading; an OnboardingException is swallowed and
    // leaves the state as it was, any other failure reaches the caller.
    QCoro::Task<> refreshQuietly();
    // The loaded preferences with the welcome completed and no setup required, or the fallback
    // when none are loaded; nothing is sent.
    void completeWelcomeLocally();

private:
    // Supersedes every answer still on its way.
    quint64 supersede() { return ++m_generation; }
    bool current(quint64 generation) const { return generation == m_generation; }

    quint64 m_generation = 0;
};

} // namespace orvane
