#pragma once

// A scripted Pusher-protocol server on 127.0.0.1 for socket tests. It runs on the test's own event
// loop: drive the loop (driveUntil, syncAwait) for anything to happen.

#include "platform/http/json.h"
#include "pos_remote/pos_realtime_config.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace orvane::testing {

class PusherTestServer
{
public:
    // What the server does with a new connection.
    enum class OnConnect {
        establish, // sends "pusher:connection_established" with a fresh socket id
        stayQuiet, // says nothing until told
        hangUp,    // closes it at once, as a failing server would
    };

    PusherTestServer();
    ~PusherTestServer();
    PusherTestServer(const PusherTestServer&) = delete;
    PusherTestServer& operator=(const PusherTestServer&) = delete;

    quint16 port() const;
    // ws://127.0.0.1:<port>
    PosRealtimeConfig config(const QString& key = QStringLiteral("app-key")) const;

    void setOnConnect(OnConnect onConnect) { m_onConnect = onConnect; }

    // Connections accepted so far, and those still open.
    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    int openConnections() const;
    // "open 1", "close 1", "open 2", … in the order they happened.
    const QStringList& log() const { return m_log; }

    // Of the latest connection unless an index (0-based) is given.
    QUrl requestUrl(int connection = -1) const;
    QString socketId(int connection = -1) const;
    // Every text the client sent, raw and parsed (a discarded value where it is not JSON); empty
    // before the first connection.
    QStringList receivedTexts(int connection = -1) const;
    std::vector<Json> received(int connection = -1) const;
    // The messages whose "event" is `event`.
    std::vector<Json> receivedEvents(const QString& event, int connection = -1) const;

    // To the latest connection.
    void establish();
    void sendText(const QString& text);
    void send(const Json& message);
    void sendPing();
    void sendEvent(const QString& channel, const QString& event);
    // Cuts the latest connection without a closing handshake.
    void hangUp();

    // Pings the latest connection and runs the loop until the pong: the client has then handled
    // everything sent before. False when no pong came within a few seconds.
    [[nodiscard]] bool roundTrip();

private:
    struct Connection;

    Connection& at(int index) const;

    std::unique_ptr<QWebSocketServer> m_server;
    std::vector<std::unique_ptr<Connection>> m_connections;
    OnConnect m_onConnect = OnConnect::establish;
    QStringList m_log;
};

} // namespace orvane::testing
