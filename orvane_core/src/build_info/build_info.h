#pragma once

// Which build this is: the installed package's version and build number, the source revision id
// fixed when the image was built, and the label that support reads off the screen.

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

} // namespace orvane
