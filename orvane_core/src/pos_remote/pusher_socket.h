#pragma once

#include "platform/network/network_module.h"
#include "platform/time/clock.h"
#include "pos_remote/pos_realtime_config.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

struct PusherSocketOptions
{
    // Events that fire a channel's callback; every other event is ignored.
    QSet<QString> events{QStringLiteral("pos.request.changed")};
    // Reopen a lost connection after a growing delay, and drop a connection gone silent.
    bool autoReconnect = false;
};

// One text message of the socket, as far as the client acts on it.
struct PusherMessage
{
    enum class Kind { ignored, connected, ping, event };

    Kind kind = Kind::ignored;
    // connected: the id the server gave this connection.
    QString socketId;
    // event: its name and channel.
    QString event;
    QString channel;

    friend bool operator==(const PusherMessage&, const PusherMessage&) = default;
};

// Never fails: a text that is not a JSON object, or lacks what its event needs (the socket id
// inside the connection message's data text, an event's channel), is `ignored`.
PusherMessage readPusherMessage(const QString& text);

// A client of the Pusher WebSocket protocol (version 7): one connection, private channels
// subscribed with a signature from the owner, server pings answered, and a callback per channel
// for the configured events. A callback only means "something changed here": the payload is never
// handed on. Nothing is reported to the owner; every failure ends in a dropped connection.
// Everything runs on the UI thread. The owner ends the socket with close(); destroying it
// abandons the connection at once.
class PusherSocket
{
public:
    // (socket id, full channel name) -> the signature the server expects in "auth".
    using Authorize = std::function<QCoro::Task<QString>(QString socketId, QString channel)>;

    static constexpr std::chrono::milliseconds kBaseReconnectDelay{2'000};
    static constexpr std::chrono::milliseconds kMaxReconnectDelay{60'000};
    static constexpr std::chrono::milliseconds kIdleLimit{150'000};
    static constexpr std::chrono::milliseconds kWatchdogInterval = kIdleLimit / 3;
    // How long close() waits for the server to finish the closing handshake before cutting.
    static constexpr std::chrono::milliseconds kCloseTimeout{5'000};

    // Opens nothing yet.
    PusherSocket(PosRealtimeConfig config, Authorize authorize, Clock& clock,
                 PusherSocketOptions options = {});
    ~PusherSocket();
    PusherSocket(const PusherSocket&) = delete;
    PusherSocket& operator=(const PusherSocket&) = delete;

    // Registers the callback of a channel (replacing an earlier one) and connects when there is no
    // connection; on an established connection the channel is subscribed at once, otherwise when
    // the server's connection message arrives. An address that is neither wss nor ws to this
    // machine is refused: nothing is opened and nothing retried. Does nothing after close().
    void listen(const QString& channel, std::function<void()> callback);

    // Ends the socket for good: no reconnection, channels forgotten, the connection closed.
    // Never fails; a second call does nothing.
    QCoro::Task<> close();

private:
    void connect();
    void onMessage(const QString& text);
    QCoro::Task<> subscribe(QString channel);
    void send(const Json& message);
    // Forgets the connection (without closing it) and schedules a reconnection where due;
    // returns the connection that was open.
    std::shared_ptr<net::WebSocketLink> drop();
    void reconnectDue();
    void startWatchdog();
    void checkSilence();

    PosRealtimeConfig m_config;
    Authorize m_authorize;
    Clock& m_clock;
    PusherSocketOptions m_options;
    // Shared with a close still finishing its handshake after this socket is gone.
    std::shared_ptr<net::WebSocketLink> m_connection;
    std::vector<std::pair<QString, std::function<void()>>> m_listeners; // in registration order
    std::optional<QString> m_socketId;
    bool m_closed = false;
    TimerHandle m_reconnectTimer;
    TimerHandle m_watchdog;
    QDateTime m_lastActivity;
    int m_attempt = 0; // drops since the last connection message
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace orvane
