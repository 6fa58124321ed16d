#include "printing/thermal_printer_client.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroSignal>

#include <exception>

namespace orvane {

namespace {

// Written bytes that never left the socket within the time-out.
struct PrinterFlushTimedOut
{
};

// Rounded up: a wait cut to the millisecond below would end before the deadline.
std::chrono::milliseconds leftUntil(std::chrono::steady_clock::time_point deadline)
{
    return std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                        std::chrono::steady_clock::now());
}

QCoro::Task<> writeToPrinter(QTcpSocket* socket, const QByteArray& bytes,
                             std::chrono::milliseconds timeout)
{
    if (socket->write(bytes) != bytes.size())
        throw PrinterSocketError(socket->errorString().toStdString());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (socket->bytesToWrite() > 0) {
        const auto left = leftUntil(deadline);
        if (left.count() <= 0)
            throw PrinterFlushTimedOut{};
        const auto wrote = co_await qCoro(socket).waitForBytesWritten(left);
        if (socket->state() != QAbstractSocket::ConnectedState)
            throw PrinterSocketError(socket->errorString().toStdString());
        if (!wrote && socket->bytesToWrite() > 0 && std::chrono::steady_clock::now() >= deadline)
            throw PrinterFlushTimedOut{};
    }
}

} // namespace

ThermalPrinterClient::ThermalPrinterClient(PrinterSocketOpener opener, int defaultPort,
                                           std::chrono::milliseconds timeout)
    : opener(std::move(opener)), defaultPort(defaultPort), timeout(timeout)
{
}

PrinterSocketOpener ThermalPrinterClient::defaultOpener()
{
    return [](QString host, int port,
              std::chrono::milliseconds timeout) -> QCoro::Task<std::unique_ptr<QTcpSocket>> {
        auto socket = std::make_unique<QTcpSocket>();
        // Waits for either end of the attempt: a refused connection fails at once instead of
        // waiting out the time-out.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        socket->connectToHost(host, quint16(port));
        while (socket->state() != QAbstractSocket::ConnectedState &&
               socket->state() != QAbstractSocket::UnconnectedState) {
            const auto left = leftUntil(deadline);
            if (left.count() <= 0 ||
                !co_await qCoro(socket.get(), &QAbstractSocket::stateChanged, left))
                break;
        }
        if (socket->state() != QAbstractSocket::ConnectedState)
            throw PrinterSocketError(socket->errorString().toStdString());
        co_return socket;
    };
}

std::optional<PrinterAddress> ThermalPrinterClient::parseAddress(const QString& text)
{
    static const QRegularExpression hostShape(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.\\-]*[A-Za-z0-9])?$"));
    static const QRegularExpression space(QStringLiteral("\\s"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(space) || trimmed.contains(QLatin1Char('/')))
        return std::nullopt;
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    if (parts.size() > 2 || !hostShape.match(parts[0]).hasMatch())
        return std::nullopt;
    PrinterAddress address{parts[0], std::nullopt};
    if (parts.size() == 2) {
        // Latin digits only: QString::toInt would also read a sign or surrounding spaces.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        bool read = false;
        const int port = parts[1].toInt(&read);
        if (!digits.match(parts[1]).hasMatch() || !read || port <= 0 || port >= 65536)
            return std::nullopt;
        address.port = port;
    }
    return address;
}

QCoro::Task<> ThermalPrinterClient::send(QString address, QByteArray bytes) const
{
    const auto parsed = parseAddress(address);
    if (!parsed)
        throw ThermalPrinterException(kThermalPrinterInvalidAddress);
    std::unique_ptr<QTcpSocket> socket;
    try {
        socket = co_await opener(parsed->host, parsed->port.value_or(defaultPort), timeout);
    } catch (const PrinterSocketError&) {
        throw ThermalPrinterException(kThermalPrinterUnreachable);
    }
    std::exception_ptr failure;
    try {
        co_await writeToPrinter(socket.get(), bytes, timeout);
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed on every path once opened, also after a failed write or flush.
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState && !failure)
        co_await qCoro(socket.get()).waitForDisconnected(timeout);
    socket->abort();
    if (!failure)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const PrinterSocketError&) {
        throw ThermalPrinterException(kThermalPrinterUnreachable);
    } catch (const PrinterFlushTimedOut&) {
        throw ThermalPrinterException(kThermalPrinterNoAnswer);
    }
}

} // namespace orvane
