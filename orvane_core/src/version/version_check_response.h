#pragma once

#include "api/json_read.h"

#include <QString>

#include <optional>

namespace orvane {

// The hub's newest release for one platform, from a bare JSON object. Null counts as missing.
struct VersionCheckResponse
{
    std::optional<QString> latestVersion;
    std::optional<int> latestBuildNumber;
    std::optional<QString> changelogFa;
    std::optional<QString> minimumVersion;

    // Throws MalformedAnswer for a body that is not an object, or for a key present with
    // another type (`released_at` included, though its value is not kept).
    static VersionCheckResponse fromJson(const Json& json);

    friend bool operator==(const VersionCheckResponse&, const VersionCheckResponse&) = default;
};

} // namespace orvane
