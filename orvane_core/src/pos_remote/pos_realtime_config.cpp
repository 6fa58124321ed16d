/*
 * Reads the realtime server's settings from an API answer, writes them back as JSON, builds the
 * socket address from them and judges which addresses may be used. Parsing keeps absence apart
 * from wrong form: a missing key or host means no configuration, a field of the wrong type throws.
 * uri() does not judge the scheme or host it is given; that is left to isAllowedRealtimeUrl.
 */
#include "pos_remote/pos_realtime_config.h"

#include "api/json_read.h"
#include "api/path_segment.h"
#include "platform/network/ip_address.h"

#include <QHashFunctions>

namespace orvane {

namespace {

constexpr const char* kRealtimeRecord = "realtime configuration";

std::optional<QString> optionalConfigText(const Json& object, const char* key)
{
    return json_read::optionalText(object, kRealtimeRecord, key);
}

std::optional<int> optionalPort(const Json& object)
{
    const auto port = json_read::optionalInteger(object, kRealtimeRecord, "port");
    // Checked before the cast to int: narrowed first, 4294967739 would wrap to 443 and pass.
    if (port && (*port < 0 || *port > 65535))
        json_read::fail(kRealtimeRecord, "port", "is out of range");
    return port ? std::optional(static_cast<int>(*port)) : std::nullopt;
}

} // namespace

std::optional<PosRealtimeConfig> PosRealtimeConfig::fromJson(const Json& value)
{
    // Anything but an object has no key, so no configuration.
    const std::optional<QString> key = optionalConfigText(value, "key");
    const std::optional<QString> host = optionalConfigText(value, "host");
    const std::optional<int> port = optionalPort(value);
    const std::optional<QString> scheme = optionalConfigText(value, "scheme");
    // Decided after all four reads, so a mistyped port throws even when the key is missing. An
    // empty key is accepted here, an empty host is not.
    if (!key || !host || host->isEmpty())
        return std::nullopt;
    PosRealtimeConfig config;
    config.key = *key;
    config.host = *host;
    // A missing port keeps the struct's 443, and a missing scheme below keeps "wss".
    if (port)
        config.port = *port;
    if (scheme)
        config.scheme = *scheme;
    return config;
}

Json PosRealtimeConfig::toJson() const
{
    Json json = Json::object();
    json["key"] = key.toStdString();
    json["host"] = host.toStdString();
    json["port"] = port;
    json["scheme"] = scheme.toStdString();
    return json;
}

QUrl PosRealtimeConfig::uri() const
{
    // "." and ".." are steps of the path however they are written: no address, so no connection.
    const std::optional<QString> segment = pathSegment(key);
    // An empty key is let through and gives the path "/app/".
    if (!segment && !key.isEmpty())
        return {};
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    // Encoded by hand so that a "/" or "?" in the key cannot leave its segment.
    url.setPath(QStringLiteral("/app/") + segment.value_or(QString()), QUrl::TolerantMode);
    url.setQuery(QStringLiteral("protocol=7&client=orvane&version=1"));
    return url;
}

bool isAllowedRealtimeUrl(const QUrl& url)
{
    // The empty address that uri() returns for the keys "." and ".." is invalid and stops here.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"wss")
        return true;
    if (scheme != u"ws")
        return false;
    return net::isLoopbackHost(url.host());
}

std::size_t qHash(const PosRealtimeConfig& value, std::size_t seed) noexcept
{
    // Must cover no field that == ignores, or equal configurations could hash differently.
    return qHashMulti(seed, value.key, value.host, value.port, value.scheme);
}

} // namespace orvane
