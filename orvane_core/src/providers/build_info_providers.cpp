/*
 * Supplies the build label from package info that arrives asynchronously and a commit that is
 * there at once.
 */
#include "build_info/build_info_providers.h"

#include "build_info/build_info.h"

namespace orvane {

const FutureProvider<std::optional<PackageInfo>> packageInfoProvider{
    [](Ref&) -> QCoro::Task<std::optional<PackageInfo>> { co_return installedPackageInfo(); }};

const Provider<QString> gitCommitProvider{[](Ref&) { return builtGitCommit(); }};

const Provider<QString> buildLabelProvider{[](Ref& ref) {
    const AsyncValue<std::optional<PackageInfo>> info = ref.watch(packageInfoProvider);
    const QString commit = ref.watch(gitCommitProvider);
    // The label falls back to the commit alone until package info arrives, and is rebuilt then.
    // The order matters: value() is asked only after hasValue().
    if (info.isLoading() || info.hasError() || !info.hasValue() || !info.value())
        return formatBuildLabel(std::nullopt, std::nullopt, commit);
    return formatBuildLabel(info.value()->version, info.value()->buildNumber, commit);
}};

} // namespace orvane
