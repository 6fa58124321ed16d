// The module's sockets: what each reports, and that a link given up reports nothing more, also
// when it is given up from inside its own report.

#include "platform/network/network_module.h"
#include "platform/testing/sync_await.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvane::net {
namespace {

using testing::driveUntil;

// Lets the loop run a little while: for what must NOT happen, where there is nothing to wait on.
// Objects deleted later go too, as the application's own loop would delete them.
void settle()
{
    // The condition never holds, so this waits out its whole limit.
    driveUntil([] { return false; }, 200);
    // A destroyed link leaves its socket to deleteLater, and plain event processing may leave such
    // deletions pending. Sending them here makes the socket really go, and its connection with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Port 0 lets the system choose a free port. It has to be read before close(), after which
// serverPort() returns 0.
quint16 refusingPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close(); // nothing listens there any more
    return port;
}

// Runs the server and the link on one thread and one event loop. Nothing arrives unless the loop
// runs, so the tests wait with driveUntil and never block.
class WebSocketLinkTest : public ::testing::Test
{
protected:
    QWebSocketServer server{QStringLiteral("links"), QWebSocketServer::NonSecureMode};
    std::vector<std::unique_ptr<QWebSocket>> accepted;
    std::vector<bool> acceptedOpen;
    QStringList reported;
    // Declared last and so destroyed first, while the list its events write to still exists.
    std::unique_ptr<WebSocketLink> link;

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test goes on with a null module or
        // link.
        ASSERT_NE(networkModule(), nullptr);
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this] {
            while (QWebSocket* socket = server.nextPendingConnection()) {
                // The handler keeps the position, not a reference, because both vectors may grow.
                // The entries of accepted and acceptedOpen must therefore stay in step and be
                // cleared together.
                const size_t index = accepted.size();
                accepted.emplace_back(socket);
                acceptedOpen.push_back(true);
                QObject::connect(socket, &QWebSocket::disconnected, socket,
                                 [this, index] { acceptedOpen[index] = false; });
            }
        });
        link = networkModule()->makeWebSocket();
        ASSERT_NE(link, nullptr);
        link->setEvents(recording());
    }

    // Turns every event into one string in a shared list, so a single comparison checks kind,
    // content and order, as in "text one", "binary", "text two".
    WebSocketLink::Events recording(const QString& prefix = {})
    {
        WebSocketLink::Events events;
        events.text = [this, prefix](const QString& text) { reported << prefix + "text " + text; };
        events.binary = [this, prefix] { reported << prefix + "binary"; };
        events.disconnected = [this, prefix] { reported << prefix + "disconnected"; };
        events.error = [this, prefix] { reported << prefix + "error"; };
        return events;
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())); }

    // Waits for both ends: the client can be connected before the server has handed out its
    // socket, and the tests use accepted[0] right after. The count must be exactly 1, so accepted
    // has to be empty when this is called.
    void openAndAwaitConnected()
    {
        link->open(url());
        ASSERT_TRUE(driveUntil(
            [&] { return link->state() == LinkState::connected && accepted.size() == 1; }));
    }
};

TEST_F(WebSocketLinkTest, ReportsMessagesInOrderAndTheServerHangingUp)
{
    EXPECT_EQ(link->state(), LinkState::unconnected);
    link->open(url());
    // The loop has not run since open(), so this sees the state before any answer from the server.
    EXPECT_EQ(link->state(), LinkState::connecting);
    ASSERT_TRUE(driveUntil([&] { return accepted.size() == 1; }));
    ASSERT_TRUE(driveUntil([&] { return link->state() == LinkState::connected; }));

    accepted[0]->sendTextMessage(QStringLiteral("one"));
    accepted[0]->sendBinaryMessage(QByteArray("\x01\x02", 2));
    accepted[0]->sendTextMessage(QStringLiteral("two"));
    ASSERT_TRUE(driveUntil([&] { return reported.size() >= 3; }));
    EXPECT_EQ(reported, (QStringList{"text one", "binary", "text two"}));

    // Drops the connection without a closing handshake. The wait asks only that "disconnected" is
    // among the reports, which leaves room for an error beside it.
    accepted[0]->abort();
    ASSERT_TRUE(driveUntil([&] { return reported.contains("disconnected"); }))
        << reported.join(", ").toStdString();
    EXPECT_EQ(link->state(), LinkState::unconnected);
}

TEST_F(WebSocketLinkTest, SendsTextAndEndsWithTheClosingHandshake)
{
    openAndAwaitConnected();
    QStringList received;
    QObject::connect(accepted[0].get(), &QWebSocket::textMessageReceived, accepted[0].get(),
                     [&](const QString& text) { received << text; });
    // Only the sign is checked: -1 would mean failure, and a positive count that the text was
    // handed on.
    EXPECT_GT(link->sendText(QStringLiteral("hello")), 0);
    ASSERT_TRUE(driveUntil([&] { return received == QStringList{"hello"}; }));

    link->close();
    ASSERT_TRUE(driveUntil([&] { return reported.contains("disconnected"); }));
    EXPECT_FALSE(reported.contains("error")) << "a finished handshake is no error";
    EXPECT_EQ(link->state(), LinkState::unconnected);
    // The server's end closes in its own turn of the loop, so its close code is read only after
    // its disconnected signal.
    ASSERT_TRUE(driveUntil([&] { return !acceptedOpen[0]; }));
    EXPECT_EQ(accepted[0]->closeCode(), QWebSocketProtocol::CloseCodeNormal);
}

// Nothing listens on the port, so the failure must arrive as an error event and leave the link
// unconnected.
TEST_F(WebSocketLinkTest, AConnectionThatCannotOpenReportsAnError)
{
    link->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(refusingPort())));
    ASSERT_TRUE(driveUntil([&] { return reported.contains("error"); }));
    EXPECT_EQ(link->state(), LinkState::unconnected);
}

TEST_F(WebSocketLinkTest, NewEventsReplaceTheEarlierOnesAndEmptyOnesReportNothing)
{
    openAndAwaitConnected();
    // The binary, disconnected and error members stay empty, which the link must take as "do not
    // report" and not call.
    WebSocketLink::Events textOnly;
    textOnly.text = [this](const QString& text) { reported << "new text " + text; };
    link->setEvents(std::move(textOnly));

    // Sent before the text, so once the text is reported the binary message has already been
    // through the link.
    accepted[0]->sendBinaryMessage(QByteArray("x"));
    accepted[0]->sendTextMessage(QStringLiteral("one"));
    ASSERT_TRUE(driveUntil([&] { return !reported.isEmpty(); }));
    accepted[0]->abort();
    // Waits on the state, because the disconnect must leave no report to wait for. settle() then
    // gives a stray one time to show up.
    ASSERT_TRUE(driveUntil([&] { return link->state() == LinkState::unconnected; }));
    settle();
    EXPECT_EQ(reported, QStringList{"new text one"});
}

// Destroys the link once right after open() and once when connected. Either way the recorder must
// stay empty and the server must see its end close.
TEST_F(WebSocketLinkTest, ADestroyedLinkReportsNothingAndItsConnectionEnds)
{
    enum class When { connecting, connected };
    for (const When when : {When::connecting, When::connected}) {
        SCOPED_TRACE(when == When::connecting ? "connecting" : "connected");
        // The second round needs empty lists: openAndAwaitConnected expects exactly one accepted
        // socket, and index 0 must mean this round's connection.
        accepted.clear();
        acceptedOpen.clear();
        reported.clear();
        link = networkModule()->makeWebSocket();
        link->setEvents(recording());
        if (when == When::connecting)
            link->open(url());
        else
            openAndAwaitConnected();

        link.reset();
        // Only a server socket that is already there can send. The message goes to a link that no
        // longer exists and must not be reported.
        if (!accepted.empty())
            accepted[0]->sendTextMessage(QStringLiteral("late"));
        settle();
        EXPECT_TRUE(reported.isEmpty()) << reported.join(", ").toStdString();
        ASSERT_TRUE(driveUntil([&] {
            // Holds at once for an empty list, so a connection given up before the server saw it
            // passes as well.
            return std::none_of(acceptedOpen.begin(), acceptedOpen.end(),
                                [](bool open) { return open; });
        })) << "the abandoned connection stayed open";
    }
}

// The link is reset while its own text handler is still running. That works because the handler
// calls a copy of the event, which outlives the link's m_events, and touches no member afterwards.
TEST_F(WebSocketLinkTest, ALinkMayBeDestroyedFromInsideItsOwnReport)
{
    openAndAwaitConnected();
    WebSocketLink::Events events = recording();
    events.text = [this](const QString& text) {
        reported << "text " + text;
        link.reset();
    };
    link->setEvents(std::move(events));
    accepted[0]->sendTextMessage(QStringLiteral("last"));
    // Already on its way when the first message destroys the link, and possibly read together with
    // it. The disconnected handlers must keep it from being reported.
    accepted[0]->sendTextMessage(QStringLiteral("never"));
    ASSERT_TRUE(driveUntil([&] { return !link; }));
    settle();
    EXPECT_EQ(reported, QStringList{"text last"});
}

// The same arrangement for raw TCP: server and link share the test's event loop, and the bytes
// from all accepted sockets are collected in one buffer.
class TcpLinkTest : public ::testing::Test
{
protected:
    QTcpServer server;
    std::vector<QTcpSocket*> accepted; // children of the server
    QByteArray received;
    // Declared before changes, so it is destroyed after it. The link must not report from its
    // destructor, or it would write to a vector that is gone.
    std::unique_ptr<TcpLink> link;
    // The link's state at each reported change, with the bytes it still had to write.
    std::vector<std::pair<LinkState, qint64>> changes;

    void SetUp() override
    {
        ASSERT_NE(networkModule(), nullptr);
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                accepted.push_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { received += socket->readAll(); });
            }
        });
        link = networkModule()->makeTcpLink();
        ASSERT_NE(link, nullptr);
        link->onChange(recording());
    }

    std::function<void()> recording()
    {
        // Reads the link at the time of the report. unique_ptr's reset() clears the pointer before
        // deleting, so a report during destruction would go through null.
        return [this] { changes.emplace_back(link->state(), link->bytesToWrite()); };
    }

    // Looks through all recorded changes, so it also finds a state the link has since left.
    bool sawState(LinkState state) const
    {
        return std::any_of(changes.begin(), changes.end(),
                           [&](const auto& change) { return change.first == state; });
    }

    static bool closedByPeer(QTcpSocket* socket)
    {
        return socket->state() == QAbstractSocket::UnconnectedState;
    }
};

TEST_F(TcpLinkTest, ReportsTheConnectionEachWriteTakenAndTheEnd)
{
    // An address, not a name, so the test depends on no host lookup.
    link->connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    ASSERT_TRUE(driveUntil([&] { return link->state() == LinkState::connected; }));
    EXPECT_TRUE(sawState(LinkState::connected));

    const size_t beforeWrite = changes.size();
    const QByteArray bytes(64 * 1024, 'p');
    // 65536 bytes, all taken at once: the socket buffers what the system has not accepted yet, and
    // bytesToWrite counts that rest down.
    EXPECT_EQ(link->write(bytes), bytes.size());
    // Only the write is left to report while connected: a change with nothing left to write.
    ASSERT_TRUE(driveUntil([&] {
        // The size check matters because the report of connecting may itself have been {connected,
        // 0}. Only a change after the write proves that the write was reported.
        return changes.size() > beforeWrite &&
               changes.back() == std::pair<LinkState, qint64>{LinkState::connected, 0};
    }));
    // A write the system took is not yet one the peer has read, so the arrival gets a wait of its
    // own.
    ASSERT_TRUE(driveUntil([&] { return received == bytes; }));

    link->disconnectFromHost();
    ASSERT_TRUE(driveUntil([&] { return link->state() == LinkState::unconnected; }));
    // The last report must be the end itself, so an owner who acts only on reports learns of it.
    EXPECT_EQ(changes.back().first, LinkState::unconnected);
}

TEST_F(TcpLinkTest, ARefusedConnectionEndsUnconnectedWithTheReason)
{
    link->connectToHost(QStringLiteral("127.0.0.1"), refusingPort());
    ASSERT_TRUE(driveUntil([&] { return link->state() == LinkState::unconnected; }));
    // A new link is unconnected too, so the state alone would not show that anything happened.
    // This proves that the return to it was reported.
    EXPECT_TRUE(sawState(LinkState::unconnected));
    EXPECT_FALSE(link->errorString().isEmpty());
}

TEST_F(TcpLinkTest, ADestroyedLinkReportsNothingAndItsConnectionEnds)
{
    enum class When { connecting, connected };
    for (const When when : {When::connecting, When::connected}) {
        SCOPED_TRACE(when == When::connecting ? "connecting" : "connected");
        // Drops only the pointers; the sockets from the round before still belong to the server.
        accepted.clear();
        link = networkModule()->makeTcpLink();
        link->onChange(recording());
        link->connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        if (when == When::connected)
            ASSERT_TRUE(driveUntil(
                [&] { return link->state() == LinkState::connected && !accepted.empty(); }));
        // Connecting has been reported by now. Clearing leaves only what comes after the link is
        // destroyed.
        changes.clear();

        link.reset();
        settle();
        EXPECT_TRUE(changes.empty());
        ASSERT_TRUE(driveUntil([&] {
            return std::all_of(accepted.begin(), accepted.end(), closedByPeer);
        })) << "the abandoned connection stayed open";
    }
}

// Resets the link from its own change report. The link calls a copy of the callback, so the
// function stays alive until it returns even though the member that held it is gone.
TEST_F(TcpLinkTest, ALinkMayBeDestroyedFromInsideItsOwnReport)
{
    link->onChange([this] {
        if (link->state() == LinkState::connected)
            link.reset();
    });
    link->connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    ASSERT_TRUE(driveUntil([&] { return !link; }));
    settle();
    // The server may hand out the connection only after the client has dropped it. Asking for
    // exactly one accepted socket keeps the check from passing before that.
    ASSERT_TRUE(driveUntil([&] { return accepted.size() == 1 && closedByPeer(accepted[0]); }));
}

} // namespace
} // namespace orvane::net
