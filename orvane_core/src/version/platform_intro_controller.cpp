/*
 * Decides from two stored values whether the card shows, and stores the user's dismissal. Both
 * methods start their write without awaiting it, so storage neither delays nor fails them.
 */
#include "version/platform_intro_controller.h"

#include "foundation/foundation_providers.h"
#include "handoff/handoff_providers.h"
#include "platform/storage/preferences_store.h"

namespace orvane {
namespace {

// Written without waiting; a failed write changes nothing the user sees.
QCoro::Task<> storeIntroQuietly(QCoro::Task<> write)
{
    try {
        co_await std::move(write);
    } catch (...) {
    }
}

} // namespace

bool PlatformIntroController::build(Ref& ref)
{
    try {
        if (ref.read(currentAppPlatformProvider) == AppPlatform::other)
            return false;
        const std::shared_ptr<PreferencesStore> store = ref.read(sharedPreferencesProvider);
        if (store->getBool(kDismissedKey).value_or(false))
            return false;
        // The current run is included: with nothing stored this is 1 and the card stays hidden;
        // with 2 stored it is 3 and the card shows.
        const qint64 runs = store->getInt(kSessionsKey).value_or(0) + 1;
        [[maybe_unused]] auto written = storeIntroQuietly(store->setInt(kSessionsKey, runs));
        return runs >= kFirstShownRun;
    } catch (...) {
        return false;
    }
}

void PlatformIntroController::dismiss()
{
    // Set before storage is touched, so the card goes away even if the store cannot be read.
    setState(false);
    try {
        const std::shared_ptr<PreferencesStore> store = ref().read(sharedPreferencesProvider);
        [[maybe_unused]] auto written = storeIntroQuietly(store->setBool(kDismissedKey, true));
    } catch (...) {
    }
}

} // namespace orvane
