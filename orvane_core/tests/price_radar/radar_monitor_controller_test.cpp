// This device's monitor: when it may read, what it keeps of each run, and the mends around it:
// runs never overlap (a stop does not clear the in-flight mark), a sign-out or a business switch
// stops the run of the old session, and nothing is read before the preferences are loaded.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/foundation_providers.h"
#include "platform/async/resume_later.h"
#include "platform/storage/preferences_store.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_device_store.h"
#include "price_radar/radar_monitor_controller.h"
#include "support/fake_page_transport.h"
#include "support/session_fixture.h"

#include <condition_variable>
#include <mutex>

namespace orvane::radar_monitor_controller_test {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::pricedPage;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// Signs in with two active tenants and tenant 1 chosen, so a test can switch business by changing
// activeTenantId to 2, or sign out by replacing the whole state.
class TestSession : public AuthController
{
public:
    AuthState build(Ref&) override
    {
        return AuthAuthenticated{
            {Tenant{1, QStringLiteral("نانوایی سحر"), TenantStatus::active, TenantRole::owner},
             Tenant{2, QStringLiteral("کافه ترنج"), TenantStatus::active, TenantRole::owner}},
            1};
    }
};

// Stays in the loading state until a test calls setPreferences, so a test that expects readings
// has to grant the permission itself.
class TestPreferences : public UserPreferencesController
{
public:
    UserPreferencesState build(Ref&) override { return UserPreferencesLoading{}; }
};

// With `pricing` false the result is still the loaded state, only without the pricing permission,
// which lets a test tell "not loaded" from "not allowed".
UserPreferencesState granted(bool pricing = true)
{
    UserPreferences preferences;
    if (pricing)
        preferences.permissions = {permissions::kPricingManage};
    return UserPreferencesLoaded{preferences};
}

std::string claimWith(int items)
{
    std::string list;
    for (int i = 1; i <= items; ++i)
        list += (i > 1 ? "," : "") + std::string(R"({"watch_id":"w)") + std::to_string(i) +
                R"(","claim_token":"t","url":"https://shop.ir/)" + std::to_string(i) +
                R"(","site":"shop"})";
    return R"({"data":{"items":[)" + list +
           R"(],"sites":{"shop":{"limits":{"request_spacing_seconds":0}}}}})";
}

// The slug and the domain have to match the "site" and the addresses that claimWith writes, or the
// items would belong to no known site.
const std::string kCatalog =
    R"({"data":{"sites":[{"slug":"shop","name":"Shop","domains":["shop.ir"]}]}})";

class RadarMonitorControllerTest : public testing::SessionFixture
{
protected:
    RadarMonitorControllerTest()
    {
        transport->fallback = [](const QUrl&) { return pricedPage(100); };
        // Works in two steps: this lambda fixes the answer when the request arrives, and the
        // function it returns may block before handing that answer over. A claim already held
        // therefore keeps its old answer when setClaim is called later.
        server.setClaimingHandler(
            [this](const TestRequest& request) -> std::function<TestResponse()> {
                std::lock_guard lock(m_mutex);
                // Decided on arrival and for claims only; catalog and readings requests are never
                // held back.
                const bool held = request.path == "/api/price-radar/claim" && m_holdClaims;
                TestResponse answer = answerFor(request.path);
                return [this, held, answer] {
                    std::unique_lock lock(m_mutex);
                    // A request that is not held passes at once. A held one waits for
                    // releaseClaims or for the destructor, whose m_stopping flag frees it when a
                    // test ends without releasing.
                    m_released.wait(lock, [&] { return !held || m_releasedClaims || m_stopping; });
                    return answer;
                };
            });
        container = makeContainer(server.baseUrl(), overrides());
        // Reads the notifier once up front, before the test body changes the session or the
        // preferences.
        monitor();
    }

    std::vector<Override> overrides()
    {
        // The container shares the fixture's own transport object and reads m_mobile afresh on
        // each check, so a test can change either after the container is made.
        return {authControllerProvider.overrideWith([] { return std::make_shared<TestSession>(); }),
                userPreferencesControllerProvider.overrideWith(
                    [] { return std::make_shared<TestPreferences>(); }),
                sharedPreferencesProvider.overrideWithValue(
                    std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
                priceRadarPageTransportProvider.overrideWithValue(
                    std::shared_ptr<PageTransport>(transport)),
                radarMobileDataCheckProvider.overrideWithValue(
                    std::function<QCoro::Task<bool>()>([this] { return readyTask(m_mobile); }))};
    }

    // The order matters: held claims are freed first, then the server is stopped, while the mutex
    // and the condition variable that its handlers use still exist. The server is inherited, so it
    // outlives this class's members.
    ~RadarMonitorControllerTest() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_released.notify_all();
        server.stop();
    }

    RadarMonitorController& monitor()
    {
        return container->read(radarMonitorControllerProvider.notifier());
    }
    RadarMonitorState state() { return container->read(radarMonitorControllerProvider); }
    // Pending events are processed before returning, so the reactions queued by the change get a
    // turn before the test goes on.
    void setPreferences(UserPreferencesState next)
    {
        container->read(userPreferencesControllerProvider.notifier()).setState(std::move(next));
        processEvents();
    }
    void setSession(AuthState next)
    {
        container->read(authControllerProvider.notifier()).setState(std::move(next));
        processEvents();
    }

    void setClaim(std::string answer)
    {
        std::lock_guard lock(m_mutex);
        m_claim = std::move(answer);
    }
    // Clears the release mark as well, since a release left over from earlier would let the next
    // claim straight through.
    void holdClaims()
    {
        std::lock_guard lock(m_mutex);
        m_holdClaims = true;
        m_releasedClaims = false;
    }
    // Leaves m_holdClaims set, but the release mark lets later claims pass too, until holdClaims
    // is called again. The flag changes under the lock so that a waiting handler cannot miss the
    // wake-up.
    void releaseClaims()
    {
        {
            std::lock_guard lock(m_mutex);
            m_releasedClaims = true;
        }
        m_released.notify_all();
    }

    // A held claim is counted too: tests wait for the count to reach 1 while its answer is still
    // being withheld.
    int requestsTo(const std::string& path) const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == path;
        return count;
    }

    // Lets pending work settle without a run being able to start or finish unseen.
    void settle()
    {
        // The condition never holds, so this runs for the full limit and the result is ignored.
        // The fake clock is not moved, so no timer falls due here.
        driveUntil([] { return false; }, 150);
    }

    // Until `done` holds, moving the fake clock over the spacing waits between looks.
    bool settleMovingTime(const std::function<bool()>& done)
    {
        // `done` is checked before the clock moves, so fake time stops at the step where it first
        // holds. Each further look adds half a second.
        return driveUntil([&] {
            if (done())
                return true;
            clock.advance(500ms);
            return false;
        });
    }

    // One tick run to its end.
    std::optional<RadarRunSummary> tickNow()
    {
        // The outer optional tells whether the tick has ended, the inner one is its answer, empty
        // when no run took place. It is shared so that the coroutine can still write to it after
        // this method has given up waiting.
        auto result = std::make_shared<std::optional<std::optional<RadarRunSummary>>>();
        record(monitor().tick(), result);
        EXPECT_TRUE(settleMovingTime([&] { return result->has_value(); }));
        // A tick that never ended gives the same empty answer as one that made no run; the
        // expectation above is what tells them apart.
        return result->value_or(std::nullopt);
    }

    std::shared_ptr<testing::FakePageTransport> transport =
        std::make_shared<testing::FakePageTransport>();
    bool m_mobile = false;

private:
    // Takes both arguments by value so that the coroutine frame owns them past the first
    // suspension. If the task throws, `into` stays unset and tickNow's expectation fails.
    static QCoro::Task<> record(QCoro::Task<std::optional<RadarRunSummary>> task,
                                std::shared_ptr<std::optional<std::optional<RadarRunSummary>>> into)
    {
        *into = co_await std::move(task);
    }

    // The caller must already hold m_mutex. Locking it here would deadlock, because std::mutex is
    // not recursive.
    TestResponse answerFor(const std::string& path)
    {
        if (path == "/api/price-radar/claim")
            return TestResponse(m_claimStatus, m_claim);
        if (path == "/api/price-radar/catalog")
            return TestResponse(200, kCatalog);
        return TestResponse(200, "{}");
    }

    std::mutex m_mutex;
    std::condition_variable m_released;
    std::string m_claim = claimWith(1);
    int m_claimStatus = 200;
    bool m_holdClaims = false, m_releasedClaims = false, m_stopping = false;

protected:
    // Status and body are set by separate calls, so a test sets both before it lets the next claim
    // begin.
    void setClaimStatus(int status)
    {
        std::lock_guard lock(m_mutex);
        m_claimStatus = status;
    }
};

TEST_F(RadarMonitorControllerTest, ReadsNothingBeforeThePreferencesAreLoaded)
{
    // Starting is accepted while the preferences are loading: `started` turns true, yet no claim
    // goes out.
    monitor().start();
    settle();
    EXPECT_TRUE(state().started);
    EXPECT_EQ(requestsTo("/api/price-radar/claim"), 0);

    // Loaded without the permission: still nothing.
    setPreferences(granted(false));
    settle();
    EXPECT_EQ(requestsTo("/api/price-radar/claim"), 0);

    // Passes through loading again so that the permission arrives with a fresh load, not as a
    // change between two loaded states.
    setPreferences(UserPreferencesLoading{});
    setPreferences(granted());
    ASSERT_TRUE(driveUntil([&] { return state().lastSummary.has_value(); }));
    EXPECT_EQ(requestsTo("/api/price-radar/claim"), 1);
    EXPECT_EQ(requestsTo("/api/price-radar/readings"), 1);
    EXPECT_EQ(state().readsToday, 1);
    // The fake clock has not moved in this test so far, so the run's time equals the present one
    // exactly.
    EXPECT_EQ(state().lastRunAt, clock.now());
    EXPECT_FALSE(state().running);
    ASSERT_EQ(state().recent.size(), 1u);
    EXPECT_EQ(state().recent[0].kind, RadarActivityKind::ok);

    // The timer ticks every 120 seconds.
    clock.advance(120s);
    ASSERT_TRUE(driveUntil([&] { return requestsTo("/api/price-radar/claim") == 2; }));
}

TEST_F(RadarMonitorControllerTest, AStopDoesNotLetASecondRunOverlapTheFirst)
{
    setPreferences(granted());
    holdClaims();
    monitor().start();
    // From here the run is in flight: its claim has reached the server and waits there for an
    // answer.
    ASSERT_TRUE(driveUntil([&] { return requestsTo("/api/price-radar/claim") == 1; }));
    EXPECT_TRUE(state().running);

    monitor().stop();
    // The state reports no run although the claim is still unanswered, so `running` alone cannot
    // tell whether a new run may start.
    EXPECT_FALSE(state().running);
    EXPECT_FALSE(state().started);
    monitor().start();
    settle();
    EXPECT_TRUE(state().started);
    // The tick ends at once with no summary, because the first run is still in flight behind the
    // stop and the restart.
    EXPECT_FALSE(tickNow().has_value());
    EXPECT_EQ(requestsTo("/api/price-radar/claim"), 1);

    // The first run still finishes and records what it read.
    releaseClaims();
    ASSERT_TRUE(driveUntil([&] { return state().lastSummary.has_value(); }));
    EXPECT_EQ(requestsTo("/api/price-radar/claim"), 1);
    // Once it has ended a tick runs again.
    EXPECT_TRUE(tickNow().has_value());
    EXPECT_EQ(requestsTo("/api/price-radar/claim"), 2);
}

TEST_F(RadarMonitorControllerTest, ABusinessSwitchOrASignOutStopsTheRunOfTheOldOne)
{
    setPreferences(granted());
    holdClaims();
    monitor().start();
    ASSERT_TRUE(driveUntil([&] { return requestsTo("/api/price-radar/claim") == 1; }));

    // Copies the present state and changes only the active tenant, so the switch is the sole
    // difference the monitor sees.
    AuthState other = container->read(authControllerProvider);
    std::get<AuthAuthenticated>(other).activeTenantId = 2;
    setSession(other);
    // Released only after the switch, so the answer to the old business's claim arrives when the
    // new one is already active.
    releaseClaims();
    settle();
    // The old business's claim is neither read nor reported under the new one.
    EXPECT_EQ(requestsTo("/api/price-radar/catalog"), 0);
    EXPECT_EQ(requestsTo("/api/price-radar/readings"), 0);
    EXPECT_FALSE(state().lastSummary);
    // A switch ends the run but leaves the monitor started, unlike the sign-out below.
    EXPECT_TRUE(state().started);

    // The new business is read on a later tick: the first may still find the old run winding
    // down on a slow machine, and runs never overlap.
    ASSERT_TRUE(driveUntil([&] {
        // Looks for a summary before moving the clock, so no further timer period is added once
        // the new business has been read.
        if (state().lastSummary)
            return true;
        clock.advance(120s);
        return false;
    }));
    EXPECT_EQ(server.requests().back().header("X-Tenant-Id"), "2");

    setSession(AuthUnauthenticated{});
    EXPECT_FALSE(state().started);
    // Taken after the sign-out, since the loop above may have let more than one claim through. The
    // 240 seconds that follow cover two timer periods.
    const int claims = requestsTo("/api/price-radar/claim");
    clock.advance(240s);
    settle();
    EXPECT_EQ(requestsTo("/api/price-radar/claim"), claims);
}

TEST_F(RadarMonitorControllerTest, WhyARunDidNotHappen)
{
    setPreferences(granted());
    // Set before the start so that the first tick already finds mobile data and stops short of
    // claiming.
    m_mobile = true;
    monitor().start();
    ASSERT_TRUE(driveUntil([&] { return state().waitingForWifi; }));
    EXPECT_EQ(requestsTo("/api/price-radar/claim"), 0);
    // Turning the switch off does not clear the mark before a run starts.
    monitor().setWifiOnly(false);
    EXPECT_TRUE(state().waitingForWifi);
    m_mobile = false;

    setClaim(R"({"error":"consent_required","message":"x"})");
    setClaimStatus(403);
    EXPECT_FALSE(tickNow().has_value());
    EXPECT_FALSE(state().waitingForWifi);
    // A refusal for missing consent gets its own mark and leaves `error` empty. The next tick
    // sends no claim while that mark stands, so the count stays at 1.
    EXPECT_TRUE(state().consentRequired);
    EXPECT_FALSE(state().error);
    EXPECT_FALSE(tickNow().has_value());
    EXPECT_EQ(requestsTo("/api/price-radar/claim"), 1);

    setClaim(R"({"message":"سرور در دسترس نیست"})");
    setClaimStatus(500);
    // The failing answer is prepared first because accepting consent starts a run by itself: no
    // tick is called and the clock does not move before the error appears.
    monitor().consentAccepted();
    ASSERT_TRUE(driveUntil([&] { return state().error.has_value(); }));
    EXPECT_FALSE(state().consentRequired);
    EXPECT_EQ(state().error, QStringLiteral("سرور در دسترس نیست"));

    setClaim(claimWith(1));
    setClaimStatus(200);
    transport->fallback = [](const QUrl&) -> PageAnswer { throw std::runtime_error("boom"); };
    EXPECT_FALSE(tickNow().has_value());
    // An exception from the transport carries no server message, so the fixed text is shown,
    // unlike the 500 above, whose own message is.
    EXPECT_EQ(state().error, RadarMonitorController::kRunFailedText);

    monitor().setEnabled(false);
    EXPECT_FALSE(state().error);
    EXPECT_FALSE(tickNow().has_value());
}

// A store whose switches are read only once it is let answer, as a slow disk would.
class HeldDeviceStore final : public RadarDeviceStore
{
public:
    // One latch holds both switches, so opening it once answers both reads. It must be opened, or
    // they never finish.
    Latch answer;
    QCoro::Task<QString> deviceId() override { co_return QStringLiteral("device"); }
    QCoro::Task<bool> enabled() override
    {
        co_await answer.wait();
        co_return true;
    }
    QCoro::Task<> setEnabled(bool) override { co_return; }
    QCoro::Task<bool> wifiOnly() override
    {
        co_await answer.wait();
        co_return true;
    }
    QCoro::Task<> setWifiOnly(bool) override { co_return; }
    QCoro::Task<qint64> readsToday() override { co_return 0; }
    QCoro::Task<> addReads(qint64) override { co_return; }
    QCoro::Task<std::map<QString, QDateTime>> pausedUntil() override { co_return {}; }
    QCoro::Task<> setPausedUntil(QString, QDateTime) override { co_return; }
};

// The user turning a switch while the stored ones are still being read keeps what they chose.
TEST_F(RadarMonitorControllerTest, ASwitchTurnedWhileTheStoredOnesAreReadStaysTurned)
{
    const auto store = std::make_shared<HeldDeviceStore>();
    std::vector<Override> withStore = overrides();
    withStore.push_back(
        radarDeviceStoreProvider.overrideWithValue(std::shared_ptr<RadarDeviceStore>(store)));
    // Replaces the container made by the fixture, so monitor() and state() refer to the new one
    // from here on.
    container = makeContainer(server.baseUrl(), std::move(withStore));
    monitor().start();
    processEvents();
    // Turned between the start of the read and its answer. The store will answer true, so a final
    // false can only be the user's choice.
    monitor().setEnabled(false);
    store->answer.open();
    settle();
    EXPECT_FALSE(state().enabled) << "the stored value undid the user's turn";
    EXPECT_TRUE(state().wifiOnly) << "a switch the user left alone takes the stored value";
}

TEST_F(RadarMonitorControllerTest, KeepsTheTenNewestSteps)
{
    setPreferences(granted());
    // One item more than the list keeps: the newest, 11, comes first and item 1 drops off the end,
    // leaving 2 as the last.
    setClaim(claimWith(11));
    monitor().start();
    ASSERT_TRUE(settleMovingTime([&] { return state().lastSummary.has_value(); }));
    ASSERT_EQ(state().recent.size(), RadarMonitorController::kMaxRecent);
    EXPECT_EQ(state().recent.front().url, "https://shop.ir/11");
    EXPECT_EQ(state().recent.back().url, "https://shop.ir/2");
    EXPECT_FALSE(state().current);
}

} // namespace
} // namespace orvane::radar_monitor_controller_test
