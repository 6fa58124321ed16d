/*
 * Reads the hub's JSON into download links, or derives links from the hub's base URL, and picks
 * the one for a platform. The small readers turn a missing or mistyped value into nothing, so one
 * bad field does not spoil the rest. A platform entry without a usable link is dropped whole.
 */
#include "version/app_downloads.h"

#include "api/json_read.h"
#include "version/version_check_response.h"

namespace orvane {

namespace {

// Tolerant: a key of another type reads as missing.
std::optional<QString> textOf(const Json& json, const char* key)
{
    return json_read::textIfText(json_read::present(json, key));
}

std::optional<QString> nonEmptyTextOf(const Json& json, const char* key)
{
    // Empty text becomes nothing here, so callers need only one test for "no link".
    auto value = textOf(json, key);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

std::optional<qint64> integerOf(const Json& json, const char* key)
{
    return json_read::integerIfInteger(json_read::present(json, key));
}

PlatformDownload onlyUrl(QString url)
{
    PlatformDownload download;
    download.downloadUrl = std::move(url);
    return download;
}

} // namespace

std::optional<PlatformDownload> PlatformDownload::fromJson(const Json& json)
{
    // Anything but an object has no link, so it is no download.
    auto url = nonEmptyTextOf(json, "download_url");
    if (!url)
        return std::nullopt;
    PlatformDownload download;
    download.version = textOf(json, "version");
    download.buildNumber = integerOf(json, "build_number");
    download.releasedAt = textOf(json, "released_at");
    download.downloadUrl = std::move(*url);
    download.sizeBytes = integerOf(json, "size_bytes");
    return download;
}

AppDownloads AppDownloads::fromJson(const Json& json)
{
    // Checked before the tolerant readers, which would turn a non-object into an empty result
    // instead of an error.
    json_read::requireObject(json, "downloads");
    AppDownloads downloads;
    downloads.webUrl = nonEmptyTextOf(json, "web_url");
    downloads.getUrl = nonEmptyTextOf(json, "get_url");
    if (const Json* platforms = json_read::present(json, "platforms")) {
        if (const Json* android = json_read::present(*platforms, "android"))
            downloads.android = PlatformDownload::fromJson(*android);
        if (const Json* windows = json_read::present(*platforms, "windows"))
            downloads.windows = PlatformDownload::fromJson(*windows);
    }
    return downloads;
}

AppDownloads AppDownloads::fallback(const QString& hubBaseUrl, const QString& appSlug)
{
    // With slug "app", a base of "host//" is cut to "host" and gives "host/app/apk" rather than
    // "host///app/apk".
    QString base = hubBaseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    AppDownloads downloads;
    downloads.getUrl = base + QStringLiteral("/get/") + appSlug;
    downloads.android = onlyUrl(base + QLatin1Char('/') + appSlug + QStringLiteral("/apk"));
    downloads.windows = onlyUrl(base + QLatin1Char('/') + appSlug + QStringLiteral("/windows"));
    downloads.isFallback = true;
    return downloads;
}

std::optional<QString> AppDownloads::downloadUrlFor(AppPlatform platform) const
{
    switch (platform) {
    case AppPlatform::android:
        // The optional is spelled out because a QString and nullopt have no common type for the
        // conditional operator.
        return android ? std::optional<QString>(android->downloadUrl) : std::nullopt;
    case AppPlatform::windows:
        return windows ? std::optional<QString>(windows->downloadUrl) : std::nullopt;
    case AppPlatform::web:
    case AppPlatform::ios:
        // fallback() leaves webUrl unset, so derived links give these two platforms nothing.
        return webUrl;
    case AppPlatform::other:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace orvane
