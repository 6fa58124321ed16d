/*
 * Takes print jobs over TCP on a port the system picks and stores the bytes of each connection in
 * its own slot of received. accept() sets up a connection according to behaviour, and its
 * disconnected handler counts it in closedJobs, which waitForJobs() polls while running the event
 * loop. Stalled connections get no handlers, so their slot stays empty and they never count as
 * closed.
 */
#include "support/test_thermal_printer.h"

#include "platform/testing/sync_await.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace orvane::testing {

namespace {
// Read before a hanging-up printer closes.
constexpr qint64 kCloseEarlyAfter = 4096;
} // namespace

TestThermalPrinter::TestThermalPrinter(Behaviour behaviour) : behaviour(behaviour)
{
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, &TestThermalPrinter::accept);
}

void TestThermalPrinter::accept()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        socket->setParent(this);
        // The handlers keep the index, not a reference, because a later append may move the list's
        // elements.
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
            // Picks up bytes that came with the close; after abort() the socket is no longer open
            // to read.
            if (socket->isOpen())
                received[job] += socket->readAll();
            ++closedJobs;
        });
    }
}

bool TestThermalPrinter::waitForJobs(int count)
{
    QElapsedTimer timer;
    timer.start();
    while (closedJobs < count && timer.elapsed() < kPatience.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return closedJobs >= count;
}

int refusingPrinterPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close(); // nothing listens there any more
    return port;
}

} // namespace orvane::testing
