/*
 * Offers a changelog after an update by comparing the installed build with the one stored on the
 * device. check wraps runCheck and swallows its failures; runCheck ends early for a first run, an
 * unchanged or older build, or a missing hub platform. Otherwise the hub is asked first, then the
 * build is stored, and only then is an offer set as state.
 */
#include "announcements/whats_new_controller.h"

#include "announcements/announcements_providers.h"
#include "foundation/foundation_providers.h"
#include "handoff/handoff_providers.h"
#include "platform/storage/preferences_store.h"
#include "version/app_version.h"
#include "version/version_check_repository.h"
#include "version/version_check_response.h"
#include "version/version_providers.h"

namespace orvane {

std::optional<WhatsNew> WhatsNewController::build(Ref&)
{
    return std::nullopt;
}

QCoro::Task<> WhatsNewController::check()
{
    try {
        co_await guarded(runCheck());
    } catch (...) {
        // Silent: the stored build is left for the next start to settle.
    }
}

QCoro::Task<> WhatsNewController::runCheck()
{
    const InstalledBuild installed = co_await guarded(loadInstalledBuild(ref()));
    const auto preferences = ref().read(sharedPreferencesProvider);
    const QString installedText = installed.toString();
    const auto settled =
        InstalledBuild::tryParse(preferences->getText(kSeenBuildKey).value_or(QString()));

    // A fresh installation: nothing to tell about.
    if (!settled) {
        co_await preferences->setText(kSeenBuildKey, installedText);
        co_return;
    }
    // Going back from build 12 to 11 stores 11, so a later move to 12 counts as an update again.
    if (!isOlderThanRelease(settled->build, settled->version, installed.build, installed.version)) {
        // The same build, or an older one put in its place.
        if (*settled != installed)
            co_await preferences->setText(kSeenBuildKey, installedText);
        co_return;
    }
    const auto hubPlatform = hubPlatformFor(ref().read(currentAppPlatformProvider));
    if (!hubPlatform) {
        co_await preferences->setText(kSeenBuildKey, installedText);
        co_return;
    }
    const auto repository = ref().read(versionCheckRepositoryProvider);
    const VersionCheckResponse answer = co_await repository->fetch(*hubPlatform);
    // Must finish before the offer: if the write throws, no offer is made, so the same changelog
    // does not return at each start.
    co_await guarded(preferences->setText(kSeenBuildKey, installedText));
    // Version and build must both match: with the hub already at build 13, an installation at 12
    // gets no offer, yet 12 stays stored as settled.
    if (answer.latestVersion == installed.version && answer.latestBuildNumber == installed.build &&
        answer.changelogFa && !answer.changelogFa->trimmed().isEmpty())
        setState(WhatsNew{installed.version, *answer.changelogFa});
}

} // namespace orvane
