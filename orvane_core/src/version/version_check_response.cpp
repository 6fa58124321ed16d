/*
 * Turns the hub's version answer into a VersionCheckResponse, with one record name shared by all
 * the checks so that their errors say which answer was bad.
 */
#include "version/version_check_response.h"

#include <limits>

namespace orvane {

namespace {

constexpr const char* kVersionRecord = "version check";

std::optional<int> integer(const Json& json, const char* key)
{
    // The number is checked before it is narrowed, so 2147483648 fails as out of range where int
    // has 32 bits instead of wrapping to a negative build.
    const auto value = json_read::optionalInteger(json, kVersionRecord, key);
    if (value &&
        (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()))
        json_read::fail(kVersionRecord, key, "is out of range");
    return value ? std::optional(int(*value)) : std::nullopt;
}

} // namespace

VersionCheckResponse VersionCheckResponse::fromJson(const Json& json)
{
    json_read::requireObject(json, kVersionRecord);
    const auto text = [&json](const char* key) {
        return json_read::optionalText(json, kVersionRecord, key);
    };
    VersionCheckResponse response;
    response.latestVersion = text("latest_version");
    response.latestBuildNumber = integer(json, "latest_build_number");
    response.changelogFa = text("changelog_fa");
    response.minimumVersion = text("minimum_version");
    // Called for its type check alone.
    text("released_at");
    return response;
}

} // namespace orvane
