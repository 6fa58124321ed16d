/*
 * Loads the terminal-mode settings from the preferences store and saves changes to them. build()
 * guards each of its three reads separately, so one unreadable value leaves the others intact.
 * setEnabled() and setAccount() save first and publish the state afterwards; dismissPrompt() does
 * the reverse.
 */
#include "pos_terminal/pos_terminal_settings.h"

#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"

namespace orvane {

namespace {

// The callable must return an optional, since its return type also has to hold std::nullopt.
template<typename Read> auto posSettingOrNothing(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

PosTerminalSettings PosTerminalSettingsController::build(Ref& ref)
{
    const std::shared_ptr<PreferencesStore> store = ref.read(sharedPreferencesProvider);
    PosTerminalSettings settings;
    settings.enabled =
        posSettingOrNothing([&] { return store->getBool(kEnabledKey); }).value_or(false);
    settings.treasuryAccountId = posSettingOrNothing([&] { return store->getInt(kAccountKey); });
    settings.promptDismissed = readPromptDismissed(*store);
    return settings;
}

bool PosTerminalSettingsController::readPromptDismissed(const PreferencesStore& store)
{
    try {
        return store.getBool(kPromptDismissedKey).value_or(false);
    } catch (...) {
        return true;
    }
}

QCoro::Task<> PosTerminalSettingsController::setEnabled(bool value)
{
    const std::shared_ptr<PreferencesStore> store = ref().read(sharedPreferencesProvider);
    co_await guarded(store->setBool(kEnabledKey, value));
    if (!value)
        co_await guarded(store->setBool(kPromptDismissedKey, true));
    // The state is taken after the awaits, so a change made to another field meanwhile is not
    // overwritten.
    PosTerminalSettings next = state();
    next.enabled = value;
    // Switching on keeps an earlier dismissal; switching off sets it.
    next.promptDismissed = next.promptDismissed || !value;
    setState(next);
}

QCoro::Task<> PosTerminalSettingsController::setAccount(qint64 id)
{
    const std::shared_ptr<PreferencesStore> store = ref().read(sharedPreferencesProvider);
    co_await guarded(store->setInt(kAccountKey, id));
    PosTerminalSettings next = state();
    next.treasuryAccountId = id;
    setState(next);
}

QCoro::Task<> PosTerminalSettingsController::dismissPrompt()
{
    PosTerminalSettings next = state();
    next.promptDismissed = true;
    setState(next);
    const std::shared_ptr<PreferencesStore> store = ref().read(sharedPreferencesProvider);
    // If this save fails, the state already published keeps the prompt dismissed.
    co_await guarded(store->setBool(kPromptDismissedKey, true));
}

} // namespace orvane
