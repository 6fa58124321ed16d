/*
 * Drives PusherSocket against a WebSocket server running in the test, with reconnection and
 * watchdog delays on a fake clock that moves when a test advances it. A listen opens the
 * connection, the server's connection message brings a socket id, the channels are authorised with
 * that id and subscribed, and later events are matched to the callback of their channel. Network
 * traffic needs the event loop to run, so a test first waits for connections or subscriptions and
 * then uses a ping and its pong as a barrier before it checks counts. The reading of single
 * messages is checked without a connection.
 */
#include "pos_remote/pusher_socket.h"
#include "support/general_client_fixture.h"
#include "support/pusher_test_server.h"

#include <QTcpServer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::driveUntil;
using testing::PusherTestServer;
using testing::syncAwait;

const QString kChannelA = QStringLiteral("private-pos-request.1");
const QString kChannelB = QStringLiteral("private-pos-request.2");
const QString kChanged = QStringLiteral("pos.request.changed");

// Stands in for the server's channel authorisation. Its result depends on both arguments, such as
// sig:12.34:c for socket 12.34 and channel c, so a signature made for another connection or
// channel shows up. The parameters are taken by value because a coroutine may outlive its caller's
// arguments.
QCoro::Task<QString> signature(QString socketId, QString channel, bool fail)
{
    if (fail)
        throw std::runtime_error("authorisation refused");
    co_return QStringLiteral("sig:%1:%2").arg(socketId, channel);
}

Json subscribeData(const QString& channel, const QString& auth)
{
    Json data = Json::object();
    data["channel"] = channel.toStdString();
    data["auth"] = auth.toStdString();
    return data;
}

// Lets the loop run a little while: for what must NOT happen, where there is nothing to wait on.
void settle()
{
    // The condition is never met, so the call runs to its limit; the false it returns is expected
    // and dropped.
    driveUntil([] { return false; }, 100);
}

// A socket made here uses the fixture's clock and captures the fixture in its callback. Tests hold
// it in a local variable, so it is destroyed before the members it uses.
class PusherSocketTest : public ::testing::Test
{
protected:
    PusherTestServer server;
    FakeClock clock;
    bool authorizeFails = false;
    std::vector<QString> authorized; // "socket id|channel"

    std::unique_ptr<PusherSocket> makeSocket(PusherSocketOptions options = {},
                                             std::optional<PosRealtimeConfig> config = {})
    {
        return std::make_unique<PusherSocket>(
            config.value_or(server.config()),
            [this](QString socketId, QString channel) {
                authorized.push_back(socketId + u'|' + channel);
                return signature(socketId, channel, authorizeFails);
            },
            clock, std::move(options));
    }

    // Turning on reconnection also turns on the watchdog for silent connections.
    static PusherSocketOptions reconnecting()
    {
        PusherSocketOptions options;
        options.autoReconnect = true;
        return options;
    }

    // connectionCount() counts connections ever made, also those since closed. A failed ASSERT in
    // a helper like this returns from the helper alone; the test goes on.
    void awaitConnections(int count)
    {
        ASSERT_TRUE(driveUntil([&] { return server.connectionCount() >= count; }))
            << "connections: " << server.connectionCount() << " of " << count;
    }

    void awaitSubscribes(size_t count)
    {
        ASSERT_TRUE(driveUntil([&] {
            return server.receivedEvents(QStringLiteral("pusher:subscribe")).size() >= count;
        })) << "subscribes: "
            << server.receivedEvents(QStringLiteral("pusher:subscribe")).size();
    }

    // The connection keeps messages in order, so once the pong is back the client has handled
    // everything sent before the ping. This lets a test check that something did not happen
    // without waiting for time to pass.
    void roundTrip() { ASSERT_TRUE(server.roundTrip()) << "no pong"; }

    void awaitPendingDelays(std::vector<milliseconds> delays)
    {
        ASSERT_TRUE(driveUntil([&] { return clock.pendingDelays() == delays; }))
            << "pending timers: " << clock.pendingTimers();
    }
};

TEST_F(PusherSocketTest, ConnectsToTheApplicationPathWithTheProtocolQuery)
{
    // The slash and the question mark in the key must be escaped as %2F and %3F; otherwise the key
    // would split into two segments or start the query. The fully encoded path is compared because
    // decoding would hide the difference.
    auto socket = makeSocket({}, server.config(QStringLiteral("key/with?odd")));
    socket->listen(kChannelA, [] {});
    awaitConnections(1);
    EXPECT_EQ(server.requestUrl().path(QUrl::FullyEncoded), u"/app/key%2Fwith%3Fodd");
    EXPECT_EQ(server.requestUrl().query(), u"protocol=7&client=orvane&version=1");
}

TEST_F(PusherSocketTest, SubscribesEveryChannelInOrderOnceTheConnectionMessageArrives)
{
    server.setOnConnect(PusherTestServer::OnConnect::stayQuiet);
    auto socket = makeSocket();
    // B is registered before A, so that sorting by name would show up as a wrong order.
    socket->listen(kChannelB, [] {});
    socket->listen(kChannelA, [] {});
    awaitConnections(1);
    roundTrip();
    EXPECT_EQ(server.received().size(), 1u) << "only the pong, no subscribe yet";

    server.establish();
    awaitSubscribes(2);
    roundTrip();
    const QString id = server.socketId();
    const auto subscribes = server.receivedEvents(QStringLiteral("pusher:subscribe"));
    ASSERT_EQ(subscribes.size(), 2u);
    EXPECT_EQ(subscribes[0]["data"], subscribeData(kChannelB, "sig:" + id + ":" + kChannelB));
    EXPECT_EQ(subscribes[1]["data"], subscribeData(kChannelA, "sig:" + id + ":" + kChannelA));
    EXPECT_EQ(authorized, (std::vector<QString>{id + u'|' + kChannelB, id + u'|' + kChannelA}));
}

TEST_F(PusherSocketTest, ListeningAgainReplacesTheCallbackAndSubscribesAgain)
{
    int first = 0;
    int second = 0;
    auto socket = makeSocket();
    socket->listen(kChannelA, [&] { ++first; });
    awaitSubscribes(1);

    socket->listen(kChannelA, [&] { ++second; });
    awaitSubscribes(2);
    server.sendEvent(kChannelA, kChanged);
    roundTrip();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(PusherSocketTest, APingIsAnsweredWithExactlyAPong)
{
    auto socket = makeSocket();
    socket->listen(kChannelA, [] {});
    awaitSubscribes(1);
    roundTrip();
    // Compared as text, so the order of the keys and the empty data object are fixed as well.
    EXPECT_EQ(server.receivedTexts().back(), u"{\"event\":\"pusher:pong\",\"data\":{}}");
}

// One server event and how often each of the two callbacks must run. The name becomes part of the
// test name, so it must be unique and may hold just letters, digits and underscores.
struct DispatchCase
{
    const char* name;
    QString event;
    QString channel;
    int firesA;
    int firesB;
};

class PusherDispatchTest : public PusherSocketTest,
                           public ::testing::WithParamInterface<DispatchCase>
{
};

TEST_P(PusherDispatchTest, OnlyAConfiguredEventOnARegisteredChannelFiresItsCallback)
{
    int a = 0;
    int b = 0;
    auto socket = makeSocket();
    socket->listen(kChannelA, [&] { ++a; });
    socket->listen(kChannelB, [&] { ++b; });
    awaitSubscribes(2);

    server.sendEvent(GetParam().channel, GetParam().event);
    roundTrip();
    EXPECT_EQ(a, GetParam().firesA);
    EXPECT_EQ(b, GetParam().firesB);
}

INSTANTIATE_TEST_SUITE_P(
    Events, PusherDispatchTest,
    ::testing::Values(DispatchCase{"ConfiguredEventOnA", kChanged, kChannelA, 1, 0},
                      DispatchCase{"ConfiguredEventOnB", kChanged, kChannelB, 0, 1},
                      DispatchCase{"ConfiguredEventOnAnUnregisteredChannel", kChanged,
                                   QStringLiteral("private-pos-request.3"), 0, 0},
                      DispatchCase{"OtherEventOnARegisteredChannel",
                                   QStringLiteral("tenant.data.changed"), kChannelA, 0, 0},
                      DispatchCase{"SubscriptionSucceeded",
                                   QStringLiteral("pusher_internal:subscription_succeeded"),
                                   kChannelA, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PusherSocketTest, TheEventSetIsTheOneConfigured)
{
    PusherSocketOptions options;
    // Replaces the default set rather than adding to it: of the two events sent below, the usual
    // one is ignored and the count ends at 1.
    options.events = {QStringLiteral("tenant.data.changed")};
    int changes = 0;
    auto socket = makeSocket(options);
    socket->listen(kChannelA, [&] { ++changes; });
    awaitSubscribes(1);
    server.sendEvent(kChannelA, kChanged);
    server.sendEvent(kChannelA, QStringLiteral("tenant.data.changed"));
    roundTrip();
    EXPECT_EQ(changes, 1);
}

struct MalformedCase
{
    const char* name;
    const char* text;
};

class PusherMalformedTest : public PusherSocketTest,
                            public ::testing::WithParamInterface<MalformedCase>
{
};

TEST_P(PusherMalformedTest, IsIgnoredAndTheConnectionCarriesOn)
{
    int changes = 0;
    auto socket = makeSocket();
    socket->listen(kChannelA, [&] { ++changes; });
    awaitSubscribes(1);

    server.sendText(QString::fromUtf8(GetParam().text));
    server.sendEvent(kChannelA, kChanged);
    roundTrip();
    EXPECT_EQ(changes, 1);
    // A malformed connection message must not be taken for a new one, which would authorise and
    // subscribe the channel again.
    EXPECT_EQ(authorized.size(), 1u) << "no second subscription";
    EXPECT_EQ(server.openConnections(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, PusherMalformedTest,
    ::testing::Values(
        MalformedCase{"NotJson", "pusher:ping"}, MalformedCase{"NotAnObject", "[1,2]"},
        MalformedCase{"EventNotText", R"({"event":7})"},
        MalformedCase{"ConnectionDataNotText",
                      R"({"event":"pusher:connection_established","data":{"socket_id":"9.9"}})"},
        MalformedCase{"ConnectionDataWithoutSocketId",
                      R"({"event":"pusher:connection_established","data":"{\"x\":1}"})"},
        MalformedCase{"ChannelNotText", R"({"event":"pos.request.changed","channel":1})"},
        MalformedCase{"NoChannel", R"({"event":"pos.request.changed","data":"{}"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PusherMessageTest, ReadsWhatTheClientActsOnAndIgnoresTheRest)
{
    using Kind = PusherMessage::Kind;
    // The expected values are kind, socket id, event and channel, in that order; a default message
    // means the text is ignored. An event such as subscription_succeeded is still read here, since
    // the choice of events that fire is made later by the socket.
    const struct
    {
        const char* text;
        PusherMessage read;
    } cases[] = {
        {R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"12.34\"}"})",
         {Kind::connected, QStringLiteral("12.34"), {}, {}}},
        {R"({"event":"pusher:ping","data":{}})", {Kind::ping, {}, {}, {}}},
        {R"({"event":"pos.request.changed","channel":"private-pos-request.1","data":"{}"})",
         {Kind::event,
          {},
          QStringLiteral("pos.request.changed"),
          QStringLiteral("private-pos-request.1")}},
        {R"({"event":"pusher_internal:subscription_succeeded","channel":"c"})",
         {Kind::event,
          {},
          QStringLiteral("pusher_internal:subscription_succeeded"),
          QStringLiteral("c")}},
        {"pusher:ping", {}},
        {"[1,2]", {}},
        {R"({"event":7})", {}},
        {R"({"event":"pusher:connection_established","data":{"socket_id":"9.9"}})", {}},
        {R"({"event":"pusher:connection_established","data":"{\"socket_id\":9}"})", {}},
        {R"({"event":"pusher:connection_established","data":"not json"})", {}},
        {R"({"event":"pos.request.changed","channel":null})", {}},
        {R"({"event":"pos.request.changed","data":"{}"})", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readPusherMessage(QString::fromUtf8(c.text)), c.read);
    }
}

TEST_F(PusherSocketTest, AFailedAuthorisationSendsNothingUntilTheNextConnectionMessage)
{
    authorizeFails = true;
    auto socket = makeSocket();
    socket->listen(kChannelA, [] {});
    ASSERT_TRUE(driveUntil([&] { return authorized.size() == 1; }));
    roundTrip();
    EXPECT_TRUE(server.receivedEvents(QStringLiteral("pusher:subscribe")).empty());

    authorizeFails = false;
    // A second connection message on the same connection: the refusal did not close it, and the
    // channel is authorised anew.
    server.establish();
    awaitSubscribes(1);
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(PusherSocketTest, ReconnectsAfterGrowingDelaysUntilAConnectionMessageResetsThem)
{
    // Each connection ends before a connection message, so the delay doubles from 2 s to 32 s; the
    // next doubling, 64 s, is held at 60 s.
    server.setOnConnect(PusherTestServer::OnConnect::hangUp);
    auto socket = makeSocket(reconnecting());
    socket->listen(kChannelA, [] {});
    awaitConnections(1);

    const std::vector<milliseconds> delays{2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s};
    for (const milliseconds delay : delays) {
        awaitPendingDelays({delay});
        const int before = server.connectionCount();
        // Stops one millisecond short, at 1999 ms for the first delay, and runs the loop to show
        // that no connection is made early.
        clock.advance(delay - 1ms);
        settle();
        ASSERT_EQ(server.connectionCount(), before) << "reconnected before " << delay.count();
        clock.advance(1ms);
        awaitConnections(before + 1);
    }

    // The next one is welcomed, then lost: the count starts again.
    awaitPendingDelays({60s});
    server.setOnConnect(PusherTestServer::OnConnect::establish);
    clock.advance(60s);
    awaitSubscribes(1);
    server.hangUp();
    awaitPendingDelays({2s});
}

TEST_F(PusherSocketTest, AConnectionThatCannotOpenIsRetriedToo)
{
    // Port 0 lets the system pick a free port; after the probe closes, a connection to it finds no
    // listener.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    PosRealtimeConfig nobody = server.config();
    nobody.port = probe.serverPort();
    probe.close(); // nothing listens there any more

    auto socket = makeSocket(reconnecting(), nobody);
    socket->listen(kChannelA, [] {});
    awaitPendingDelays({2s});
    clock.advance(2s);
    awaitPendingDelays({4s});
}

TEST_F(PusherSocketTest, WithoutReconnectionNoWatchdogRunsAndALostConnectionStaysLost)
{
    auto socket = makeSocket();
    socket->listen(kChannelA, [] {});
    awaitSubscribes(1);
    EXPECT_EQ(clock.pendingTimers(), 0);

    server.hangUp();
    settle();
    // Well past the longest retry delay of 60 s and the 200 s after which the watchdog drops a
    // silent connection.
    clock.advance(10min);
    settle();
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(clock.pendingTimers(), 0);

    // Only a new listen opens it again.
    socket->listen(kChannelB, [] {});
    awaitConnections(2);
}

// Times count from the subscription on the fake clock; stillOpenAt and droppedAt lie one second
// apart, on either side of the limit.
struct WatchdogCase
{
    const char* name;
    std::optional<milliseconds> messageAt; // an incoming message at this time
    milliseconds stillOpenAt;
    milliseconds droppedAt;
};

class PusherWatchdogTest : public PusherSocketTest,
                           public ::testing::WithParamInterface<WatchdogCase>
{
};

TEST_P(PusherWatchdogTest, DropsAConnectionSilentForMoreThanTheIdleLimit)
{
    const WatchdogCase& c = GetParam();
    auto socket = makeSocket(reconnecting());
    socket->listen(kChannelA, [] {});
    awaitSubscribes(1);
    milliseconds now{0};
    if (c.messageAt) {
        clock.advance(*c.messageAt);
        now = *c.messageAt;
        // The ping is the incoming message that restarts the wait. With messageAt at 100 s, the
        // clock then moves 199 s to 299 s, where the connection is open, and 1 s more to 300 s,
        // where it is dropped.
        roundTrip();
    }

    clock.advance(c.stillOpenAt - now);
    EXPECT_EQ(clock.pendingTimers(), 1) << "only the watchdog";
    EXPECT_EQ(server.openConnections(), 1);

    clock.advance(c.droppedAt - c.stillOpenAt);
    // Checked without running the loop: the drop and its retry timer happen inside advance(),
    // while the server sees the closing once the loop has run.
    EXPECT_EQ(clock.pendingDelays(), std::vector<milliseconds>{2s}) << "a reconnection is due";
    ASSERT_TRUE(driveUntil([&] { return server.openConnections() == 0; }))
        << "the silent connection was not closed";
}

INSTANTIATE_TEST_SUITE_P(
    Silence, PusherWatchdogTest,
    ::testing::Values(WatchdogCase{"SilentFromTheStart", std::nullopt, 199s, 200s},
                      WatchdogCase{"AMessageRestartsTheWait", 100s, 299s, 300s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PusherSocketTest, CloseCancelsAPendingReconnection)
{
    auto socket = makeSocket(reconnecting());
    socket->listen(kChannelA, [] {});
    awaitSubscribes(1);
    server.hangUp();
    awaitPendingDelays({2s});

    syncAwait(socket->close());
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(5min);
    settle();
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(PusherSocketTest, CloseEndsTheConnectionForGood)
{
    int changes = 0;
    auto socket = makeSocket(reconnecting());
    socket->listen(kChannelA, [&] { ++changes; });
    awaitSubscribes(1);

    syncAwait(socket->close());
    ASSERT_TRUE(driveUntil([&] { return server.openConnections() == 0; }));
    EXPECT_EQ(clock.pendingTimers(), 0) << "no watchdog, no reconnection";
    syncAwait(socket->close()); // a second close does nothing

    // A closed socket ignores further listens; it cannot be opened again.
    socket->listen(kChannelB, [&] { ++changes; });
    clock.advance(5min);
    settle();
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(changes, 0);
}

TEST_F(PusherSocketTest, DestroyingTheSocketAbandonsItsConnection)
{
    auto socket = makeSocket(reconnecting());
    socket->listen(kChannelA, [] {});
    awaitSubscribes(1);
    // No close() comes first: the destructor itself has to end the connection and cancel the
    // watchdog, which would otherwise call into a destroyed object.
    socket.reset();
    ASSERT_TRUE(driveUntil([&] { return server.openConnections() == 0; }));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(PusherSocketTest, AnAddressInTheClearToAnotherMachineIsRefusedWithoutConnecting)
{
    // 0.0.0.0 is not a loopback address, yet a connection to it reaches this machine: the
    // server would take it if it were tried.
    PosRealtimeConfig outside = server.config();
    outside.host = QStringLiteral("0.0.0.0");
    {
        QWebSocket control;
        // Shows that this address does reach the server, so the count staying at 1 below proves
        // that the socket made no connection.
        control.open(outside.uri());
        ASSERT_TRUE(driveUntil([&] { return server.connectionCount() == 1; }))
            << "the control connection never arrived";
        control.abort();
    }

    auto socket = makeSocket(reconnecting(), outside);
    socket->listen(kChannelA, [] {});
    // Checked before the loop runs again: the refusal is decided within listen().
    EXPECT_EQ(clock.pendingTimers(), 0) << "neither a watchdog nor a retry";
    settle();
    EXPECT_EQ(server.connectionCount(), 1);
}

} // namespace
} // namespace orvane
