#pragma once

// A network receipt printer on 127.0.0.1 for tests: it records every byte it receives, or stalls
// (accepts and never reads) or hangs up after its first bytes. refusingPrinterPort() names a
// port where nothing listens.

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

#include "platform/testing/sync_await.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace orvane::testing {

class TestThermalPrinter : public QObject
{
public:
    enum class Behaviour { record, stall, closeEarly };

    explicit TestThermalPrinter(Behaviour behaviour = Behaviour::record);

    int port() const { return int(server.serverPort()); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    // What arrived on each connection so far, in order.
    const QList<QByteArray>& jobs() const { return received; }
    // Waits until `count` connections were closed by the client.
    bool waitForJobs(int count);

private:
    // Read before a hanging-up printer closes.
    static constexpr qint64 kCloseEarlyAfter = 4096;

    void accept();

    Behaviour behaviour;
    QTcpServer server;
    QList<QByteArray> received;
    int closedJobs = 0;
};

inline TestThermalPrinter::TestThermalPrinter(Behaviour behaviour) : behaviour(behaviour)
{
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, &TestThermalPrinter::accept);
}

inline void TestThermalPrinter::accept()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        socket->setParent(this);
        const qsizetype job = received.size();
        received.append(QByteArray());
        if (behaviour == Behaviour::stall) {
            // Small buffers so the sender fills them quickly; nothing is ever read.
            socket->setReadBufferSize(1);
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, job] {
            received[job] += socket->readAll();
            if (behaviour == Behaviour::closeEarly && received[job].size() >= kCloseEarlyAfter)
                socket->abort();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, job] {
            if (socket->isOpen())
                received[job] += socket->readAll();
            ++closedJobs;
        });
    }
}

inline bool TestThermalPrinter::waitForJobs(int count)
{
    QElapsedTimer timer;
    timer.start();
    while (closedJobs < count && timer.elapsed() < kPatience.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return closedJobs >= count;
}

inline int refusingPrinterPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close(); // nothing listens there any more
    return port;
}

} // namespace orvane::testing
