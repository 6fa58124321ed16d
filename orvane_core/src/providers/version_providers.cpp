#include "providers/version_providers.h"

namespace orvane {

QCoro::Task<InstalledBuild> loadInstalledBuild(Ref ref)
{
    const QString release = ref.read(releaseTextProvider);
    if (auto build = InstalledBuild::tryParse(release))
        co_return *build;
    const std::optional<PackageInfo> package =
        co_await ref.container().settled(packageInfoProvider);
    if (!package)
        throw InstalledBuildError("the installed package information cannot be read");
    co_return installedBuildFrom(release, package->version, package->buildNumber);
}

namespace detail {

QCoro::Task<AppDownloads> downloadsOrFallback(std::shared_ptr<VersionCheckRepository> repository)
{
    try {
        co_return co_await repository->fetchDownloads();
    } catch (...) {
    }
    co_return repository->fallbackDownloads();
}

} // namespace detail

} // namespace orvane
