/*
 * Wires the update check: the release text, the version repository, a clock function, the
 * controllers, and values derived from them. The installed build comes from the release text first
 * and from the package information second. Download links come from the repository, which also
 * supplies the fallback when fetching them throws.
 */
#include "version/version_providers.h"

#include "api/api_providers.h"
#include "build_info/build_info.h"
#include "build_info/build_info_providers.h"
#include "foundation/foundation_providers.h"
#include "platform/time/clock.h"
#include "version/app_version.h"
#include "version/platform_intro_controller.h"
#include "version/version_check_controller.h"
#include "version/version_check_repository.h"

#include <memory>

namespace orvane {

namespace {

// The hub's links, or the derived ones when the hub cannot give them for any reason.
QCoro::Task<AppDownloads> downloadsOrFallback(std::shared_ptr<VersionCheckRepository> repository)
{
    // The empty handler lets control fall through to the fallback, which needs no await. The
    // repository is taken by value so that it stays alive while the fetch is suspended.
    try {
        co_return co_await repository->fetchDownloads();
    } catch (...) {
    }
    co_return repository->fallbackDownloads();
}

} // namespace

const Provider<QString> releaseTextProvider{[](Ref&) { return builtReleaseText(); }};

QCoro::Task<InstalledBuild> loadInstalledBuild(Ref ref)
{
    const QString release = ref.read(releaseTextProvider);
    // A release text that parses settles the matter, and the package information is then not
    // requested.
    if (auto build = InstalledBuild::tryParse(release))
        co_return *build;
    // A failed read arrives here as an empty optional, which becomes the InstalledBuildError
    // below.
    const std::optional<PackageInfo> package =
        co_await ref.container().settled(packageInfoProvider);
    if (!package)
        throw InstalledBuildError("the installed package information cannot be read");
    co_return installedBuildFrom(release, package->version, package->buildNumber);
}

const Provider<std::shared_ptr<VersionCheckRepository>> versionCheckRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<VersionCheckRepository>(ref.watch(hubApiClientProvider),
                                                        ref.watch(appSlugProvider));
    }};

const Provider<std::function<QDateTime()>> versionCheckClockProvider{[](Ref& ref) {
    // The function captures the pointer and asks for the time at each call, so the clock must
    // outlive every copy of the function.
    Clock* clock = ref.watch(clockProvider);
    return std::function<QDateTime()>([clock] { return clock->now(); });
}};

const NotifierProvider<VersionCheckController> versionCheckControllerProvider;

const NotifierProvider<PlatformIntroController> platformIntroProvider;

const Provider<bool> updateAvailableProvider{[](Ref& ref) {
    // Every state but VersionCheckOk counts as an update, so a new alternative in the variant
    // would make this true as well.
    return !std::holds_alternative<VersionCheckOk>(ref.watch(versionCheckControllerProvider));
}};

const FutureProvider<AppDownloads> appDownloadsProvider{
    [](Ref& ref) { return downloadsOrFallback(ref.watch(versionCheckRepositoryProvider)); },
    AutoDispose::yes};

} // namespace orvane
