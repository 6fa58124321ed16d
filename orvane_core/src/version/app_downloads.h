#pragma once

#include "api/json_read.h"
#include "handoff/app_platform.h"

#include <QString>

#include <optional>

namespace orvane {

// One platform's newest release. A value of the wrong type counts as missing.
struct PlatformDownload
{
    std::optional<QString> version;
    std::optional<qint64> buildNumber;
    std::optional<QString> releasedAt; // ISO-8601 date or date-time, as sent
    QString downloadUrl;
    std::optional<qint64> sizeBytes;

    // Nothing unless `json` is an object with a non-empty text `download_url`.
    static std::optional<PlatformDownload> fromJson(const Json& json);

    friend bool operator==(const PlatformDownload&, const PlatformDownload&) = default;
};

// The app's download links, from the hub or derived from its base URL.
struct AppDownloads
{
    std::optional<QString> webUrl;
    std::optional<QString> getUrl; // behind the download QR code
    std::optional<PlatformDownload> android;
    std::optional<PlatformDownload> windows;
    bool isFallback = false;

    // Never fails on a value of the wrong type: it counts as missing. Throws
    // MalformedAnswer only when `json` is not an object.
    static AppDownloads fromJson(const Json& json);
    // Links under the hub's base URL (trailing slashes dropped), for when the hub cannot list them.
    static AppDownloads fallback(const QString& hubBaseUrl, const QString& appSlug);

    // android and windows: their download address; web and ios: the web address; other: none.
    std::optional<QString> downloadUrlFor(AppPlatform platform) const;

    friend bool operator==(const AppDownloads&, const AppDownloads&) = default;
};

} // namespace orvane
