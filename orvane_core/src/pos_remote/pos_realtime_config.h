#pragma once

#include "api/json_read.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <optional>

namespace orvane {

// Where the realtime server is, as the general API hands it out.
struct PosRealtimeConfig
{
    QString key; // the server's application key
    QString host;
    int port = 443;
    QString scheme = QStringLiteral("wss");

    // Nothing unless `value` is an object with a "key" and a non-empty "host". A field of another
    // type than its own (a port sent as text, a key sent as a number, a port outside 0..65535)
    // throws MalformedAnswer, failing the parse of the answer that holds it.
    static std::optional<PosRealtimeConfig> fromJson(const Json& value);
    // "key", "host", "port" and "scheme", in that order, always all four.
    Json toJson() const;
    // scheme://host:port/app/<key>?protocol=7&client=orvane&version=1, the key as one path
    // segment; an invalid address for the keys "." and "..", which no path can hold as one.
    QUrl uri() const;

    friend bool operator==(const PosRealtimeConfig&, const PosRealtimeConfig&) = default;
};

// Channel signatures never cross the network in the clear: wss, or ws only to this machine (the
// local stand-in server).
bool isAllowedRealtimeUrl(const QUrl& url);

std::size_t qHash(const PosRealtimeConfig& value, std::size_t seed = 0) noexcept;

} // namespace orvane
