#include "version/app_version.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace orvane {

namespace {

std::array<qint64, 3> versionParts(const QString& text)
{
    std::array<qint64, 3> parts{0, 0, 0};
    const QStringList pieces = text.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < pieces.size() && i < 3; ++i) {
        bool ok = false;
        const qint64 value = pieces[i].toLongLong(&ok);
        parts[static_cast<std::size_t>(i)] = ok ? value : 0;
    }
    return parts;
}

} // namespace

int compareVersions(const QString& a, const QString& b)
{
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

bool isOlderThanRelease(qint64 installedBuild, const QString& installedVersion, qint64 releaseBuild,
                        const QString& releaseVersion)
{
    const int order = compareVersions(installedVersion, releaseVersion);
    return order < 0 || (order == 0 && installedBuild < releaseBuild);
}

std::optional<QString> hubPlatformFor(AppPlatform platform)
{
    switch (platform) {
    case AppPlatform::android:
        return QStringLiteral("android");
    case AppPlatform::windows:
    case AppPlatform::other:
        return QStringLiteral("windows");
    case AppPlatform::web:
        return QStringLiteral("web");
    case AppPlatform::ios:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<InstalledBuild> InstalledBuild::tryParse(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]+\\.[0-9]+\\.[0-9]+)\\+([0-9]+)$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int build = match.captured(2).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return InstalledBuild{match.captured(1), build};
}

QString InstalledBuild::toString() const
{
    return version + QLatin1Char('+') + QString::number(build);
}

InstalledBuild installedBuildFrom(const QString& releaseText, const QString& packageVersion,
                                  const QString& packageBuildNumber)
{
    if (auto release = InstalledBuild::tryParse(releaseText))
        return *release;
    bool ok = false;
    const int build = packageBuildNumber.toInt(&ok);
    if (!ok)
        throw InstalledBuildError("the installed build number is not a whole number: " +
                                  packageBuildNumber.toStdString());
    return InstalledBuild{packageVersion, build};
}

} // namespace orvane
