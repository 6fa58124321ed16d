/*
 * Checks how the reachable flag follows the results of requests and how a timer probes `/up` while
 * the flag is false. A failure report clears the flag and starts one timer on the fake clock; an
 * answer, even an error status, sets the flag again and ends the timer. The status comes into
 * being with the general client, so a test has that client created before it looks at the flag or
 * the timers.
 */
#include "api/connection_status.h"
#include "support/general_client_fixture.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::start;
using testing::status;
using testing::syncAwait;
using testing::TestResponse;

class ConnectionStatusTest : public testing::GeneralClientFixture
{
protected:
    ConnectionStatusController& controller()
    {
        general(); // the status is created with the general client
        return container->read(connectionStatusProvider.notifier());
    }
    int probes() const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == "/up";
        return count;
    }
};

TEST_F(ConnectionStatusTest, RepeatedFailuresStartOneTimer)
{
    auto& status = controller();
    EXPECT_TRUE(reachable());
    status.reportUnreachable();
    // Ten of the fifteen seconds pass before the next reports, so 5000 ms must remain. A restarted
    // timer would show 15000 ms, and a second timer would add another entry.
    clock.advance(10s);
    status.reportUnreachable();
    status.reportUnreachable();
    EXPECT_FALSE(reachable());
    // Still the first timer: its tick stays one interval after the first report.
    EXPECT_EQ(clock.pendingDelays(), std::vector<std::chrono::milliseconds>{5000ms});
}

TEST_F(ConnectionStatusTest, AnyAnswerMakesItReachableAndStopsProbing)
{
    controller().reportUnreachable();
    server.enqueue(status(500));
    EXPECT_THROW(syncAwait(general().get(QStringLiteral("/api/x"))), HttpFailure);
    EXPECT_TRUE(reachable());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ConnectionStatusTest, TheTimerProbesUpUntilTheServerAnswers)
{
    server.setHandler([](const testing::TestRequest&) { return status(200, ""); });
    controller().reportUnreachable();
    // One millisecond short of the 15 s interval nothing may be sent; the next step completes it.
    clock.advance(14999ms);
    EXPECT_EQ(probes(), 0);
    clock.advance(1ms);
    ASSERT_TRUE(testing::driveUntil([&] { return reachable(); }));
    EXPECT_EQ(probes(), 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(server.requests().front().method, "GET");
}

TEST_F(ConnectionStatusTest, ARecheckDuringAProbeSendsNothing)
{
    TestResponse slow = status(200);
    slow.delay = 200ms;
    server.enqueue(slow);
    auto& status = controller();
    status.reportUnreachable();

    bool firstDone = false;
    // The lambda captures nothing and takes references as parameters, because parameters are kept
    // in the coroutine frame while captures would vanish with the temporary lambda at the end of
    // the statement.
    [](ConnectionStatusController& s, bool& done) -> QCoro::Task<> {
        co_await s.recheck();
        done = true;
    }(status, firstDone);
    awaitRequests(1);

    bool secondDone = false;
    [](ConnectionStatusController& s, bool& done) -> QCoro::Task<> {
        co_await s.recheck();
        done = true;
    }(status, secondDone);
    // Nothing drives the event loop between the second call and this check, so that call must have
    // finished without waiting for the probe in flight.
    EXPECT_TRUE(secondDone) << "returns at once";
    EXPECT_FALSE(firstDone);

    ASSERT_TRUE(testing::driveUntil([&] { return firstDone; }));
    EXPECT_EQ(probes(), 1);
    EXPECT_TRUE(reachable());
}

TEST_F(ConnectionStatusTest, DisposingWhileUnreachableCancelsTheTimer)
{
    controller().reportUnreachable();
    ASSERT_EQ(clock.pendingTimers(), 1);
    container.reset();
    EXPECT_EQ(clock.pendingTimers(), 0);
    // Four intervals go by, so a timer that outlived the container would have probed.
    clock.advance(60s);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ConnectionStatusTest, TheHubClientLeavesTheStateAlone)
{
    const testing::RefusingPort gone;
    const QString closedBase = gone.baseUrl();
    auto hubOnly = std::make_unique<ProviderContainer>(std::vector<Override>{
        hubBaseUrlProvider.overrideWithValue(closedBase),
        generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()),
        clockProvider.overrideWithValue(&clock),
        secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)),
    });
    // Creates the connection status, which would otherwise not be there to react to the hub's
    // refused connection.
    hubOnly->read(generalApiClientProvider);
    EXPECT_THROW(
        syncAwait(hubOnly->read(hubApiClientProvider)->http().get(QStringLiteral("/api/tenants"))),
        HttpFailure);
    EXPECT_TRUE(hubOnly->read(connectionStatusProvider));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

} // namespace
} // namespace orvane
