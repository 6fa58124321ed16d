#pragma once

// A network receipt printer on 127.0.0.1 for tests: it records every byte it receives, or stalls
// (accepts and never reads) or hangs up after its first bytes. refusingPrinterPort() names a
// port where nothing listens.

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

#include <QCoro/QCoroTask>

class QTcpSocket;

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
    void accept();

    Behaviour behaviour;
    QTcpServer server;
    QList<QByteArray> received;
    int closedJobs = 0;
};

int refusingPrinterPort();

} // namespace orvane::testing
