/*
 * Asks the hub about releases and turns the answer into a state: update required, update available
 * or ok. check() wraps runCheck() and swallows its failures, so a state is set only once an answer
 * has been judged. dismiss() stores the release and the time, which isDismissed() reads back when
 * a later check finds an update.
 */
#include "version/version_check_controller.h"

#include "foundation/foundation_providers.h"
#include "handoff/app_platform.h"
#include "handoff/handoff_providers.h"
#include "platform/storage/preferences_store.h"
#include "version/app_version.h"
#include "version/version_check_repository.h"
#include "version/version_check_response.h"
#include "version/version_providers.h"

namespace orvane {

namespace {

// Shared by dismiss() and isDismissed(), so the written and compared texts match, as in
// "1.4.0+57".
QString releaseKey(const QString& version, int buildNumber)
{
    return version + QLatin1Char('+') + QString::number(buildNumber);
}

} // namespace

VersionCheckState VersionCheckController::build(Ref&)
{
    return VersionCheckOk{};
}

QCoro::Task<> VersionCheckController::check()
{
    try {
        co_await guarded(runCheck());
    } catch (...) {
        // No connection, an error status, an unreadable answer or build number: try again at
        // the next tick.
    }
}

QCoro::Task<> VersionCheckController::runCheck()
{
    const AppPlatform platform = ref().read(currentAppPlatformProvider);
    // The web build compares against the page's own build description; this program is never
    // one, so it keeps whatever state it has.
    if (platform == AppPlatform::web)
        co_return;
    const auto hubPlatform = hubPlatformFor(platform);
    if (!hubPlatform) {
        setState(VersionCheckOk{});
        co_return;
    }
    const InstalledBuild installed = co_await guarded(loadInstalledBuild(ref()));
    const auto repository = ref().read(versionCheckRepositoryProvider);
    const ApiResult<VersionCheckResponse> fetched =
        co_await guarded(repository->tryFetch(*hubPlatform));
    // A failure can also arrive as a value instead of an exception; it must be ruled out before
    // `value` is dereferenced below.
    if (fetched.failure)
        co_return; // as check() takes any failure: again at the next tick
    const VersionCheckResponse& answer = *fetched.value;

    const QString changelog = answer.changelogFa.value_or(QString());
    // Tested before the latest release, because a required update outranks an optional one. With a
    // minimum of 2.0.0, version 1.9.9 must update while 2.0.0 passes, whatever its build number.
    if (answer.minimumVersion && compareVersions(installed.version, *answer.minimumVersion) < 0) {
        setState(VersionCheckUpdateRequired{changelog, false});
        co_return;
    }
    if (answer.latestVersion && answer.latestBuildNumber &&
        isOlderThanRelease(installed.build, installed.version, *answer.latestBuildNumber,
                           *answer.latestVersion)) {
        // A release that was put off still gives this state, only flagged as dismissed, so a
        // repeated check does not bring the offer back.
        setState(VersionCheckUpdateAvailable{
            changelog, *answer.latestVersion, *answer.latestBuildNumber,
            isDismissed(*answer.latestVersion, *answer.latestBuildNumber), false});
        co_return;
    }
    setState(VersionCheckOk{});
}

bool VersionCheckController::isDismissed(const QString& version, int buildNumber)
{
    try {
        const auto preferences = ref().read(sharedPreferencesProvider);
        // Only one release is remembered, so a newer one has a different key and is offered
        // despite the earlier dismissal.
        if (preferences->getText(kDismissedKey) != releaseKey(version, buildNumber))
            return false;
        const auto dismissedAt = preferences->getInt(kDismissedAtKey);
        if (!dismissedAt)
            return false;
        const qint64 now = ref().read(versionCheckClockProvider)().toMSecsSinceEpoch();
        const qint64 age = now - *dismissedAt;
        // An age of exactly seven days has already expired. A negative age means the clock was set
        // back since; without that test the release could stay dismissed far longer than the
        // lifetime.
        return age >= 0 && age < kDismissalLifetime.count();
    } catch (...) {
        return false;
    }
}

QCoro::Task<> VersionCheckController::dismiss(QString version, int buildNumber)
{
    const auto preferences = ref().read(sharedPreferencesProvider);
    const auto clock = ref().read(versionCheckClockProvider);
    co_await preferences->setText(kDismissedKey, releaseKey(version, buildNumber));
    co_await guarded(preferences->setInt(kDismissedAtKey, clock().toMSecsSinceEpoch()));
    // Read only after the writes, since a check may have changed the state meanwhile; matching
    // version and build keeps a different offer from being marked.
    const auto* offered = std::get_if<VersionCheckUpdateAvailable>(&state());
    if (offered && offered->version == version && offered->buildNumber == buildNumber)
        setState(offered->asDismissed());
}

} // namespace orvane
