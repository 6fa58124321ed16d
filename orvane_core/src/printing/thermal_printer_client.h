#pragma once

// Delivers an ESC/POS job to a network receipt printer over a raw TCP connection: one
// connection per job, nothing read back, nothing retried.

#include "platform/network/network_module.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvane {

inline const QString kThermalPrinterInvalidAddress =
    QStringLiteral("آدرس پرینتر نامعتبر است. مثال: 192.168.1.50");
inline const QString kThermalPrinterUnreachable =
    QStringLiteral("اتصال به پرینتر برقرار نشد. آدرس و روشن بودن پرینتر را بررسی کنید.");
inline const QString kThermalPrinterNoAnswer =
    QStringLiteral("پرینتر پاسخ نداد. آدرس و اتصال شبکه را بررسی کنید.");

// What the user reads when a job could not be delivered.
class ThermalPrinterException : public std::runtime_error
{
public:
    explicit ThermalPrinterException(QString message)
        : std::runtime_error(message.toStdString()), message(std::move(message))
    {
    }
    QString message;
};

// The one way an opener reports that it could not connect.
class PrinterSocketError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct PrinterAddress
{
    QString host;
    std::optional<int> port;
    bool operator==(const PrinterAddress&) const = default;
};

// Yields a connected socket or throws PrinterSocketError.
using PrinterSocketOpener = std::function<QCoro::Task<std::unique_ptr<net::TcpLink>>(
    QString host, int port, std::chrono::milliseconds timeout)>;

class ThermalPrinterClient
{
public:
    static constexpr int kDefaultPort = 9100;
    static constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::seconds(5);

    explicit ThermalPrinterClient(PrinterSocketOpener opener = defaultOpener(),
                                  int defaultPort = kDefaultPort,
                                  std::chrono::milliseconds timeout = kDefaultTimeout);

    // Letters, digits, dots and hyphens, with an optional ":port" of 1 to 65535.
    static std::optional<PrinterAddress> parseAddress(const QString& text);

    // Completes once every byte was written, flushed and the connection closed.
    QCoro::Task<> send(QString address, QByteArray bytes) const;

    static PrinterSocketOpener defaultOpener();

private:
    PrinterSocketOpener opener;
    int defaultPort;
    std::chrono::milliseconds timeout;
};

} // namespace orvane
