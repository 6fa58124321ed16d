#pragma once

// Which build this is: the installed package's version and build number, the source revision id
// fixed when the image was built, and the label that support reads off the screen.

#include "platform/providers/providers.h"

#include <QString>

#include <optional>

namespace orvane {

// The version and build-number texts of the installed program.
struct PackageInfo
{
    QString version;
    QString buildNumber;

    friend bool operator==(const PackageInfo&, const PackageInfo&) = default;
};

// The package information this image was built with.
PackageInfo installedPackageInfo();
// The short source revision id fixed at build time.
QString builtGitCommit();
// The build-time release text ("1.22.3+112"), empty unless set when the image was built.
QString builtReleaseText();

// "2.4.0+57 · 1a2b3c4d"; the revision id alone without a version, and no "+" part without a
// build number.
QString formatBuildLabel(const std::optional<QString>& version,
                         const std::optional<QString>& buildNumber, const QString& commit);

// The installed package information, or nothing when it cannot be read.
inline const FutureProvider<std::optional<PackageInfo>> packageInfoProvider{
    [](Ref&) -> QCoro::Task<std::optional<PackageInfo>> { co_return installedPackageInfo(); }};

inline const Provider<QString> gitCommitProvider{[](Ref&) { return builtGitCommit(); }};

// The revision id alone while the package information loads or after it failed, then the full
// label.
inline const Provider<QString> buildLabelProvider{[](Ref& ref) {
    const AsyncValue<std::optional<PackageInfo>> info = ref.watch(packageInfoProvider);
    const QString commit = ref.watch(gitCommitProvider);
    if (info.isLoading() || info.hasError() || !info.hasValue() || !info.value())
        return formatBuildLabel(std::nullopt, std::nullopt, commit);
    return formatBuildLabel(info.value()->version, info.value()->buildNumber, commit);
}};

} // namespace orvane
