/*
 * Checks the live connection that tells the client its business data has changed, from the HTTP
 * answers that describe it to the refreshes it causes. A start asks the API for a channel and
 * socket server, connects, has the channel authorised for that connection and subscribes; matching
 * events then reach a callback or refresh the open lists. The fixture plays both servers and
 * shares a fake clock, so reconnects and refresh gaps happen when a test advances it. Tests wait
 * for a subscription before sending events, and let the event loop run before checking that
 * nothing happened.
 */
#include "api/json_read.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "freshness/tenant_realtime.h"
#include "freshness/tenant_realtime_repository.h"
#include "support/freshness_stand_ins.h"
#include "support/general_client_fixture.h"
#include "support/pusher_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::FreshnessJournal;
using testing::PusherTestServer;
using testing::status;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

const QString kDataChanged = QStringLiteral("tenant.data.changed");

QString channelOf(qint64 tenant)
{
    return QStringLiteral("private-tenant.%1").arg(tenant);
}

// Both businesses are active and owned, so tests vary just the selection. An empty optional gives
// a signed-in session with no business chosen.
AuthAuthenticated signedIn(std::optional<qint64> active)
{
    const std::vector<Tenant> tenants{
        Tenant{7, QStringLiteral("Shop"), TenantStatus::active, TenantRole::owner},
        Tenant{8, QStringLiteral("Depot"), TenantStatus::active, TenantRole::owner}};
    return AuthAuthenticated{tenants, active};
}

// A general API whose realtime answers point at the test socket server: the channel follows the
// business header, and every channel is authorised.
class TenantRealtimeTest : public testing::GeneralClientFixture
{
protected:
    TenantRealtimeTest()
    {
        FreshnessJournal::reset();
        container = makeRealtimeContainer();
        server.setHandler([this](const TestRequest& request) { return answer(request); });
    }

    ~TenantRealtimeTest() override
    {
        // The handler uses members of this class, which are destroyed before those of the base, so
        // the server stops first. The container belongs to the base and would otherwise outlive
        // the socket server its connections use.
        server.stop();
        container.reset();
    }

    PusherTestServer sockets;
    // Declared after the socket server because it is read from it. Answers copy it into their
    // body, so the client is sent to this test's own socket server.
    Json realtimeConfig = sockets.config().toJson();
    int changes = 0;

    std::unique_ptr<ProviderContainer> makeRealtimeContainer()
    {
        std::vector<Override> overrides = testing::standInFreshnessOverrides();
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        overrides.push_back(activeTenantReaderProvider.overrideWithValue(activeTenantReader()));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // The channel answer echoes the business header, and the authorisation echoes the socket id
    // and channel it was sent. A test can therefore tell from the result which values the client
    // passed. Other requests get a 404.
    TestResponse answer(const TestRequest& request)
    {
        if (request.method == "GET" && request.path == "/api/realtime") {
            Json body = Json::object();
            body["channel"] = "private-tenant." + request.header("X-Tenant-Id");
            body["realtime"] = realtimeConfig;
            return status(200, body.dump());
        }
        if (request.method == "POST" && request.path == "/api/realtime/auth") {
            const Json sent = Json::parse(request.body);
            Json body = Json::object();
            body["auth"] = "key:" + sent.at("socket_id").get<std::string>() + ":" +
                           sent.at("channel_name").get<std::string>();
            return status(200, body.dump());
        }
        return status(404);
    }

    std::shared_ptr<TenantRealtimeRepository> repository()
    {
        return std::make_shared<TenantRealtimeRepository>(
            container->read(generalApiClientProvider));
    }

    std::unique_ptr<TenantRealtime> makeRealtime()
    {
        return std::make_unique<TenantRealtime>(
            repository(), [this] { ++changes; }, clock);
    }

    void setSession(AuthState state)
    {
        // This must come first: the id is read before the state is moved away, and requests
        // triggered by the new state already need the new business in their header.
        activeTenant = activeTenantIdOf(state);
        container->read(authControllerProvider.notifier()).setState(std::move(state));
    }

    // The subscribe messages the latest connection has sent.
    std::vector<Json> subscribes() const
    {
        return sockets.receivedEvents(QStringLiteral("pusher:subscribe"));
    }

    // Looks at the newest subscribe message, so an earlier one for another channel does not
    // satisfy it. A failed assertion leaves this helper, not the calling test.
    void awaitSubscribed(const QString& channel)
    {
        ASSERT_TRUE(driveUntil([&] {
            const auto sent = subscribes();
            return !sent.empty() && sent.back()["data"]["channel"] == channel.toStdString();
        })) << "no subscription to "
            << channel.toStdString();
    }

    void settle()
    {
        // The condition never holds, so the event loop runs for the whole limit. This gives
        // unwanted requests or connections time to appear before a test checks that there are
        // none.
        driveUntil([] { return false; }, 100);
    }
};

struct InfoCase
{
    const char* name;
    const char* body;
    std::optional<TenantRealtimeInfo> expected; // none: the answer is refused
};

class TenantRealtimeInfoTest : public TenantRealtimeTest,
                               public ::testing::WithParamInterface<InfoCase>
{
};

TEST_P(TenantRealtimeInfoTest, ReadsTheChannelAndTheServer)
{
    // A queued answer is served ahead of the fixture's handler.
    server.enqueue(status(200, GetParam().body));
    if (GetParam().expected) {
        EXPECT_EQ(syncAwait(repository()->info()), *GetParam().expected);
    } else {
        EXPECT_THROW(syncAwait(repository()->info()), MalformedAnswer);
    }
    // One request in all cases: a refused answer is not asked for again.
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().front().method, "GET");
    EXPECT_EQ(server.requests().front().path, "/api/realtime");
}

// The answers that use this give just a key and a host, so port 443 and scheme "wss" are the
// values filled in when those fields are absent.
const PosRealtimeConfig kServer{QStringLiteral("k"), QStringLiteral("rt.example.com"), 443,
                                QStringLiteral("wss")};

// A missing or empty key or host still yields the channel, but without a server to connect to. A
// missing channel or a port of the wrong type refuses the whole answer. The channel is looked up
// at the top level, so one wrapped in "data" counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Answers, TenantRealtimeInfoTest,
    ::testing::Values(
        InfoCase{"Complete",
                 R"({"channel":"private-tenant.7","realtime":{"key":"k","host":"rt.example.com"}})",
                 TenantRealtimeInfo{QStringLiteral("private-tenant.7"), kServer}},
        InfoCase{"NoRealtime", R"({"channel":"private-tenant.7"})",
                 TenantRealtimeInfo{QStringLiteral("private-tenant.7"), std::nullopt}},
        InfoCase{"EmptyHost", R"({"channel":"c","realtime":{"key":"k","host":""}})",
                 TenantRealtimeInfo{QStringLiteral("c"), std::nullopt}},
        InfoCase{"NoKey", R"({"channel":"c","realtime":{"host":"rt.example.com"}})",
                 TenantRealtimeInfo{QStringLiteral("c"), std::nullopt}},
        InfoCase{"NoChannel", R"({"realtime":{"key":"k","host":"rt.example.com"}})", std::nullopt},
        InfoCase{"PortAsText", R"({"channel":"c","realtime":{"key":"k","host":"h","port":"443"}})",
                 std::nullopt},
        InfoCase{"Enveloped", R"({"data":{"channel":"c"}})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TenantRealtimeTest, AuthorisesAChannelForOneConnection)
{
    activeTenant = 7;
    EXPECT_EQ(syncAwait(repository()->auth(QStringLiteral("12.34"), channelOf(7))),
              u"key:12.34:private-tenant.7");
    const TestRequest request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/realtime/auth");
    EXPECT_EQ(Json::parse(request.body).dump(),
              R"({"socket_id":"12.34","channel_name":"private-tenant.7"})");
    EXPECT_EQ(request.header("X-Tenant-Id"), "7");
    EXPECT_EQ(request.header("Idempotency-Key").size(), 16u);

    // Two kinds of failure stay apart: an error status throws HttpFailure, while a 200 answer
    // without "auth" throws MalformedAnswer.
    server.enqueue(status(403, R"({"message":"forbidden"})"));
    EXPECT_THROW(syncAwait(repository()->auth(QStringLiteral("12.34"), channelOf(7))), HttpFailure);
    server.enqueue(status(200, R"({"token":"x"})"));
    EXPECT_THROW(syncAwait(repository()->auth(QStringLiteral("12.34"), channelOf(7))),
                 MalformedAnswer);
}

TEST_F(TenantRealtimeTest, FollowsTheBusinessChannelAndReportsItsChanges)
{
    activeTenant = 7;
    auto realtime = makeRealtime();
    syncAwait(realtime->start());
    awaitSubscribed(channelOf(7));
    // The signature contains the id of the live socket, which shows that authorisation was
    // requested for this connection after it had opened.
    EXPECT_EQ(subscribes().back()["data"]["auth"],
              ("key:" + sockets.socketId() + ":" + channelOf(7)).toStdString());
    EXPECT_EQ(sockets.requestUrl().path(), u"/app/app-key");

    // Just the first event counts: the second is on another business's channel and the third has
    // another name. The round trip gives the client time to handle all three; without it, a count
    // of 1 could mean that the others had not arrived yet.
    sockets.sendEvent(channelOf(7), kDataChanged);
    sockets.sendEvent(channelOf(8), kDataChanged);
    sockets.sendEvent(channelOf(7), QStringLiteral("pos.request.changed"));
    ASSERT_TRUE(sockets.roundTrip());
    EXPECT_EQ(changes, 1);

    syncAwait(realtime->stop());
    EXPECT_TRUE(driveUntil([&] { return sockets.openConnections() == 0; }));
}

TEST_F(TenantRealtimeTest, ReconnectsOnItsOwnAfterADrop)
{
    activeTenant = 7;
    auto realtime = makeRealtime();
    syncAwait(realtime->start());
    awaitSubscribed(channelOf(7));
    sockets.hangUp();
    // The clock may move only once the reconnect delay is registered. Advanced earlier, it would
    // pass before the timer existed and the 2 s would still lie ahead.
    ASSERT_TRUE(driveUntil([&] { return clock.pendingDelays() == std::vector{2000ms}; }));
    clock.advance(2s);
    ASSERT_TRUE(driveUntil([&] { return sockets.connectionCount() == 2; }));
    // Subscribe messages are those of the latest connection, so this proves that the channel was
    // subscribed again after the reconnect.
    awaitSubscribed(channelOf(7));
}

struct NoSocketCase
{
    const char* name;
    TestResponse answer;
};

class TenantRealtimeNoSocketTest : public TenantRealtimeTest,
                                   public ::testing::WithParamInterface<NoSocketCase>
{
};

TEST_P(TenantRealtimeNoSocketTest, AnUnusableAnswerOpensNoSocketAndFailsNothing)
{
    server.enqueue(GetParam().answer);
    auto realtime = makeRealtime();
    // start() finishes normally even on a 500 answer: a missing live connection must not become an
    // error for its caller.
    EXPECT_NO_THROW(syncAwait(realtime->start()));
    settle();
    EXPECT_EQ(sockets.connectionCount(), 0);
    EXPECT_EQ(clock.pendingTimers(), 0) << "nothing retries it";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TenantRealtimeNoSocketTest,
    ::testing::Values(
        NoSocketCase{"EmptyHost",
                     status(200, R"({"channel":"c","realtime":{"key":"k","host":""}})")},
        NoSocketCase{"NoKey", status(200, R"({"channel":"c","realtime":{"host":"127.0.0.1"}})")},
        NoSocketCase{"NoChannel", status(200, R"({"realtime":{"key":"k","host":"127.0.0.1"}})")},
        NoSocketCase{"ServerError", status(500)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TenantRealtimeTest, AStopDuringTheFirstAnswerOpensNothing)
{
    activeTenant = 7;
    server.setHandler([this](const TestRequest& request) {
        TestResponse response = answer(request);
        // The delay keeps start() suspended on its first answer long enough for stop() to arrive
        // in between.
        response.delay = 200ms;
        return response;
    });
    auto realtime = makeRealtime();
    bool started = false;
    // The coroutine takes references as parameters instead of captures: the lambda object is gone
    // after this statement, while the coroutine is still suspended. Captures would then dangle,
    // but the referenced locals live on until the test ends.
    [](TenantRealtime& r, bool& done) -> QCoro::Task<> {
        co_await r.start();
        done = true;
    }(*realtime, started);
    // Stopping before the request has reached the server would not test a stop during the answer.
    awaitRequests(1);

    syncAwait(realtime->stop());
    // The interrupted start() must still complete. Once it has, the late answer has been dealt
    // with and a wrongly opened socket would show up below.
    ASSERT_TRUE(driveUntil([&] { return started; }));
    settle();
    EXPECT_EQ(sockets.connectionCount(), 0);
}

TEST_F(TenantRealtimeTest, TheEntryFollowsTheSession)
{
    // The subscription keeps the entry alive between reads, so it reacts to session changes by
    // itself.
    const Subscription keepAlive = container->listen(tenantRealtimeProvider, [](auto&&...) {});
    EXPECT_EQ(container->read(tenantRealtimeProvider), nullptr) << "signed out";

    setSession(signedIn(std::nullopt));
    EXPECT_EQ(container->read(tenantRealtimeProvider), nullptr) << "no active business";
    settle();
    EXPECT_EQ(server.requestCount(), 0);

    setSession(signedIn(7));
    // Held on purpose: the socket must close when the session moves on, not when the last
    // holder lets go.
    const std::shared_ptr<TenantRealtime> first = container->read(tenantRealtimeProvider);
    EXPECT_NE(first, nullptr);
    awaitSubscribed(channelOf(7));

    // The old business's socket closes before the new one connects.
    setSession(signedIn(8));
    ASSERT_TRUE(driveUntil([&] { return sockets.connectionCount() == 2; }));
    awaitSubscribed(channelOf(8));
    // The log fixes the order, which connection counts alone cannot: "close 1" has to stand before
    // "open 2".
    EXPECT_EQ(sockets.log(), (QStringList{"open 1", "close 1", "open 2"}));

    setSession(AuthUnauthenticated{});
    ASSERT_TRUE(driveUntil([&] { return sockets.openConnections() == 0; }));
    EXPECT_EQ(container->read(tenantRealtimeProvider), nullptr);

    setSession(signedIn(7));
    ASSERT_TRUE(driveUntil([&] { return sockets.connectionCount() == 3; }));
    awaitSubscribed(channelOf(7));
    // Signing out closed the second socket, and signing in again opens a third instead of reviving
    // an old one, even for the same business as the first.
    EXPECT_EQ(sockets.log(), (QStringList{"open 1", "close 1", "open 2", "close 2", "open 3"}));
}

TEST_F(TenantRealtimeTest, ServerChangesRefreshEverythingAtMostOncePerGap)
{
    // No invoice list is open; the party list and the low-stock card are.
    const Subscription parties = container->listen(testing::partyListStandIn, [](auto&&...) {});
    const Subscription lowStock = container->listen(testing::lowStockStandIn, [](auto&&...) {});
    const Subscription keepAlive = container->listen(tenantRealtimeProvider, [](auto&&...) {});
    setSession(signedIn(7));
    awaitSubscribed(channelOf(7));

    // The order matters: the clock moves before the event is sent, the round trip lets the client
    // receive it, and processing events runs the rebuilds it caused, so the counts can be read
    // straight afterwards.
    const auto eventAfter = [&](std::chrono::milliseconds wait) {
        clock.advance(wait);
        sockets.sendEvent(channelOf(7), kDataChanged);
        EXPECT_TRUE(sockets.roundTrip());
        testing::processEvents();
    };
    // Listening built both entries once. The event at 0 s makes that 2, the one at 1 s falls
    // inside the gap and adds nothing, and the one at 2 s makes it 3.
    eventAfter(0ms);
    eventAfter(1s);
    EXPECT_EQ(FreshnessJournal::instance().buildsOf("parties"), 2);
    EXPECT_EQ(FreshnessJournal::instance().buildsOf("low stock"), 2);
    eventAfter(1s); // two seconds after the first
    EXPECT_EQ(FreshnessJournal::instance().buildsOf("parties"), 3);
    EXPECT_EQ(FreshnessJournal::instance().buildsOf("low stock"), 3);
    EXPECT_EQ(FreshnessJournal::instance().createdOf("sales"), 0) << "no invoice list was opened";
}

} // namespace
} // namespace orvane
