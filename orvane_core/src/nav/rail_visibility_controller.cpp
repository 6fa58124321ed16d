/*
 * Keeps one boolean per key, read in build with a fallback and changed in store, where the state
 * moves first and the write follows.
 */
#include "nav/rail_visibility_controller.h"

#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"

#include <memory>

namespace orvane {
namespace {

// Nobody waits for the write, so nothing it throws may escape.
QCoro::Task<> writeFlag(std::shared_ptr<PreferencesStore> preferences, QString key, bool value)
{
    try {
        co_await preferences->setBool(std::move(key), value);
    } catch (...) {
    }
}

} // namespace

StoredFlagController::StoredFlagController(QString key, bool defaultValue)
    : m_key(std::move(key)), m_default(defaultValue)
{
}

bool StoredFlagController::build(Ref& ref)
{
    const auto preferences = ref.watch(sharedPreferencesProvider);
    try {
        return preferences->getBool(m_key).value_or(m_default);
    } catch (const PreferencesTypeError&) {
        return m_default;
    }
}

void StoredFlagController::store(bool value)
{
    setState(value);
    // The task is dropped, so writeFlag takes its arguments by value and holds them in its own
    // frame rather than borrowing from this controller.
    writeFlag(ref().read(sharedPreferencesProvider), m_key, value);
}

} // namespace orvane
