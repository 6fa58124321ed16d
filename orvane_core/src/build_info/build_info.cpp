/*
 * Converts the build-time constants to Qt strings and joins version, build number and revision
 * into one label.
 */
#include "build_info/build_info.h"

#include "build_info/build_config.h"

namespace orvane {

PackageInfo installedPackageInfo()
{
    return PackageInfo{QString::fromUtf8(build::kVersion), QString::number(build::kBuildNumber)};
}

QString builtGitCommit()
{
    return QString::fromUtf8(build::kGitCommit);
}

QString builtReleaseText()
{
    return QString::fromUtf8(build::kRelease);
}

QString formatBuildLabel(const std::optional<QString>& version,
                         const std::optional<QString>& buildNumber, const QString& commit)
{
    // A null and an empty version count the same, and the build number is then dropped too, as it
    // only ever follows a version.
    if (!version || version->isEmpty())
        return commit;
    QString label = *version;
    if (buildNumber && !buildNumber->isEmpty())
        label += QLatin1Char('+') + *buildNumber;
    return label + QStringLiteral(" \u00B7 ") + commit;
}

} // namespace orvane
