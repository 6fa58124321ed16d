/*
 * Plays the server side of the Pusher protocol over a QWebSocketServer and records what clients
 * do. Each accepted socket becomes a Connection in m_connections; its handlers append received
 * texts there and log the close in m_log. m_onConnect then decides whether the server greets,
 * waits or drops the client. The sending methods go to the newest connection through at(-1) and
 * throw when there is none. The reading methods build on receivedTexts(), which received() parses
 * and receivedEvents() filters. Closed connections stay in the list, so an index keeps naming the
 * same one.
 */
#include "support/pusher_test_server.h"

#include "platform/testing/sync_await.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include <stdexcept>
#include <string>

namespace orvane::testing {

// Heap-allocated one by one, so the raw pointers held by the socket handlers stay valid while
// m_connections grows.
struct PusherTestServer::Connection
{
    std::unique_ptr<QWebSocket> socket;
    QUrl requestUrl;
    QString socketId;
    QStringList texts;
    bool open = true;
};

PusherTestServer::PusherTestServer()
    : m_server(std::make_unique<QWebSocketServer>(QStringLiteral("pusher-test"),
                                                  QWebSocketServer::NonSecureMode))
{
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the test realtime server cannot listen");
    QObject::connect(m_server.get(), &QWebSocketServer::newConnection, m_server.get(), [this] {
        while (QWebSocket* socket = m_server->nextPendingConnection()) {
            auto connection = std::make_unique<Connection>();
            connection->socket.reset(socket);
            connection->requestUrl = socket->requestUrl();
            // Counted before the push, so the first connection is number 1 with id 1001.7 and the
            // second number 2 with id 1002.14.
            const int number = connectionCount() + 1;
            connection->socketId = QStringLiteral("%1.%2").arg(1000 + number).arg(number * 7);
            Connection* raw = connection.get();
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [raw](const QString& text) { raw->texts.push_back(text); });
            // Closed from the first sign: the client's closing frame, or the line going down.
            const auto closed = [this, raw, number] {
                // aboutToClose and disconnected can both fire for one connection; the flag keeps
                // it to one log entry.
                if (!raw->open)
                    return;
                raw->open = false;
                m_log.push_back(QStringLiteral("close %1").arg(number));
            };
            QObject::connect(socket, &QWebSocket::aboutToClose, socket, closed);
            QObject::connect(socket, &QWebSocket::disconnected, socket, closed);
            // Stored before the switch because establish() and hangUp() look up the newest
            // connection, and logged before it so that open precedes close.
            m_connections.push_back(std::move(connection));
            m_log.push_back(QStringLiteral("open %1").arg(number));
            switch (m_onConnect) {
            case OnConnect::establish:
                establish();
                break;
            case OnConnect::stayQuiet:
                break;
            case OnConnect::hangUp:
                hangUp();
                break;
            }
        }
    });
}

PusherTestServer::~PusherTestServer()
{
    // Handlers are cut off first: members go in reverse order, so m_log is gone before the sockets
    // in m_connections are destroyed, and a late close would write to it.
    for (auto& connection : m_connections) {
        connection->socket->disconnect();
        connection->socket->abort();
    }
    m_server->close();
}

quint16 PusherTestServer::port() const
{
    return m_server->serverPort();
}

PosRealtimeConfig PusherTestServer::config(const QString& key) const
{
    PosRealtimeConfig config;
    config.key = key;
    config.host = QStringLiteral("127.0.0.1");
    config.port = port();
    config.scheme = QStringLiteral("ws");
    return config;
}

int PusherTestServer::openConnections() const
{
    int open = 0;
    for (const auto& connection : m_connections)
        open += connection->open;
    return open;
}

PusherTestServer::Connection& PusherTestServer::at(int index) const
{
    if (m_connections.empty())
        throw std::logic_error("no connection yet");
    // Any negative index means the newest; one past the end throws std::out_of_range from
    // vector::at().
    if (index < 0)
        index = connectionCount() - 1;
    return *m_connections.at(static_cast<size_t>(index));
}

QUrl PusherTestServer::requestUrl(int connection) const
{
    return at(connection).requestUrl;
}

QString PusherTestServer::socketId(int connection) const
{
    return at(connection).socketId;
}

QStringList PusherTestServer::receivedTexts(int connection) const
{
    return m_connections.empty() ? QStringList() : at(connection).texts;
}

std::vector<Json> PusherTestServer::received(int connection) const
{
    std::vector<Json> messages;
    for (const QString& text : receivedTexts(connection))
        messages.push_back(Json::parse(text.toStdString(), nullptr, false));
    return messages;
}

std::vector<Json> PusherTestServer::receivedEvents(const QString& event, int connection) const
{
    std::vector<Json> matching;
    // Discarded and non-object values are skipped before value() is called, since it throws on
    // them.
    for (Json& message : received(connection))
        if (message.is_object() && message.value("event", "") == event.toStdString())
            matching.push_back(std::move(message));
    return matching;
}

void PusherTestServer::establish()
{
    Json data = Json::object();
    data["socket_id"] = at(-1).socketId.toStdString();
    data["activity_timeout"] = 120;
    Json message = Json::object();
    message["event"] = "pusher:connection_established";
    // The payload is itself JSON text inside a string, as the Pusher protocol has it, hence this
    // dump() before the outer one in send().
    message["data"] = data.dump();
    send(message);
}

void PusherTestServer::sendText(const QString& text)
{
    at(-1).socket->sendTextMessage(text);
}

void PusherTestServer::send(const Json& message)
{
    sendText(QString::fromStdString(message.dump()));
}

void PusherTestServer::sendPing()
{
    Json message = Json::object();
    message["event"] = "pusher:ping";
    message["data"] = Json::object();
    send(message);
}

void PusherTestServer::sendEvent(const QString& channel, const QString& event)
{
    Json message = Json::object();
    message["event"] = event.toStdString();
    message["channel"] = channel.toStdString();
    message["data"] = R"({"changed":true})";
    send(message);
}

bool PusherTestServer::roundTrip()
{
    const auto pongs = [this] { return receivedEvents(QStringLiteral("pusher:pong")).size(); };
    // Earlier pongs are counted first so they cannot satisfy the wait: with 2 already received, it
    // ends at 3.
    const size_t before = pongs();
    sendPing();
    return driveUntil([&] { return pongs() > before; });
}

void PusherTestServer::hangUp()
{
    at(-1).socket->abort();
}

} // namespace orvane::testing
