/*
 * Holds the rules for comparing versions and for reading the installed build. Comparing is
 * lenient, since any text yields three numbers, while tryParse() is strict and rejects whatever
 * strays from its form. installedBuildFrom() tries the strict form first and then falls back to
 * the package's values.
 */
#include "version/app_version.h"

#include <QStringList>

#include <algorithm>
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
        // "1.x.3" becomes {1, 0, 3}; a number too large for 64 bits also fails to convert and
        // reads as 0.
        parts[static_cast<std::size_t>(i)] = ok ? value : 0;
    }
    return parts;
}

} // namespace

int compareVersions(const QString& a, const QString& b)
{
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    // The first differing part decides, compared as a number: 1.10.0 is above 1.9.0, which a text
    // comparison would reverse.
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
    // The build number only breaks a tie: installed 1.3.0 build 5 is not older than release 1.2.9
    // build 90.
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
    // "<major>.<minor>.<patch>+<build>", ASCII digits only. Read by hand: it is read at every
    // start, and a regular expression there would load and compile the pattern engine for it.
    const QString whole = text.trimmed();
    // Splits at the first plus, so "1.2.3+4+5" leaves "4+5" as the build text and fails the digit
    // test.
    const qsizetype plus = whole.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return std::nullopt;
    // These views point into `whole`, which must stay unchanged while they are in use; the result
    // takes its own copy.
    const QStringView version = QStringView(whole).left(plus);
    const QStringView buildText = QStringView(whole).mid(plus + 1);
    // The empty test is needed because all_of is true for an empty range, which would let "1..3+4"
    // through. QChar::isDigit would also accept digits of other scripts.
    const auto digits = [](QStringView part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
    };
    const auto parts = version.split(QLatin1Char('.'));
    if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), digits) || !digits(buildText))
        return std::nullopt;
    bool ok = false;
    // Digits alone do not ensure a fit: a build of 99999999999 overflows int and yields nothing.
    const int build = buildText.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return InstalledBuild{version.toString(), build};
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
