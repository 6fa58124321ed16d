// Delivering a job to a network receipt printer: the address grammar, the bytes the printer
// receives, and what the user reads when the printer refuses, stalls or hangs up.

#include "printing/thermal_printer_client.h"
#include "support/test_thermal_printer.h"

#include "platform/testing/sync_await.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::syncAwait;
using testing::TestThermalPrinter;

// parseAddress trims both ends, then accepts a host with an optional port from 1 to 65535. A
// missing port comes back as nullopt, for send to fill with the client's default, while a bad
// address gives no PrinterAddress at all.
TEST(PrinterAddress, ReadsHostAndOptionalPort)
{
    struct Case
    {
        const char* text;
        std::optional<PrinterAddress> address;
    };
    const Case cases[] = {
        {"192.168.1.50", PrinterAddress{"192.168.1.50", std::nullopt}},
        {"  192.168.1.50:9101 ", PrinterAddress{"192.168.1.50", 9101}},
        {"printer-1.local:65535", PrinterAddress{"printer-1.local", 65535}},
        {"p", PrinterAddress{"p", std::nullopt}},
        {"999.1.1.1", PrinterAddress{"999.1.1.1", std::nullopt}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"192.168.1.50:0", std::nullopt},
        {"192.168.1.50:65536", std::nullopt},
        {"192.168.1.50:", std::nullopt},
        {"192.168.1.50:+80", std::nullopt},
        {"192.168.1.50:-1", std::nullopt},
        {"192.168.1.50:9100:1", std::nullopt},
        {"192.168 .1.50", std::nullopt},
        {"192.168.1.0/24", std::nullopt},
        {"-printer", std::nullopt},
        {"printer-", std::nullopt},
        {".printer", std::nullopt},
        {"printer.", std::nullopt},
        {"my_printer", std::nullopt},
        {"۱۹۲.۱۶۸.۱.۵۰", std::nullopt},
        {"192.168.1.50:۹۱۰۰", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ThermalPrinterClient::parseAddress(QString::fromUtf8(c.text)), c.address);
    }
}

class ThermalPrinterSend : public ::testing::Test
{
protected:
    static QByteArray job(qsizetype size)
    {
        QByteArray bytes(size, '\0');
        // The pattern repeats every 251 bytes, out of step with power-of-two buffers: losing a
        // 4096-byte block moves what follows by 80 places in the cycle, so comparing the bytes
        // shows it. Byte 9, for example, is 279 % 251 = 28.
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(i * 31 % 251);
        return bytes;
    }

    // The message send fails with, and how long it took.
    static std::pair<QString, qint64> failureOf(const ThermalPrinterClient& client,
                                                const QString& address, const QByteArray& bytes)
    {
        QElapsedTimer timer;
        timer.start();
        try {
            syncAwait(client.send(address, bytes));
        } catch (const ThermalPrinterException& error) {
            return {error.message, timer.elapsed()};
        }
        // An empty message means the send succeeded, so a caller that expects an error text fails
        // its comparison. Exceptions of other types are not caught here and fail the test.
        return {QString(), timer.elapsed()};
    }
};

TEST_F(ThermalPrinterSend, DeliversEveryByteOnOneConnection)
{
    TestThermalPrinter printer;
    const QByteArray bytes = job(300'000);
    syncAwait(ThermalPrinterClient().send(QStringLiteral(" %1 ").arg(printer.address()), bytes));
    // The printer gathers the job on its own side, so its list is read only after this wait; the
    // size is asserted because the line after it indexes the list.
    ASSERT_TRUE(printer.waitForJobs(1));
    ASSERT_EQ(printer.jobs().size(), 1);
    EXPECT_EQ(printer.jobs()[0], bytes);
}

TEST_F(ThermalPrinterSend, AnAddressWithoutPortUsesTheDefaultPort)
{
    TestThermalPrinter printer;
    int askedPort = 0;
    std::chrono::milliseconds askedTimeout{};
    // This opener notes the port send asks for, then connects to the test printer's real one, so
    // 9100 need not be free on the machine. It captures locals by reference, which holds because
    // syncAwait finishes the send before they go.
    const ThermalPrinterClient client(
        [&](QString host, int port,
            std::chrono::milliseconds timeout) -> QCoro::Task<std::unique_ptr<net::TcpLink>> {
            askedPort = port;
            askedTimeout = timeout;
            co_return co_await ThermalPrinterClient::defaultOpener()(host, printer.port(), timeout);
        });
    syncAwait(client.send(QStringLiteral("127.0.0.1"), job(10)));
    EXPECT_EQ(askedPort, 9100);
    EXPECT_EQ(askedTimeout, std::chrono::seconds(5));
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs()[0], job(10));
}

TEST_F(ThermalPrinterSend, AnInvalidAddressFailsBeforeAnyConnection)
{
    bool opened = false;
    const ThermalPrinterClient client(
        [&](QString, int, std::chrono::milliseconds) -> QCoro::Task<std::unique_ptr<net::TcpLink>> {
            opened = true;
            throw PrinterSocketError("unused");
            // Never reached, but it makes the lambda a coroutine: the throw above then travels
            // through the awaited task, as a real opener's failure would, instead of leaving at
            // the call.
            co_return std::unique_ptr<net::TcpLink>();
        });
    EXPECT_EQ(failureOf(client, QStringLiteral("192.168.1.0/24"), job(4)).first,
              kThermalPrinterInvalidAddress);
    EXPECT_FALSE(opened);
}

TEST_F(ThermalPrinterSend, FailingPrintersEndInTheirMessageWithinTheTimeOut)
{
    // Long enough that a refusal or a hang-up ends well inside it on a slow, sanitized run.
    constexpr auto timeout = std::chrono::milliseconds(3000);
    const ThermalPrinterClient client(ThermalPrinterClient::defaultOpener(), 9100, timeout);
    // Larger than every buffer between the two ends, so a printer that reads nothing stalls it.
    const QByteArray large(96 << 20, 'x');

    TestThermalPrinter stalling(TestThermalPrinter::Behaviour::stall);
    TestThermalPrinter hangingUp(TestThermalPrinter::Behaviour::closeEarly);
    struct Case
    {
        const char* name;
        QString address;
        QString message;
        qint64 atLeastMs;
        qint64 underMs;
    };
    // Refusal and hang-up share one message and must end in under 3000 ms. The stall has its own
    // and must take at least 3000 but less than 13000 ms; the lower bound catches a client that
    // gives up too early.
    const Case cases[] = {
        {"refusing", QStringLiteral("127.0.0.1:%1").arg(testing::refusingPrinterPort()),
         kThermalPrinterUnreachable, 0, timeout.count()},
        {"stalling", stalling.address(), kThermalPrinterNoAnswer, timeout.count(),
         timeout.count() + 10000},
        {"hanging up", hangingUp.address(), kThermalPrinterUnreachable, 0, timeout.count()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [message, elapsed] = failureOf(client, c.address, large);
        EXPECT_EQ(message, c.message) << elapsed;
        EXPECT_GE(elapsed, c.atLeastMs);
        // A refusal or a hang-up ends at once; only the stall waits out the time-out (with room
        // for a slow shared machine).
        EXPECT_LT(elapsed, c.underMs);
    }
}

} // namespace
} // namespace orvane
