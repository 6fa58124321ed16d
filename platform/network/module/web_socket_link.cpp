// The realtime connection: WebSocketLink over QWebSocket.

#include "platform/network/module/module_parts.h"
#include "platform/network/module/socket_state.h"

#include <QWebSocket>

#include <vector>

namespace orvane::net {
namespace {

// Wraps one QWebSocket and turns its signals into calls on the current Events. Each handler reads
// m_events at the moment its signal arrives, so setEvents takes effect from the next report, and
// an empty member drops that report. Calls in the other direction go straight to the socket, with
// its state mapped through linkStateOf. The socket is the context object of the connections while
// the handlers capture the link, so the link has to disconnect them itself before it goes.
class QtWebSocketLink final : public WebSocketLink
{
public:
    QtWebSocketLink() : m_socket(new QWebSocket)
    {
        // Each event is copied before the call: the owner may replace the events or destroy the
        // link from inside it.
        m_handlers.push_back(QObject::connect(m_socket, &QWebSocket::textMessageReceived, m_socket,
                                              [this](const QString& text) {
                                                  if (const auto call = m_events.text)
                                                      call(text);
                                              }));
        // The payload is dropped here: the owner learns that a binary message came, not what it
        // held.
        m_handlers.push_back(QObject::connect(m_socket, &QWebSocket::binaryMessageReceived,
                                              m_socket, [this](const QByteArray&) {
                                                  if (const auto binary = m_events.binary)
                                                      binary();
                                              }));
        m_handlers.push_back(
            QObject::connect(m_socket, &QWebSocket::disconnected, m_socket, [this] {
                if (const auto disconnected = m_events.disconnected)
                    disconnected();
            }));
        m_handlers.push_back(
            QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                             m_socket, [this](QAbstractSocket::SocketError) {
                                 if (const auto error = m_events.error)
                                     error();
                             }));
    }

    // The handlers go first because they capture this, while the socket lives on until the event
    // loop deletes it. A signal in between, such as one from the connection ending, would
    // otherwise reach a link that is gone.
    ~QtWebSocketLink() override
    {
        for (const auto& handler : m_handlers)
            QObject::disconnect(handler);
        // Deleted on a later turn: the socket may be in the middle of emitting.
        m_socket->deleteLater();
    }

    QtWebSocketLink(const QtWebSocketLink&) = delete;
    QtWebSocketLink& operator=(const QtWebSocketLink&) = delete;

    void setEvents(Events events) override { m_events = std::move(events); }
    void open(const QUrl& url) override { m_socket->open(url); }
    LinkState state() const override { return linkStateOf(m_socket->state()); }
    qint64 sendText(const QString& text) override { return m_socket->sendTextMessage(text); }
    void close() override { m_socket->close(); }
    void abort() override { m_socket->abort(); }

private:
    QWebSocket* m_socket;
    // Kept so that the destructor can cut each connection; deleting the link alone would not,
    // since the link is no QObject.
    std::vector<QMetaObject::Connection> m_handlers;
    Events m_events;
};

} // namespace

std::unique_ptr<WebSocketLink> makeQtWebSocket()
{
    return std::make_unique<QtWebSocketLink>();
}

} // namespace orvane::net
