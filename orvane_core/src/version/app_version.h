#pragma once

// The version rules shared by the update check and the what's-new check.

#include "handoff/app_platform.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace orvane {

// Negative, zero or positive as `a` is lower than, equal to or higher than `b`. Only the first
// three dot-separated numbers count; a missing piece, or one that is not a whole number, reads
// as 0, so 1.2 equals 1.2.0.
int compareVersions(const QString& a, const QString& b);

// True when the installed build is older than the release: a lower version, or the same version
// with a strictly lower build number.
bool isOlderThanRelease(qint64 installedBuild, const QString& installedVersion, qint64 releaseBuild,
                        const QString& releaseVersion);

// The name the hub knows a platform by; nothing for ios, which has no update check.
std::optional<QString> hubPlatformFor(AppPlatform platform);

// A build of the program: its x.y.z version and its build number.
struct InstalledBuild
{
    QString version;
    int build = 0;

    // "1.22.3+112" (surrounding blanks ignored); nothing for any other text.
    static std::optional<InstalledBuild> tryParse(const QString& text);
    // The same "version+build" form tryParse reads.
    QString toString() const;

    friend bool operator==(const InstalledBuild&, const InstalledBuild&) = default;
};

// The installed build number is not a whole number.
class InstalledBuildError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The build-time release text when it parses, else the installed package's version and build
// number. Throws InstalledBuildError when that build number is not a decimal integer.
InstalledBuild installedBuildFrom(const QString& releaseText, const QString& packageVersion,
                                  const QString& packageBuildNumber);

} // namespace orvane
