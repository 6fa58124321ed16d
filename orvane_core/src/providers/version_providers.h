#pragma once

// The update check: the hub client for releases, the installed build, the clock and the
// controller, and the download links.

#include "build_info/build_info.h"
#include "providers/api_providers.h"
#include "providers/handoff_providers.h"
#include "version/app_version.h"
#include "version/version_check_controller.h"
#include "version/version_check_repository.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace orvane {

namespace detail {
// The hub's links, or the derived ones when the hub cannot give them for any reason.
QCoro::Task<AppDownloads> downloadsOrFallback(std::shared_ptr<VersionCheckRepository> repository);
} // namespace detail

// The release text ("1.22.3+112") this image was built with, empty unless set; when it is, it
// stands for the installed build in update checks.
inline const Provider<QString> releaseTextProvider{[](Ref&) { return builtReleaseText(); }};

// The installed build: the release text when it parses, else the installed package's version and
// build number. Fails when the package information cannot be read or its build number is not a
// whole number (InstalledBuildError).
QCoro::Task<InstalledBuild> loadInstalledBuild(Ref ref);

inline const Provider<std::shared_ptr<VersionCheckRepository>> versionCheckRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<VersionCheckRepository>(ref.watch(hubApiClientProvider),
                                                        ref.watch(appSlugProvider));
    }};

// The local time every rule of the update check reads.
inline const Provider<std::function<QDateTime()>> versionCheckClockProvider{[](Ref& ref) {
    Clock* clock = ref.watch(clockProvider);
    return std::function<QDateTime()>([clock] { return clock->now(); });
}};

// Lives as long as the root scope.
inline const NotifierProvider<VersionCheckController> versionCheckControllerProvider;

// True while an update is offered or required.
inline const Provider<bool> updateAvailableProvider{[](Ref& ref) {
    return !std::holds_alternative<VersionCheckOk>(ref.watch(versionCheckControllerProvider));
}};

// Freed when nobody watches it.
inline const FutureProvider<AppDownloads> appDownloadsProvider{
    [](Ref& ref) { return detail::downloadsOrFallback(ref.watch(versionCheckRepositoryProvider)); },
    AutoDispose::yes};

} // namespace orvane
