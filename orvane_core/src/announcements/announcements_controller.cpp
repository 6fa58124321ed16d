#include "announcements/announcements_controller.h"

#include "announcements/announcement_repository.h"
#include "announcements/announcements_providers.h"
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/time/clock.h"

namespace orvane {

namespace {

QCoro::Task<> storeQuietly(std::shared_ptr<PreferencesStore> preferences, QString key,
                           QString value)
{
    try {
        co_await preferences->setText(std::move(key), std::move(value));
    } catch (...) {
        // Next time the moment is simply taken afresh.
    }
}

} // namespace

AnnouncementsState AnnouncementsController::build(Ref&)
{
    return AnnouncementsState{};
}

UtcTime AnnouncementsController::readLastSeen()
{
    std::shared_ptr<PreferencesStore> preferences;
    try {
        preferences = ref().read(sharedPreferencesProvider);
        if (const auto stored = preferences->getText(kLastSeenKey))
            if (const auto parsed = UtcTime::parse(*stored))
                return *parsed;
    } catch (...) {
        // An unreadable store counts as nothing stored.
    }
    const UtcTime now = UtcTime::fromDateTime(ref().read(clockProvider)->nowUtc());
    if (preferences)
        storeQuietly(preferences, kLastSeenKey, now.toIsoString());
    return now;
}

QCoro::Task<> AnnouncementsController::refresh()
{
    try {
        const UtcTime lastSeen = readLastSeen();
        ApiResult<std::vector<Announcement>> fetched;
        try {
            fetched = co_await guarded(ref().read(announcementRepositoryProvider)->tryFetch());
        } catch (...) {
            fetched.failure = std::current_exception();
        }
        if (!fetched.failure)
            setState(AnnouncementsState{std::move(*fetched.value), lastSeen, true, false});
        else // shows only on the what's-new page, as the failed flag
            setState(state().withLastSeen(lastSeen, true));
    } catch (...) {
        // Nobody awaits the root's refreshes.
    }
}

QCoro::Task<> AnnouncementsController::markAllSeen()
{
    if (state().announcements.empty() || state().unreadCount() == 0)
        co_return;
    const UtcTime seen = state().announcements.front().publishedAt;
    setState(state().withLastSeen(seen));
    try {
        const auto preferences = ref().read(sharedPreferencesProvider);
        co_await preferences->setText(kLastSeenKey, seen.toIsoString());
    } catch (...) {
        // The state already moved; the stored moment catches up at the next visit.
    }
}

} // namespace orvane
