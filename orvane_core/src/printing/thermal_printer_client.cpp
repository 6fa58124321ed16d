/*
 * Sends one finished byte stream to a network printer over a connection opened for that job alone.
 * send() parses the address, opens a link through the given opener, writes, waits until the link
 * has taken everything out of its buffer, and closes. All waiting goes through NextPrinterChange,
 * which suspends a coroutine until the link changes or a time limit passes; the loops around it
 * then look at the link's state again. Socket errors and time-outs are translated into
 * ThermalPrinterException codes at the end of send().
 */
#include "printing/thermal_printer_client.h"

#include "platform/time/clock.h"

#include <QRegularExpression>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <vector>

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

// Resumes with the link's next change (true), or false once `limit` passed without one.
class NextPrinterChange
{
public:
    NextPrinterChange(net::TcpLink& link, std::chrono::milliseconds limit)
        : m_link(link), m_limit(limit)
    {
    }
    NextPrinterChange(const NextPrinterChange&) = delete;
    NextPrinterChange& operator=(const NextPrinterChange&) = delete;
    // Also when the waiting frame is destroyed: nothing may resume it after.
    ~NextPrinterChange() { m_link.onChange({}); }

    bool await_ready() const noexcept { return false; }
    // The link's change and the timer both lead to finish(), and whichever comes first resumes the
    // waiter. The link is given one handler at a time here, so two of these waits must not overlap
    // on the same link.
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_waiter = waiter;
        m_link.onChange([this] { finish(true); });
        m_timeout = systemClock().singleShot(m_limit, [this] { finish(false); });
    }
    bool await_resume() const noexcept { return m_changed; }

private:
    void finish(bool changed)
    {
        // Emptying m_waiter first makes a second call do nothing; resuming the same coroutine
        // twice would be undefined behaviour.
        const auto waiter = std::exchange(m_waiter, nullptr);
        if (!waiter)
            return;
        m_changed = changed;
        m_link.onChange({});
        m_timeout.cancel();
        // Must stay the last step: this object lives in the frame being resumed and may be
        // destroyed before resume() returns.
        waiter.resume();
    }

    net::TcpLink& m_link;
    std::chrono::milliseconds m_limit;
    TimerHandle m_timeout;
    std::coroutine_handle<> m_waiter;
    bool m_changed = false;
};

// Returns once the link's own buffer is empty, which does not show that the printer has printed.
// The time limit covers the whole flush and is not renewed when some bytes leave.
QCoro::Task<> writeToPrinter(net::TcpLink& link, const QByteArray& bytes,
                             std::chrono::milliseconds timeout)
{
    // A link that takes only part of the bytes counts as failed; the rest is not offered again.
    if (link.write(bytes) != bytes.size())
        throw PrinterSocketError(link.errorString().toStdString());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (link.bytesToWrite() > 0) {
        const auto left = leftUntil(deadline);
        if (left.count() <= 0)
            throw PrinterFlushTimedOut{};
        const bool changed = co_await NextPrinterChange(link, left);
        // Looked at before the buffer, so a connection lost with bytes still waiting is reported
        // as a socket error and not as a time-out.
        if (link.state() != net::LinkState::connected)
            throw PrinterSocketError(link.errorString().toStdString());
        // A timer that fires early or just as the last bytes leave is no failure: bytes must
        // remain and the deadline must have passed. Otherwise the loop goes round again.
        if (!changed && link.bytesToWrite() > 0 && std::chrono::steady_clock::now() >= deadline)
            throw PrinterFlushTimedOut{};
    }
}

// Until the link is in one of `states` or the deadline passed.
QCoro::Task<> untilPrinterLinkIs(net::TcpLink& link, std::vector<net::LinkState> states,
                                 std::chrono::steady_clock::time_point deadline)
{
    // Returns the same way on success and at the deadline, so a caller that needs to know must
    // read the link's state afterwards.
    while (std::find(states.begin(), states.end(), link.state()) == states.end()) {
        const auto left = leftUntil(deadline);
        if (left.count() <= 0 || !co_await NextPrinterChange(link, left))
            co_return;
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
              std::chrono::milliseconds timeout) -> QCoro::Task<std::unique_ptr<net::TcpLink>> {
        const net::NetworkModule* module = net::networkModule();
        std::unique_ptr<net::TcpLink> link = module ? module->makeTcpLink() : nullptr;
        if (!link)
            throw PrinterSocketError("the network module is missing");
        // Waits for either end of the attempt: a refused connection fails at once instead of
        // waiting out the time-out.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        link->connectToHost(host, quint16(port));
        co_await untilPrinterLinkIs(*link, {net::LinkState::connected, net::LinkState::unconnected},
                                    deadline);
        // Covers both a refused attempt and one still connecting at the deadline; the link is
        // destroyed as the exception leaves.
        if (link->state() != net::LinkState::connected)
            throw PrinterSocketError(link->errorString().toStdString());
        co_return link;
    };
}

// Accepts a host with an optional port, such as "printer:9100"; without a port the field stays
// empty and send() uses defaultPort. An IPv6 address is refused, because its colons give more than
// two parts.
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
        // "printer:" fails on the empty port and "printer:+80" on the sign. A number too large for
        // int leaves `read` false, and what remains must lie from 1 to 65535.
        if (!digits.match(parts[1]).hasMatch() || !read || port <= 0 || port >= 65536)
            return std::nullopt;
        address.port = port;
    }
    return address;
}

// Opening, flushing and closing each get the full time-out, so a slow job can take up to about
// three times that long. The arguments are taken by value so that they last through the waits.
QCoro::Task<> ThermalPrinterClient::send(QString address, QByteArray bytes) const
{
    const auto parsed = parseAddress(address);
    if (!parsed)
        throw ThermalPrinterException(kThermalPrinterInvalidAddress);
    std::unique_ptr<net::TcpLink> socket;
    try {
        socket = co_await opener(parsed->host, parsed->port.value_or(defaultPort), timeout);
    } catch (const PrinterSocketError&) {
        throw ThermalPrinterException(kThermalPrinterUnreachable);
    }
    // Kept for later because the link has to be closed before the error is reported, whatever it
    // was.
    std::exception_ptr failure;
    try {
        co_await writeToPrinter(*socket, bytes, timeout);
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed on every path once opened, also after a failed write or flush.
    socket->disconnectFromHost();
    // After a good write, gives the link time to close in an orderly way; after a failure there is
    // nothing worth waiting for.
    if (socket->state() != net::LinkState::unconnected && !failure)
        co_await untilPrinterLinkIs(*socket, {net::LinkState::unconnected},
                                    std::chrono::steady_clock::now() + timeout);
    // Ends a link that has not closed by the deadline. This does not turn the job into a failure,
    // since its bytes had already left the buffer.
    socket->abort();
    if (!failure)
        co_return;
    // Only these two kinds are translated; any other exception reaches the caller unchanged.
    try {
        std::rethrow_exception(failure);
    } catch (const PrinterSocketError&) {
        throw ThermalPrinterException(kThermalPrinterUnreachable);
    } catch (const PrinterFlushTimedOut&) {
        throw ThermalPrinterException(kThermalPrinterNoAnswer);
    }
}

} // namespace orvane
