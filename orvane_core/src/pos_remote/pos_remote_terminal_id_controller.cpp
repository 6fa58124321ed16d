/*
 * Keeps the terminal id both in the preferences store and as provider state: build loads it, set
 * changes the store first.
 */
#include "pos_remote/pos_remote_terminal_id_controller.h"

#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"

namespace orvane {

std::optional<QString> PosRemoteTerminalIdController::build(Ref& ref)
{
    try {
        return ref.read(sharedPreferencesProvider)->getText(kKey);
    } catch (...) {
        // An unreadable store means no terminal id, not a broken screen.
        return std::nullopt;
    }
}

QCoro::Task<> PosRemoteTerminalIdController::set(std::optional<QString> id)
{
    const std::shared_ptr<PreferencesStore> store = ref().read(sharedPreferencesProvider);
    if (id)
        co_await guarded(store->setText(kKey, *id));
    else
        co_await guarded(store->remove(kKey));
    // Reached only when the awaited store call did not throw, so a failed write leaves the old
    // state in place.
    setState(std::move(id));
}

} // namespace orvane
