// The receipt printer's connection: TcpLink over QTcpSocket.

#include "platform/network/module/module_parts.h"
#include "platform/network/module/socket_state.h"

#include <QTcpSocket>

#include <vector>

namespace orvane::net {
namespace {

class QtTcpLink final : public TcpLink
{
public:
    QtTcpLink() : m_socket(new QTcpSocket)
    {
        // Copied before the call: the owner may replace it or destroy the link from inside it.
        const auto report = [this] {
            if (const auto changed = m_changed)
                changed();
        };
        m_handlers.push_back(
            QObject::connect(m_socket, &QAbstractSocket::stateChanged, m_socket, report));
        m_handlers.push_back(
            QObject::connect(m_socket, &QAbstractSocket::bytesWritten, m_socket, report));
        m_handlers.push_back(
            QObject::connect(m_socket, &QAbstractSocket::errorOccurred, m_socket, report));
    }

    ~QtTcpLink() override
    {
        for (const auto& handler : m_handlers)
            QObject::disconnect(handler);
        m_socket->abort();
        // Deleted on a later turn: the socket may be in the middle of emitting.
        m_socket->deleteLater();
    }

    QtTcpLink(const QtTcpLink&) = delete;
    QtTcpLink& operator=(const QtTcpLink&) = delete;

    void onChange(std::function<void()> changed) override { m_changed = std::move(changed); }
    void connectToHost(const QString& host, quint16 port) override
    {
        m_socket->connectToHost(host, port);
    }
    LinkState state() const override { return linkStateOf(m_socket->state()); }
    QString errorString() const override { return m_socket->errorString(); }
    qint64 write(const QByteArray& bytes) override { return m_socket->write(bytes); }
    qint64 bytesToWrite() const override { return m_socket->bytesToWrite(); }
    void disconnectFromHost() override { m_socket->disconnectFromHost(); }
    void abort() override { m_socket->abort(); }

private:
    QTcpSocket* m_socket;
    std::vector<QMetaObject::Connection> m_handlers;
    std::function<void()> m_changed;
};

} // namespace

std::unique_ptr<TcpLink> makeQtTcpLink()
{
    return std::make_unique<QtTcpLink>();
}

} // namespace orvane::net
