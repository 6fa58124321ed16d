#include "pos_remote/pos_realtime_config.h"

#include <QHostAddress>

#include <stdexcept>
#include <string>

namespace orvane {

namespace {

// A present, non-null field that must be text; nothing when absent or null.
std::optional<QString> optionalConfigText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::invalid_argument(std::string("realtime configuration: ") + key + " is not text");
    return QString::fromStdString(it->get<std::string>());
}

std::optional<int> optionalPort(const Json& object)
{
    const auto it = object.find("port");
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number_integer())
        throw std::invalid_argument("realtime configuration: port is not an integer");
    const auto port = it->get<qint64>();
    if (port < 0 || port > 65535)
        throw std::invalid_argument("realtime configuration: port out of range");
    return static_cast<int>(port);
}

} // namespace

std::optional<PosRealtimeConfig> PosRealtimeConfig::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<QString> key = optionalConfigText(value, "key");
    const std::optional<QString> host = optionalConfigText(value, "host");
    const std::optional<int> port = optionalPort(value);
    const std::optional<QString> scheme = optionalConfigText(value, "scheme");
    if (!key || !host || host->isEmpty())
        return std::nullopt;
    PosRealtimeConfig config;
    config.key = *key;
    config.host = *host;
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
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    // Encoded by hand so that a "/" or "?" in the key cannot leave its segment.
    url.setPath(QStringLiteral("/app/") + QString::fromLatin1(QUrl::toPercentEncoding(key)),
                QUrl::TolerantMode);
    url.setQuery(QStringLiteral("protocol=7&client=orvane&version=1"));
    return url;
}

bool isAllowedRealtimeUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"wss")
        return true;
    if (scheme != u"ws")
        return false;
    if (url.host().compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace orvane
