// The network module loaded as the program loads it, beside the application image: an HTTP
// exchange, a refused connection, a name looked up and a raw connection made through it, without
// the image linking Qt Network.

#include "image_module_loading.h"
#include "platform/network/network_module.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvane::net {
namespace {

const NetworkModule* loadedModule()
{
    // Loaded at the first call and kept for the process. A failed load is kept as null too: its
    // failure is reported once, and each later test stops at its own null check.
    static const NetworkModule* const module =
        testing::loadedModuleEntry<NetworkModule>("libapp_network.so", "orvane_network_module");
    return module;
}

// Answers every request on a loopback port with "ok".
class OkServer
{
public:
    OkServer()
    {
        // No port is given, so the system picks a free one, which port() reports; tests can run
        // side by side.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // The socket belongs to the server object, so connections still open go when OkServer
            // does.
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // Content-Length 2 fits the two bytes of "ok". X-Answer is there for the test to
                // find among the headers.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Answer: yes\r\n"
                              "Connection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

std::optional<HttpWireAnswer> exchange(HttpWire& wire, const QUrl& url)
{
    std::optional<HttpWireAnswer> answer;
    HttpWireRequest request;
    request.url = url;
    request.verb = "GET";
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("text/plain")));
    // The callback writes into a local of this function; the call's handle is held until the
    // function returns. After a timeout the optional comes back empty, which the callers assert
    // against.
    auto call = wire.send(request, [&answer](HttpWireAnswer got) { answer = std::move(got); });
    EXPECT_FALSE(answer) << "answered from inside send()";
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10'000));
    return answer;
}

TEST(NetworkModuleTest, AnHttpExchangeIsAnsweredAndARefusedOneBreaks)
{
    const NetworkModule* module = loadedModule();
    ASSERT_NE(module, nullptr);
    const std::unique_ptr<HttpWire> wire = module->makeHttpWire();
    OkServer server;

    const auto answered =
        exchange(*wire, QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(server.port())));
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->ended, HttpWireAnswer::Ended::answered);
    EXPECT_EQ(answered->status, 200);
    EXPECT_EQ(answered->body, "ok");
    EXPECT_TRUE(answered->headers.contains(QPair<QByteArray, QByteArray>("X-Answer", "yes")));

    // A port nobody listens on: the one the server had, once it is gone.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusedPort = closed.serverPort();
    // Listening and closing again yields a port that was free a moment ago, so the connection is
    // refused rather than left to time out.
    closed.close();
    const auto refused =
        exchange(*wire, QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(refusedPort)));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->ended, HttpWireAnswer::Ended::broke);
    EXPECT_EQ(refused->failure, WireFailure::connection);
}

TEST(NetworkModuleTest, NamesAreLookedUpAndRawConnectionsMade)
{
    const NetworkModule* module = loadedModule();
    ASSERT_NE(module, nullptr);

    QObject context;
    std::optional<QStringList> addresses;
    // A numeric address comes back as itself, so no name server has to answer.
    module->lookUpHost(QStringLiteral("127.0.0.1"), &context,
                       [&addresses](QStringList found) { addresses = std::move(found); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return addresses.has_value(); }, 10'000));
    ASSERT_TRUE(addresses);
    EXPECT_EQ(*addresses, QStringList{QStringLiteral("127.0.0.1")});

    OkServer server;
    const std::unique_ptr<TcpLink> link = module->makeTcpLink();
    ASSERT_NE(link, nullptr);
    int changes = 0;
    // Set before connecting, so that no change of state is missed. The wait below reads state()
    // itself, so the count is checked separately to show that the callback ran.
    link->onChange([&changes] { ++changes; });
    link->connectToHost(QStringLiteral("127.0.0.1"), server.port());
    EXPECT_TRUE(QTest::qWaitFor([&] { return link->state() == LinkState::connected; }, 10'000));
    EXPECT_GT(changes, 0);

    // Checks that these two can be made; neither is connected.
    EXPECT_NE(module->makeWebSocket(), nullptr);
    EXPECT_NE(module->makePageWire(), nullptr);
}

} // namespace
} // namespace orvane::net
