// Feeds arbitrary bytes to what the realtime socket reads: the bytes as one text message of the
// socket, and, read as JSON, as the realtime answer that names the business's channel and the
// socket server. A message reader never fails; what it reads must read the same when written as
// the server would send it. An answer may be refused only with MalformedAnswer; the server it
// names must read back, and its address must name one place, with the key as one path segment.
//
// Built with ORVANE_FUZZ=ON (clang) it is a libFuzzer target; built without, it is a plain
// program that runs the files it is given once each, so a finding can be replayed anywhere.

#include "freshness/tenant_realtime_repository.h"
#include "pos_remote/pos_realtime_config.h"
#include "pos_remote/pusher_socket.h"
#include "tools/fuzz/fuzz_support.h"

#include <QUrl>

namespace {

using namespace orvane;

using fuzz::refusedOnlyAsMalformed;

[[noreturn]] void finding(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// The message as the server would send what was read.
QString written(const PusherMessage& message)
{
    Json json = Json::object();
    switch (message.kind) {
    case PusherMessage::Kind::ignored:
        return QStringLiteral("{}");
    case PusherMessage::Kind::connected: {
        Json data = Json::object();
        data["socket_id"] = message.socketId.toStdString();
        json["event"] = "pusher:connection_established";
        json["data"] = data.dump();
        break;
    }
    case PusherMessage::Kind::ping:
        json["event"] = "pusher:ping";
        json["data"] = Json::object();
        break;
    case PusherMessage::Kind::event:
        json["event"] = message.event.toStdString();
        json["channel"] = message.channel.toStdString();
        json["data"] = "{}";
        break;
    }
    return QString::fromStdString(json.dump());
}

void readMessage(const QString& text)
{
    const PusherMessage message = readPusherMessage(text);
    if (readPusherMessage(written(message)) != message)
        finding("a message reads differently once written", text);
}

void readServer(const PosRealtimeConfig& config)
{
    if (PosRealtimeConfig::fromJson(config.toJson()) != config)
        finding("a socket server reads differently once written", config.host);
    const QUrl uri = config.uri();
    if (!isAllowedRealtimeUrl(uri))
        return;
    // Whatever reads the address as text must find the same place.
    const QUrl reread(uri.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    if (reread.host() != uri.host() || reread.port() != uri.port() ||
        reread.path(QUrl::FullyEncoded) != uri.path(QUrl::FullyEncoded))
        finding("the socket address reads back as another place", config.host);
    const QStringList segments = uri.path(QUrl::FullyEncoded).split(u'/');
    if (segments.size() != 3 || segments[1] != u"app" || segments[2] == u"." ||
        segments[2] == u"..")
        finding("the key is not one path segment", config.key);
}

void readAnswer(const Json& value)
{
    refusedOnlyAsMalformed("TenantRealtimeInfo", [&] {
        const TenantRealtimeInfo info = TenantRealtimeInfo::fromJson(value);
        if (info.config)
            readServer(*info.config);
    });
    refusedOnlyAsMalformed("PosRealtimeConfig", [&] {
        if (const std::optional<PosRealtimeConfig> config = PosRealtimeConfig::fromJson(value))
            readServer(*config);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readMessage(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    const Json value = fuzz::parsed(data, size);
    if (!value.is_discarded())
        readAnswer(value);
    return 0;
}

ORVANE_FUZZ_REPLAY_MAIN
