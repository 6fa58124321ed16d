/*
 * Gives HTTP tests ways to wait for a request and check how it ended, and two kinds of peer: a
 * loopback port on which a new connection stays pending, and a local server with clients aimed at
 * it. awaitFailure turns the failure a request throws into a value to check. Fixtures take
 * clientOptions(), adjust the result and pass it to makeClient().
 */
#include "platform/http/tests/http_test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::testing {

namespace {

int boundLoopbackSocket(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket() failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so parallel runs do not clash; getsockname() below
    // reads back the one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind() on 127.0.0.1 failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

HttpFailure awaitFailure(QCoro::Task<HttpResponse> task)
{
    try {
        const HttpResponse response = syncAwait(std::move(task));
        // A std::runtime_error is not an HttpFailure, so it passes the catch below and fails the
        // test.
        throw std::runtime_error("expected a failure, got status " +
                                 std::to_string(response.status));
    } catch (const HttpFailure& failure) {
        return failure;
    }
}

std::string toStd(const QString& text)
{
    return text.toStdString();
}

UnansweredPort::UnansweredPort() : m_listener(boundLoopbackSocket(m_port))
{
    // Backlog 0 holds one finished handshake; later SYNs are dropped while nobody accepts.
    if (::listen(m_listener, 0) != 0)
        throw std::runtime_error("listen() failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(m_port));
    // The first connection fills the queue and the second is left over. They are non-blocking, or
    // the constructor itself could hang.
    for (int i = 0; i < 2; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        m_fillers.push_back(fd);
    }
}

UnansweredPort::~UnansweredPort()
{
    for (const int fd : m_fillers)
        ::close(fd);
    ::close(m_listener);
}

HttpClientOptions HttpServerFixture::clientOptions() const
{
    HttpClientOptions options;
    options.baseUrl = m_server.baseUrl();
    return options;
}

std::unique_ptr<HttpClient> HttpServerFixture::makeClient(HttpClientOptions options) const
{
    return std::make_unique<HttpClient>(std::move(options));
}

} // namespace orvane::testing
