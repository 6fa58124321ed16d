#include "version/version_check_response.h"

#include <limits>
#include <string>

namespace orvane {

namespace {

const Json* member(const Json& json, const char* key)
{
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> text(const Json& json, const char* key)
{
    const Json* value = member(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw MalformedVersionAnswer(std::string("version check: ") + key + " is not a text");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<int> integer(const Json& json, const char* key)
{
    const Json* value = member(json, key);
    if (!value)
        return std::nullopt;
    const bool fits =
        value->is_number_integer() &&
        (value->is_number_unsigned()
             ? value->get<quint64>() <= static_cast<quint64>(std::numeric_limits<int>::max())
             : value->get<qint64>() >= std::numeric_limits<int>::min() &&
                   value->get<qint64>() <= std::numeric_limits<int>::max());
    if (!fits)
        throw MalformedVersionAnswer(std::string("version check: ") + key + " is not an integer");
    return static_cast<int>(value->get<qint64>());
}

} // namespace

VersionCheckResponse VersionCheckResponse::fromJson(const Json& json)
{
    if (!json.is_object())
        throw MalformedVersionAnswer("version check: the answer is not an object");
    VersionCheckResponse response;
    response.latestVersion = text(json, "latest_version");
    response.latestBuildNumber = integer(json, "latest_build_number");
    response.changelogFa = text(json, "changelog_fa");
    response.minimumVersion = text(json, "minimum_version");
    text(json, "released_at");
    return response;
}

} // namespace orvane
