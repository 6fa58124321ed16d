// Feeds arbitrary bytes to the update check's readers: the version comparison and the installed
// build's text as texts, the version-check and downloads answers as JSON. A reader may refuse
// only in its own way (MalformedAnswer, InstalledBuildError); the comparison must order any two
// texts consistently, and whatever a reader accepts must hold its promises.
//
// Built with ORVANE_FUZZ=ON (clang) it is a libFuzzer target; built without, it is a plain
// program that runs the files it is given once each, so a finding can be replayed anywhere.

#include "tools/fuzz/fuzz_support.h"
#include "version/app_downloads.h"
#include "version/app_version.h"
#include "version/version_check_response.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

using namespace orvane;

using fuzz::refusedOnlyAsMalformed;

[[noreturn]] void finding(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

void compareTexts(const QString& a, const QString& b, const QString& c)
{
    if (compareVersions(a, a) != 0)
        finding("a version differs from itself", a);
    if (sign(compareVersions(a, b)) != -sign(compareVersions(b, a)))
        finding("the comparison is not antisymmetric", a + QStringLiteral(" | ") + b);
    if (compareVersions(a, b) <= 0 && compareVersions(b, c) <= 0 && compareVersions(a, c) > 0)
        finding("the comparison is not transitive",
                a + QStringLiteral(" | ") + b + QStringLiteral(" | ") + c);
    if (isOlderThanRelease(1, a, 1, b) && isOlderThanRelease(1, b, 1, a))
        finding("each build is older than the other", a + QStringLiteral(" | ") + b);
    if (isOlderThanRelease(7, a, 7, a))
        finding("a build is older than itself", a);
}

void readInstalledBuild(const QString& text, const QString& version, const QString& build)
{
    static const QRegularExpression versionShape(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$"));
    if (const auto parsed = InstalledBuild::tryParse(text)) {
        if (!versionShape.match(parsed->version).hasMatch() || parsed->build < 0)
            finding("an installed build of the wrong shape was read", text);
        if (InstalledBuild::tryParse(parsed->toString()) != parsed)
            finding("an installed build does not read back", text);
    }
    try {
        const InstalledBuild installed = installedBuildFrom(text, version, build);
        if (const auto parsed = InstalledBuild::tryParse(text); parsed && installed != *parsed)
            finding("a release text that reads was passed over", text);
    } catch (const InstalledBuildError&) {
    } catch (const std::exception& error) {
        finding("the installed build threw another exception", QString::fromUtf8(error.what()));
    }
}

void readAnswers(const Json& value)
{
    refusedOnlyAsMalformed("VersionCheckResponse", [&] { VersionCheckResponse::fromJson(value); });
    refusedOnlyAsMalformed("AppDownloads", [&] {
        const AppDownloads downloads = AppDownloads::fromJson(value);
        for (const auto& entry : {downloads.android, downloads.windows})
            if (entry && entry->downloadUrl.isEmpty())
                finding("a download without an address was read", QString());
        for (const auto& text : {downloads.webUrl, downloads.getUrl})
            if (text && text->isEmpty())
                finding("an empty link was read", QString());
        if (downloads.isFallback)
            finding("a hub answer was read as derived links", QString());
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Up to three texts, split at line breaks: versions to compare, or a release text with the
    // package's version and build number.
    QStringList parts = text.split(QLatin1Char('\n'));
    while (parts.size() < 3)
        parts << QString();
    compareTexts(parts[0], parts[1], parts[2]);
    readInstalledBuild(parts[0], parts[1], parts[2]);
    readInstalledBuild(text, parts[1], parts[2]);

    const Json value = fuzz::parsed(data, size);
    if (!value.is_discarded())
        readAnswers(value);
    return 0;
}

ORVANE_FUZZ_REPLAY_MAIN
