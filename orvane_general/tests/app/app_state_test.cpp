// The root's refreshes: start-up tasks, timers, resume after a pause, going up the routes, push
// following the session and foreground push messages.

#include "app/app_state.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/foundation_providers.h"
#include "freshness/freshness_providers.h"
#include "freshness/list_freshness.h"
#include "notifications/notifications_providers.h"
#include "notifications/push_messaging_client.h"
#include "platform/router/router.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_storage.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "router/router_provider.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::TestHttpServer;
using testing::TestRequest;
using testing::TestResponse;

// An open invoice list that counts its reloads.
class CountingList : public Notifier<int>
{
public:
    // The state is the count itself, from 0, so reading the provider gives the number of reloads.
    int build(Ref&) override { return 0; }
    QCoro::Task<> refresh()
    {
        setState(state() + 1);
        co_return;
    }
};
inline const NotifierProvider<CountingList> openListProvider;

// The session, set by the test.
class ScriptedSession : public AuthController
{
public:
    AuthState build(Ref&) override { return AuthUnauthenticated{}; }
    void set(AuthState state) { setState(std::move(state)); }
};

// Push messaging that works, so starts and stops can be seen.
class RecordingMessaging : public PushMessagingClient
{
public:
    int initialized = 0;
    int tokensDeleted = 0;
    QCoro::Task<> initialize() override
    {
        ++initialized;
        co_return;
    }
    QCoro::Task<std::optional<QString>> getToken() override
    {
        co_return QStringLiteral("device-1");
    }
    QCoro::Task<> deleteToken() override
    {
        ++tokensDeleted;
        co_return;
    }
    // Empty subscriptions: no message or new token comes through this client, so the push tests
    // hand their messages to AppState directly.
    PushSubscription onTokenRefresh(Listener<QString>) override { return {}; }
    PushSubscription onMessage(Listener<PushMessage>) override { return {}; }
    PushSubscription onMessageOpenedApp(Listener<PushMessage>) override { return {}; }
    QCoro::Task<std::optional<PushMessage>> getInitialMessage() override { co_return std::nullopt; }
    QCoro::Task<bool> requestPermission() override { co_return true; }
    QCoro::Task<PushPermissionStatus> permissionStatus() override
    {
        co_return PushPermissionStatus::granted;
    }
};

// The 1 after the list matches the id of its one tenant; kWithoutBusiness below is also signed in,
// with an empty list and no id.
const AuthAuthenticated kWithBusiness{
    {Tenant{1, QStringLiteral("فروشگاه"), TenantStatus::active, TenantRole::owner}}, 1};
const AuthAuthenticated kWithoutBusiness{{}, std::nullopt};

class AppStateTest : public ::testing::Test
{
protected:
    // The order matters: the server's handler and address are ready before the container is built,
    // the list is open before AppState exists, and AppState comes last because the start-up
    // requests begin with it.
    AppStateTest()
    {
        server.setHandler([](const TestRequest&) { return TestResponse(200, "{}"); });
        const QString base = server.baseUrl();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            hubBaseUrlProvider.overrideWithValue(base),
            generalApiBaseUrlProvider.overrideWithValue(base),
            oauthClientIdProvider.overrideWithValue(QStringLiteral("client")),
            appSlugProvider.overrideWithValue(QStringLiteral("general")),
            clockProvider.overrideWithValue(&clock),
            secureStorageProvider.overrideWithValue(
                std::shared_ptr<SecureStorage>(std::make_shared<MemorySecureStorage>())),
            sharedPreferencesProvider.overrideWithValue(
                std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
            authControllerProvider.overrideWith([] {
                return std::unique_ptr<AuthController>(std::make_unique<ScriptedSession>());
            }),
            pushMessagingClientProvider.overrideWithValue(
                std::shared_ptr<PushMessagingClient>(messaging)),
            listFreshnessProvider.overrideWith([](Ref& ref) {
                // One list on the fake clock: the gaps between refreshes pass when a test advances
                // the clock, and a change in CountingList's state shows what ListFreshness asked
                // for.
                return std::make_shared<ListFreshness>(
                    ref, *ref.watch(clockProvider),
                    std::vector<RefreshableList>{refreshableList(openListProvider)});
            }),
        });
        listOpen = container->listen(openListProvider, [](const auto&, const auto&) {});
        state = std::make_unique<AppState>(*container);
        settle();
    }

    ~AppStateTest() override
    {
        // AppState was built on a reference to the container, so it goes first; the list's
        // subscription goes next, and the container last.
        state.reset();
        listOpen = {};
        container.reset();
    }

    // Lets queued events run without waiting for a condition. Useful before asserting that
    // something did not happen, where driveUntil would have nothing to wait for.
    void settle() { testing::processEvents(5); }
    ScriptedSession& session()
    {
        return static_cast<ScriptedSession&>(container->read(authControllerProvider.notifier()));
    }
    int listRefreshes() { return container->read(openListProvider); }
    int requestsTo(const std::string& path)
    {
        // Counts from the server's first request, not from the last check, so the expected numbers
        // in a test keep adding up. The comparison gives 0 or 1, which is added.
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == path;
        return count;
    }
    int versionChecks() { return requestsTo("/api/apps/general/version-check"); }
    int announcementLoads() { return requestsTo("/api/apps/general/announcements"); }

    TestHttpServer server;
    FakeClock& clock = testing::keptFakeClock();
    std::shared_ptr<RecordingMessaging> messaging = std::make_shared<RecordingMessaging>();
    std::unique_ptr<ProviderContainer> container;
    Subscription listOpen;
    std::unique_ptr<AppState> state;
};

TEST_F(AppStateTest, StartUpRunsTheQueuedTasksAndTheTimers)
{
    // Restore (nothing stored), version check and announcements, whatever the session.
    ASSERT_TRUE(driveUntil([&] { return versionChecks() == 1 && announcementLoads() == 1; }));

    // Every 300 seconds: the version check always, the announcements only when signed in.
    clock.advance(300s);
    ASSERT_TRUE(driveUntil([&] { return versionChecks() == 2; }));
    settle();
    EXPECT_EQ(announcementLoads(), 1);

    session().set(kWithBusiness);
    clock.advance(300s);
    ASSERT_TRUE(driveUntil([&] { return versionChecks() == 3 && announcementLoads() == 2; }));
}

TEST_F(AppStateTest, AFollowedWindowHoldsTheFirstChecksUntilItsFirstFrame)
{
    // The AppState made by the fixture follows no window, so its first checks go out at once. One
    // of each makes 2, the base the sum below is compared with.
    ASSERT_TRUE(driveUntil([&] { return versionChecks() == 1 && announcementLoads() == 1; }));
    state.reset();
    QWidget window;
    window.resize(200, 100);
    window.winId();
    state = std::make_unique<AppState>(*container);
    state->followWindow(&window);
    // True when half a second brings no third request. The fake clock stands still meanwhile, so
    // the limit on the wait cannot pass.
    const auto nothingSent = [&] {
        return !driveUntil([&] { return versionChecks() + announcementLoads() > 2; }, 500);
    };
    // Never shown, never drawn: nothing goes out.
    EXPECT_TRUE(nothingSent());
    // Drawn while the stored session is restored: that frame is the wait's, not the landing page's.
    session().set(AuthRestoring{});
    window.show();
    EXPECT_TRUE(nothingSent());
    // The landing page's frame.
    session().set(AuthUnauthenticated{});
    // The window is already on screen, so a new frame has to be asked for; the one drawn during
    // the restore did not count.
    window.update();
    ASSERT_TRUE(driveUntil([&] { return versionChecks() == 2 && announcementLoads() == 2; }));

    // A window that draws nothing (a start minimised) holds them only so long.
    state.reset();
    QWidget hidden;
    hidden.winId();
    state = std::make_unique<AppState>(*container);
    state->followWindow(&hidden);
    EXPECT_FALSE(driveUntil([&] { return versionChecks() + announcementLoads() > 4; }, 500));
    clock.advance(AppState::kFirstChecksLatest);
    EXPECT_TRUE(driveUntil([&] { return versionChecks() == 3 && announcementLoads() == 3; }));
}

TEST_F(AppStateTest, ResumeRefreshesListsOrEverythingByTheTimeAway)
{
    session().set(kWithBusiness);
    settle();
    // Used to make a full refresh by hand: whether it gets through shows which kind of refresh the
    // resume ran, since the list counts one for either.
    const auto freshness = container->read(listFreshnessProvider);

    // 29 seconds away: the lists only, so a full refresh right after still runs.
    state->applicationPaused();
    clock.advance(29s);
    state->applicationResumed();
    EXPECT_EQ(listRefreshes(), 1);
    freshness->refreshEverything();
    EXPECT_EQ(listRefreshes(), 2);

    // 30 seconds away: everything, so a full refresh right after is inside the gap.
    clock.advance(10s);
    state->applicationPaused();
    // Exactly 30 seconds, against 29 above, fixes the border: 30 already counts as long. By the
    // resume, 40 seconds have passed since the full refresh made by hand, so that one no longer
    // blocks this.
    clock.advance(30s);
    state->applicationResumed();
    EXPECT_EQ(listRefreshes(), 3);
    freshness->refreshEverything();
    EXPECT_EQ(listRefreshes(), 3);
}

TEST_F(AppStateTest, ResumeWithoutAPauseOrSignedOutRefreshesNoList)
{
    ASSERT_TRUE(driveUntil([&] { return versionChecks() == 1 && announcementLoads() == 1; }));

    // Signed out: only the version check.
    state->applicationPaused();
    // Long enough for a full refresh if there were a session, yet short of the 300-second timer,
    // so the second version check comes from the resume.
    clock.advance(60s);
    state->applicationResumed();
    ASSERT_TRUE(driveUntil([&] { return versionChecks() == 2; }));
    settle();
    EXPECT_EQ(announcementLoads(), 1);
    EXPECT_EQ(listRefreshes(), 0);

    // Signed in, but no pause recorded: version check and announcements, no lists.
    session().set(kWithBusiness);
    // The earlier pause was used up by the resume above, so there is no time away to judge by.
    state->applicationResumed();
    ASSERT_TRUE(driveUntil([&] { return versionChecks() == 3 && announcementLoads() == 2; }));
    EXPECT_EQ(listRefreshes(), 0);
}

TEST_F(AppStateTest, OnlyTheWindowGoingAwayIsAPause)
{
    session().set(kWithBusiness);
    settle();
    QWidget window;
    window.show();
    state->followWindow(&window);
    const struct
    {
        const char* name;
        std::function<void()> leave;
        std::function<void()> back;
        // A running total, as the rows share one AppState and one list: 0, 1, 2, 3, 4. Moving or
        // adding a row changes the numbers after it.
        int refreshes; // of the open list, after coming back
    } cases[] = {
        {"focus lost to another program",
         [&] { state->onApplicationStateChanged(Qt::ApplicationInactive); },
         [&] { state->onApplicationStateChanged(Qt::ApplicationActive); }, 0},
        {"minimised", [&] { window.showMinimized(); }, [&] { window.showNormal(); }, 1},
        {"hidden", [&] { window.hide(); }, [&] { window.show(); }, 2},
        {"application hidden", [&] { state->onApplicationStateChanged(Qt::ApplicationHidden); },
         [&] { state->onApplicationStateChanged(Qt::ApplicationActive); }, 3},
        {"minimised, then focus moves about",
         [&] {
             // Focus lost and regained while the window is minimised must not add a refresh of its
             // own: the whole row moves the total from 3 to 4.
             window.showMinimized();
             state->onApplicationStateChanged(Qt::ApplicationInactive);
             state->onApplicationStateChanged(Qt::ApplicationActive);
         },
         [&] { window.showNormal(); }, 4},
    };
    for (const auto& c : cases) {
        clock.advance(5s); // past the lists' gap
        c.leave();
        // Window changes may arrive as queued events, so they are let through before the clock
        // moves; otherwise the pause could be stamped late.
        settle();
        clock.advance(5s);
        c.back();
        settle();
        EXPECT_EQ(listRefreshes(), c.refreshes) << c.name;
    }
}

TEST_F(AppStateTest, OnlyGoingUpTheRoutesRefreshesTheLists)
{
    session().set(kWithBusiness);
    // The router moves on by itself once the preferences have answered; let it settle first, so
    // only the locations below reach the listener.
    ASSERT_TRUE(driveUntil([&] {
        return !std::holds_alternative<UserPreferencesLoading>(
            container->read(userPreferencesControllerProvider));
    }));
    settle();
    struct Step
    {
        const char* location;
        int refreshesAfter;
    };
    // The numbers are running totals. From /invoices/12 to /invoices the path drops from two
    // segments to one and adds 1; the query in /invoices?tab=returns is no segment, so that step
    // goes up too, and dropping the query afterwards is no move.
    const Step steps[] = {
        {"/invoices/12", 0},          // down from where the router stands
        {"/invoices", 1},             // up
        {"/invoices/12", 1},          // down
        {"/invoices?tab=returns", 2}, // up again
        {"/invoices", 2},             // the same path
        {"/parties", 2},              // sideways
        {"/home", 2},                 // same depth
    };
    for (const auto& step : steps) {
        clock.advance(3s); // past the lists' gap
        state->onRouteChanged(QString::fromLatin1(step.location));
        EXPECT_EQ(listRefreshes(), step.refreshesAfter) << step.location;
    }
    session().set(AuthUnauthenticated{});
    clock.advance(3s);
    // Three segments to one would count as going up with a session; the clock has passed the gap
    // too, so the missing session is what keeps the total at 2.
    state->onRouteChanged(QStringLiteral("/a/b/c"));
    state->onRouteChanged(QStringLiteral("/a"));
    EXPECT_EQ(listRefreshes(), 2) << "signed out: no refresh";
}

TEST_F(AppStateTest, PushFollowsTheSession)
{
    session().set(kWithoutBusiness);
    settle();
    EXPECT_EQ(messaging->initialized, 0) << "no business: push is neither started";

    session().set(kWithBusiness);
    ASSERT_TRUE(driveUntil([&] { return messaging->initialized == 1; }));

    session().set(kWithoutBusiness);
    settle();
    // Losing the business while still signed in keeps the token. The 0 also covers the start of
    // the test: being signed out from the outset deleted nothing.
    EXPECT_EQ(messaging->tokensDeleted, 0) << "... nor stopped";

    session().set(AuthUnauthenticated{});
    ASSERT_TRUE(driveUntil([&] { return messaging->tokensDeleted == 1; }));
}

TEST_F(AppStateTest, AForegroundAnnouncementRefreshesEvenWithoutABanner)
{
    ASSERT_TRUE(driveUntil([&] { return announcementLoads() == 1; }));
    std::vector<PushMessage> banners;
    state->setBannerPresenter([&](const PushMessage& message) { banners.push_back(message); });

    // No title is set, and there is no session either: the type alone brings the reload, unlike
    // the timer, which loads announcements only with a session.
    PushMessage bare;
    (*bare.data)["type"] = "announcement";
    state->showForegroundPush(bare);
    ASSERT_TRUE(driveUntil([&] { return announcementLoads() == 2; }));
    ASSERT_EQ(banners.size(), 1u) << "the presenter decides; a bare message shows nothing";

    // With no type in its data, this message reaches the presenter but loads nothing; settle gives
    // a stray request time to show.
    PushMessage cheque;
    cheque.title = QStringLiteral("چک");
    (*cheque.data)["cheque_id"] = 7;
    state->showForegroundPush(cheque);
    settle();
    EXPECT_EQ(announcementLoads(), 2);
    EXPECT_EQ(banners.size(), 2u);
}

} // namespace
} // namespace orvane
