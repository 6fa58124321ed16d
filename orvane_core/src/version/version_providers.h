#pragma once

// The update check: the hub client for releases, the installed build, the clock and the
// controller, and the download links.

#include "platform/providers/provider_entries.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace orvane {

struct AppDownloads;
struct InstalledBuild;
class PlatformIntroController;
class VersionCheckController;
class VersionCheckRepository;

// The release text ("1.22.3+112") this image was built with, empty unless set; when it is, it
// stands for the installed build in update checks.
extern const Provider<QString> releaseTextProvider;

// The installed build: the release text when it parses, else the installed package's version and
// build number. Fails when the package information cannot be read or its build number is not a
// whole number (InstalledBuildError).
QCoro::Task<InstalledBuild> loadInstalledBuild(Ref ref);

extern const Provider<std::shared_ptr<VersionCheckRepository>> versionCheckRepositoryProvider;

// The local time every rule of the update check reads.
extern const Provider<std::function<QDateTime()>> versionCheckClockProvider;

// Lives as long as the root scope.
extern const NotifierProvider<VersionCheckController> versionCheckControllerProvider;

// True while an update is offered or required.
extern const Provider<bool> updateAvailableProvider;

// Freed when nobody watches it.
extern const FutureProvider<AppDownloads> appDownloadsProvider;

// Whether the home page's card about the other platforms may show; decided once and kept for
// the run.
extern const NotifierProvider<PlatformIntroController> platformIntroProvider;

} // namespace orvane
