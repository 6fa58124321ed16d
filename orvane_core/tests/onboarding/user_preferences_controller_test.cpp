/*
 * Exercises the controller that loads, refreshes and updates a user's preferences for the active
 * business, together with the permission entries and the view switch built on it. A test sets a
 * session through signInTo() or setSession(); the controller reacts by itself, the test server
 * answers its request, and the listener made in SetUp() records the states it announces. The
 * reactions are asynchronous, so tests wait with driveUntil() or settle(), and run processEvents()
 * before checking that nothing happened. To examine one step, they swap the server's handler or
 * clear the recorded states just before it.
 */
#include "auth/auth_providers.h"
#include "onboarding/switch_app_view.h"
#include "onboarding_test_support.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_state.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "tenant/models/tenant.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::dataAnswer;
using testing::driveUntil;
using testing::processEvents;
using testing::settle;
using testing::TestRequest;
using testing::TestResponse;

// Entries that ask the permission questions as screens do.
inline const Provider<bool> canManageCatalogProvider{
    [](Ref& ref) { return watchCan(ref, permissions::kCatalogManage); }};
inline const Provider<bool> accountingViewProvider{
    [](Ref& ref) { return watchAccountingView(ref); }};
// Empty while nothing is loaded, which tells the permissive answers given during loading apart
// from real preferences.
inline const Provider<std::optional<UserPreferences>> preferencesProvider{
    [](Ref& ref) { return watchPreferences(ref); }};

// Status and role are fixed, so businesses differ by id and name alone: businessOf(3) is named
// "business 3".
Tenant businessOf(qint64 id)
{
    return Tenant{id, QStringLiteral("business %1").arg(id), TenantStatus::active,
                  TenantRole::owner};
}

// Answers every preferences read with a role naming the business asked for, so a test can tell
// whose answer the controller shows.
TestResponse answerFor(const TestRequest& request)
{
    // The header is pasted into the role: a request with X-Tenant-Id 2 gets
    // {"data":{"role":"role-2",...}}, which loadedRole() later reports as "role-2".
    return dataAnswer(R"({"role":"role-)" + request.header("X-Tenant-Id") +
                      R"(","permissions":["reports.view"],"app_view":"business"})");
}

class UserPreferencesControllerTest : public testing::GeneralClientFixture
{
protected:
    // Also called by hand in tests that replace the container, since the listener has to be
    // attached to the container in use.
    void SetUp() override
    {
        // Installed before listening starts, so a read set off from then on finds an answer.
        server.setHandler(answerFor);
        m_subscription = container->listen(
            userPreferencesControllerProvider,
            [this](const auto&, const UserPreferencesState& next) { states.push_back(next); },
            FireImmediately::yes);
    }

    // The session as the session controller would announce it; the general client reads the
    // active business through the fixture.
    void setSession(AuthState state)
    {
        // Comes before the state change for two reasons: the new state may start a read whose
        // X-Tenant-Id is taken from this value, and the next line moves the state away.
        activeTenant = activeTenantIdOf(state);
        container->read(authControllerProvider.notifier()).setState(std::move(state));
    }
    // An empty id means signed in with businesses to choose from but none active.
    void signInTo(std::optional<qint64> id,
                  std::vector<Tenant> tenants = {businessOf(1), businessOf(2)})
    {
        setSession(AuthAuthenticated{std::move(tenants), id});
    }

    UserPreferencesController& controller()
    {
        return container->read(userPreferencesControllerProvider.notifier());
    }
    UserPreferencesState state() { return container->read(userPreferencesControllerProvider); }
    // Empty while loading or after a failure, so comparing it with a role is false until
    // preferences are there.
    std::optional<QString> loadedRole()
    {
        const auto preferences = preferencesIn(state());
        return preferences ? std::optional<QString>(preferences->role) : std::nullopt;
    }
    // Returns void because a fatal gtest assertion requires it; a failure ends this helper, and
    // the calling test goes on to its next line.
    void awaitLoadedRole(const QString& role)
    {
        ASSERT_TRUE(driveUntil([&] { return loadedRole() == role; }))
            << "never loaded " << role.toStdString();
    }
    // Counts by method as well as path, because updates go to the same path with PATCH. Loading
    // business 1 and then business 2 gives 2.
    int preferencesReads() const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.method == "GET" && request.path == "/api/me/preferences";
        return count;
    }

    // Announced states in order, beginning with the one delivered at once on listening. Clear it
    // before a step to see that step's states alone.
    std::vector<UserPreferencesState> states;

private:
    // A member so that the listening outlasts SetUp() and covers the test body; a second SetUp()
    // replaces it.
    Subscription m_subscription;
};

TEST_F(UserPreferencesControllerTest, WithoutAnActiveBusinessItStaysLoadingAndSendsNothing)
{
    signInTo(std::nullopt);
    // Gives the controller its chance to react. Without it the count of 0 could be read before a
    // wrongly started request was sent.
    processEvents();
    setSession(AuthError{QStringLiteral("x")});
    processEvents();
    EXPECT_EQ(state(), UserPreferencesState(UserPreferencesLoading{}));
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(UserPreferencesControllerTest, FollowsTheActiveBusinessAndOnlyIt)
{
    signInTo(1);
    awaitLoadedRole(QStringLiteral("role-1"));
    EXPECT_EQ(preferencesReads(), 1);
    EXPECT_EQ(server.requests().back().header("X-Tenant-Id"), "1");

    // Another business: one read for it, through loading.
    states.clear();
    // Both businesses are in the default list, so the active id is the one thing that changes
    // here.
    signInTo(2);
    awaitLoadedRole(QStringLiteral("role-2"));
    EXPECT_EQ(preferencesReads(), 2);
    EXPECT_EQ(server.requests().back().header("X-Tenant-Id"), "2");
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), UserPreferencesState(UserPreferencesLoading{}));

    // The same business with another business list: nothing is sent, nothing changes.
    states.clear();
    // The session state differs (businesses 2 and 3 instead of 1 and 2) while the active id stays
    // 2, so a controller that reacted to the whole session would load again and fail here.
    signInTo(2, {businessOf(2), businessOf(3)});
    processEvents();
    EXPECT_EQ(preferencesReads(), 2);
    EXPECT_TRUE(states.empty());

    // Signing out: loading again, nothing sent.
    setSession(AuthUnauthenticated{});
    ASSERT_TRUE(
        driveUntil([&] { return state() == UserPreferencesState(UserPreferencesLoading{}); }));
    // Loading has been reached already; this further turn lets a read started by signing out show
    // up in the count.
    processEvents();
    EXPECT_EQ(preferencesReads(), 2);
}

// Business 1 is answered after 150 ms and business 2 at once, so the answers arrive in the
// opposite order to the requests.
TEST_F(UserPreferencesControllerTest, AnAnswerForTheBusinessLeftBehindIsDropped)
{
    // Atomic because the handler may run on another thread than the test that polls it.
    std::atomic<bool> slowAnswered{false};
    server.setHandler([&](const TestRequest& request) {
        if (request.header("X-Tenant-Id") == "1") {
            std::this_thread::sleep_for(150ms);
            slowAnswered = true;
        }
        return answerFor(request);
    });
    signInTo(1);
    // The first request must have reached the server before the switch; otherwise there might be
    // no late answer to drop.
    awaitRequests(1);
    signInTo(2);
    awaitLoadedRole(QStringLiteral("role-2"));
    // The late answer is released only now, so the watch below starts when it can actually arrive.
    ASSERT_TRUE(driveUntil([&] { return slowAnswered.load(); }));
    // Passes when the 300 ms run out with role-2 still shown. An empty role also differs from
    // role-2, so falling back to loading would fail the test too.
    EXPECT_FALSE(driveUntil([&] { return loadedRole() != QStringLiteral("role-2"); }, 300))
        << "the first business's late answer replaced the second's";
}

// One way for the first load to fail, with the text the failed state must carry.
struct FailedLoadCase
{
    // Becomes part of the test's name, so it keeps to letters, digits and underscores and must be
    // unique in the list.
    const char* name;
    TestResponse answer;
    QString message;
};

class FailedLoadTest : public UserPreferencesControllerTest,
                       public ::testing::WithParamInterface<FailedLoadCase>
{
};

TEST_P(FailedLoadTest, EndsFailedWithTheMessageAndRetriesThroughLoading)
{
    // The answer is copied into the handler, which then depends on nothing in the test's scope.
    server.setHandler([answer = GetParam().answer](const TestRequest&) { return answer; });
    signInTo(1);
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<UserPreferencesFailed>(state()); }));
    EXPECT_EQ(state(), UserPreferencesState(UserPreferencesFailed{GetParam().message}));

    server.setHandler(answerFor);
    states.clear();
    // finished() gives true when the reload ends without throwing, and settle() moves the fake
    // clock on should the client wait for a retry.
    const auto retried = settle(clock, testing::finished(controller().reload()));
    EXPECT_TRUE(retried.value);
    // Exactly two states: loading, then the loaded preferences. A retry that skipped loading would
    // leave one.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0], UserPreferencesState(UserPreferencesLoading{}));
    EXPECT_EQ(loadedRole(), QStringLiteral("role-1"));
}

// The three cases lead to three kinds of text: the server's own field message, the generic text
// for an error whose body is not JSON, and the invalid-answer text for a 200 whose data is a
// string instead of an object.
INSTANTIATE_TEST_SUITE_P(
    Answers, FailedLoadTest,
    ::testing::Values(
        FailedLoadCase{
            "server_message",
            TestResponse(422, R"({"errors":{"tenant":["کسب‌وکار فعال نیست."]}})"),
            QStringLiteral("کسب‌وکار فعال نیست.")},
        FailedLoadCase{"not_json", TestResponse(500, "Server Error", "text/plain"),
                       genericFallbackText()},
        FailedLoadCase{"wrong_shape", TestResponse(200, R"({"data":"none"})"),
                       QStringLiteral("پاسخ نامعتبر از سرور دریافت شد.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserPreferencesControllerTest, AnUnexpectedFailureShowsTheGenericText)
{
    // A general client that cannot be made: the failure is no OnboardingException.
    container = makeContainer(QStringLiteral("ftp://example.com"));
    // The first SetUp() listened on the container that has just been replaced; this attaches the
    // listener to the new one.
    SetUp();
    signInTo(1);
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<UserPreferencesFailed>(state()); }));
    EXPECT_EQ(state(), UserPreferencesState(UserPreferencesFailed{genericFallbackText()}));
}

TEST_F(UserPreferencesControllerTest, PermissionChecksAnswerYesUntilPreferencesAreLoaded)
{
    // Reads both answers together, so each stage below compares one pair: may manage the catalog,
    // sees the accounting view.
    const auto answers = [&] {
        return std::pair{container->read(canManageCatalogProvider),
                         container->read(accountingViewProvider)};
    };
    // Both entries stay listened to until the end of the test, across every state change; the
    // callbacks are empty because answers() reads the values.
    Subscription keepCan = container->listen(canManageCatalogProvider, [](auto&&...) {});
    Subscription keepView = container->listen(accountingViewProvider, [](auto&&...) {});

    EXPECT_EQ(answers(), std::pair(true, true)) << "loading";
    EXPECT_EQ(container->read(preferencesProvider), std::nullopt);

    server.setHandler([](const TestRequest&) { return TestResponse(500, "{}"); });
    signInTo(1);
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<UserPreferencesFailed>(state()); }));
    processEvents();
    EXPECT_EQ(answers(), std::pair(true, true)) << "failed";

    // Loaded without the permission, in the business view.
    server.setHandler([](const TestRequest&) { return dataAnswer("{}"); });
    // An empty data object is a successful load: no permissions and the business view by default,
    // hence two refusals where the failed load before it gave two approvals.
    settle(clock, testing::finished(controller().reload()));
    processEvents();
    EXPECT_EQ(answers(), std::pair(false, false)) << "loaded without permissions";
    EXPECT_EQ(container->read(preferencesProvider), UserPreferences());

    // Replaces preferences that are already loaded. The fallback holds the permissions and the
    // accounting view, so both answers turn to yes again.
    controller().continueWithDefaults();
    processEvents();
    EXPECT_EQ(answers(), std::pair(true, true)) << "defaults";
    EXPECT_EQ(container->read(preferencesProvider), UserPreferences::fallback());
}

TEST_F(UserPreferencesControllerTest, ContinuingWithDefaultsSendsNothing)
{
    server.setHandler([](const TestRequest&) { return TestResponse(500, "{}"); });
    signInTo(1);
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<UserPreferencesFailed>(state()); }));
    // Taken after the failure, because the failed load has already sent something; what matters is
    // that the number does not grow.
    const int sent = server.requestCount();
    controller().continueWithDefaults();
    processEvents();
    EXPECT_EQ(state(), UserPreferencesState(UserPreferencesLoaded{UserPreferences::fallback()}));
    EXPECT_EQ(server.requestCount(), sent);
}

TEST_F(UserPreferencesControllerTest, UpdateMakesTheAnswerTheStateOrLeavesItOnFailure)
{
    signInTo(1);
    awaitLoadedRole(QStringLiteral("role-1"));
    // The whole state is kept for comparison, so a refused update that changed any compared field
    // would be noticed.
    const UserPreferencesState before = state();

    server.setHandler([](const TestRequest&) {
        return TestResponse(422, R"({"errors":{"app_view":["نمای نامعتبر"]}})");
    });
    // The refusal reaches the caller as an OnboardingException carrying the field's message,
    // unlike in refreshQuietly(), which ends normally.
    const auto refused = settle(clock, testing::finished(controller().update(
                                           PreferencesUpdate{AppView::accounting, {}, {}})));
    EXPECT_EQ(refused.onboardingMessage(), QStringLiteral("نمای نامعتبر"));
    EXPECT_EQ(state(), before);

    server.setHandler([](const TestRequest&) {
        return dataAnswer(R"({"role":"owner","app_view":"accounting","welcome_completed":true})");
    });
    // The third value is the welcome flag. The request names nothing else, yet the view becomes
    // accounting as well, because the state is taken from the answer and not from what was sent.
    const auto accepted =
        settle(clock, testing::finished(controller().update(PreferencesUpdate{{}, {}, true})));
    EXPECT_TRUE(accepted.value);
    const auto preferences = preferencesIn(state());
    ASSERT_TRUE(preferences);
    EXPECT_EQ(preferences->appView, AppView::accounting);
    EXPECT_TRUE(preferences->welcomeCompleted);
    EXPECT_EQ(server.requests().back().body, R"({"welcome_completed":true})");
}

TEST_F(UserPreferencesControllerTest, QuietRefreshSkipsLoadingAndSwallowsOnboardingFailures)
{
    signInTo(1);
    awaitLoadedRole(QStringLiteral("role-1"));

    server.setHandler([](const TestRequest&) { return dataAnswer(R"({"role":"fresh"})"); });
    states.clear();
    // A value here means that the refresh ended without throwing.
    EXPECT_TRUE(settle(clock, testing::finished(controller().refreshQuietly())).value);
    // One state, the fresh preferences themselves; a pass through loading would make it two.
    ASSERT_EQ(states.size(), 1u) << "passed through loading";
    EXPECT_EQ(loadedRole(), QStringLiteral("fresh"));

    server.setHandler([](const TestRequest&) { return TestResponse(500, "{}"); });
    states.clear();
    // The same call against a 500 still ends normally and announces nothing, so the preferences
    // loaded before stay in place.
    EXPECT_TRUE(settle(clock, testing::finished(controller().refreshQuietly())).value);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(loadedRole(), QStringLiteral("fresh"));
}

TEST_F(UserPreferencesControllerTest, CompletingTheWelcomeLocallyKeepsEverythingElse)
{
    server.setHandler([](const TestRequest&) {
        return dataAnswer(R"({"role":"staff","permissions":["catalog.manage"],
                             "welcome_completed":false,"business_setup_required":true})");
    });
    signInTo(1);
    awaitLoadedRole(QStringLiteral("staff"));
    // Safe to dereference because the role was awaited above. The copy keeps the role and
    // permissions, and the two flags set next are the only differences allowed.
    UserPreferences expected = *controller().preferences();
    expected.welcomeCompleted = true;
    expected.businessSetupRequired = false;
    const int sent = server.requestCount();

    controller().completeWelcomeLocally();
    // Checked without waiting: the change is made within the call itself.
    EXPECT_EQ(controller().preferences(), expected);
    EXPECT_EQ(server.requestCount(), sent);

    // Not loaded: the fallback.
    setSession(AuthUnauthenticated{});
    // Signing out takes effect asynchronously, so wait until the preferences are gone before
    // completing the welcome again.
    ASSERT_TRUE(driveUntil([&] { return !controller().preferences(); }));
    controller().completeWelcomeLocally();
    EXPECT_EQ(controller().preferences(), UserPreferences::fallback());
}

TEST_F(UserPreferencesControllerTest, SwitchingTheViewReportsTheOutcome)
{
    signInTo(1);
    awaitLoadedRole(QStringLiteral("role-1"));
    QStringList shown;
    const auto show = [&](const QString& message) { shown << message; };

    server.setHandler([](const TestRequest&) {
        return dataAnswer(R"({"role":"owner","app_view":"accounting"})");
    });
    // A success and a refusal both end normally; the difference is in the message passed to show
    // and in the state left behind.
    EXPECT_TRUE(
        settle(clock, testing::finished(switchAppView(*container, AppView::accounting, show)))
            .value);
    EXPECT_EQ(shown, QStringList{QStringLiteral("نمای حسابداری فعال شد. هر وقت خواستید از همین منو "
                                                "برمی‌گردید.")});
    EXPECT_EQ(server.requests().back().body, R"({"app_view":"accounting"})");
    EXPECT_TRUE(container->read(accountingViewProvider));

    shown.clear();
    const UserPreferencesState before = state();
    server.setHandler(
        [](const TestRequest&) { return TestResponse(403, R"({"message":"اجازه ندارید."})"); });
    // The 403 is turned into the server's message instead of an error for the caller, and the
    // accounting view from the first switch remains.
    EXPECT_TRUE(
        settle(clock, testing::finished(switchAppView(*container, AppView::business, show))).value);
    EXPECT_EQ(shown, QStringList{QStringLiteral("اجازه ندارید.")});
    EXPECT_EQ(state(), before);
}

// With a client that cannot be made, the failure is not an OnboardingException, so switchAppView()
// hands it to its caller and shows no message.
TEST_F(UserPreferencesControllerTest, SwitchingTheViewPassesOtherErrorsOn)
{
    container = makeContainer(QStringLiteral("ftp://example.com"));
    SetUp();
    bool shown = false;
    const auto outcome =
        settle(clock, testing::finished(switchAppView(*container, AppView::accounting,
                                                      [&](const QString&) { shown = true; })));
    EXPECT_TRUE(outcome.error);
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace orvane
