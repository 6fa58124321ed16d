#include "providers/version_providers.h"

#include <memory>

namespace orvane {

namespace {

// The package information once its entry has settled.
QCoro::Task<std::optional<PackageInfo>> settledPackageInfo(ProviderContainer& container)
{
    if (!container.read(packageInfoProvider).isLoading())
        co_return container.read(packageInfoProvider).value();
    auto waiter = std::make_shared<detail::Waiter>();
    const Subscription subscription =
        container.listen(packageInfoProvider,
                         [waiter](const auto&, const AsyncValue<std::optional<PackageInfo>>& next) {
                             if (!next.isLoading())
                                 waiter->wake();
                         });
    co_await detail::WaitFor(waiter);
    co_return container.read(packageInfoProvider).value();
}

} // namespace

QCoro::Task<InstalledBuild> loadInstalledBuild(Ref ref)
{
    const QString release = ref.read(releaseTextProvider);
    if (auto build = InstalledBuild::tryParse(release))
        co_return *build;
    const std::optional<PackageInfo> package = co_await settledPackageInfo(ref.container());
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
