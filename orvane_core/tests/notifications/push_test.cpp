/*
 * Drives the push notification service through a scripted messaging client and checks the HTTP
 * requests it leaves on the fixture's server. A test sets the client's public fields or queues an
 * answer, runs start() or stop(), then reads the token requests, the navigated locations or the
 * captured debug lines. Clock, client and server are shared by a test's steps, so counts and
 * requests add up across restarts. Work that no awaited task covers, such as a token refresh, is
 * waited for with driveUntil before its result is asserted. A second fixture runs the service
 * without the scripted client, as on the desktop, and tests the device token repository directly.
 */
#include "auth/auth_controller.h"
#include "build_info/build_info.h"
#include "notifications/push_messaging_client.h"
#include "notifications/push_notification_service.h"
#include "notifications/sign_out.h"
#include "support/account_services_fixture.h"
#include "treasury/device_token_repository.h"
#include "treasury/treasury_exception.h"

#include <QScopeGuard>
#include <QtMessageHandler>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::bodyOf;
using testing::json;
using testing::processEvents;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Title and body are absent by default, so the routing and kind tests depend on the data object
// alone.
PushMessage message(Json data, std::optional<QString> title = std::nullopt,
                    std::optional<QString> body = std::nullopt)
{
    return PushMessage{std::move(title), std::move(body), std::move(data)};
}

// A usable cheque id wins over the type, whether it comes as the number 42 or the text "42". An
// unusable one lets the type decide: "x" with an announcement gives /whats-new. 42.5 is not cut
// down to 42, and a type inside an array matches nothing.
TEST(PushMessages, OpenTheScreenTheyName)
{
    struct Case
    {
        const char* data;
        // nullopt means that the message opens no screen.
        std::optional<QString> route;
    };
    for (const Case& c : {
             Case{R"({"cheque_id":"42"})", "/cheques/42"},
             Case{R"({"cheque_id":42})", "/cheques/42"},
             Case{R"({"cheque_id":"x","type":"announcement"})", "/whats-new"},
             Case{R"({"cheque_id":42,"type":"overdue_digest"})", "/cheques/42"},
             Case{R"({"type":"overdue_digest"})", "/invoices?overdue=1"},
             Case{R"({"type":"announcement"})", "/whats-new"},
             Case{R"({"cheque_id":42.5})", std::nullopt},
             Case{R"({"cheque_id":null,"type":"other"})", std::nullopt},
             Case{R"({"type":["announcement"]})", std::nullopt},
             Case{R"({})", std::nullopt},
         })
        EXPECT_EQ(pushRouteFor(message(Json::parse(c.data))), c.route) << c.data;
}

// A text id is converted ("7" gives 7), while an empty text and a missing key both give nullopt
// rather than 0 or an exception.
TEST(PushMessages, Kinds)
{
    EXPECT_TRUE(message(Json{{"type", "announcement"}}).isAnnouncement());
    EXPECT_FALSE(message(Json{{"type", "announcement"}}).isOverdueDigest());
    EXPECT_TRUE(message(Json{{"type", "overdue_digest"}}).isOverdueDigest());
    EXPECT_EQ(message(Json{{"cheque_id", "7"}}).chequeId(), 7);
    EXPECT_EQ(message(Json{{"cheque_id", ""}}).chequeId(), std::nullopt);
    EXPECT_EQ(message(Json::object()).chequeId(), std::nullopt);
}

// Push messaging as a platform with a messaging service would give it; every call is recorded.
class FakeMessagingClient final : public PushMessagingClient
{
public:
    // What getToken() hands out. refreshToken() replaces it, so a later getToken() agrees with the
    // refresh.
    std::optional<QString> token = QStringLiteral("t1");
    // Handed out by each getInitialMessage() call and not cleared here, so opening it just once is
    // left to the service.
    std::optional<PushMessage> initialMessage;
    bool failGetToken = false;
    bool failDeleteToken = false;
    PushPermissionStatus status = PushPermissionStatus::notDetermined;
    // The answer of requestPermission(). It leaves status alone, so the prompt can be granted
    // while permissionStatus() still says notDetermined.
    bool promptAnswer = false;
    // While set, initialize() waits for the fake clock to pass this delay.
    FakeClock* slowClock = nullptr;

    // The counters go up before a call waits or throws, so pending and failed calls are included.
    int initializeCalls = 0;
    int getTokenCalls = 0;
    int deleteTokenCalls = 0;
    int initialMessageCalls = 0;
    int promptCalls = 0;

    // With slowClock set, the wait ends only when a test advances that clock by 1s. This leaves
    // room for a second start() or a stop() while the first start is still initialising.
    QCoro::Task<> initialize() override
    {
        ++initializeCalls;
        if (slowClock)
            co_await slowClock->sleep(1s);
    }
    QCoro::Task<std::optional<QString>> getToken() override
    {
        ++getTokenCalls;
        if (failGetToken)
            throw std::runtime_error("no token");
        // A copy: g++ 12 moves a member named in co_return.
        const std::optional<QString> current = token;
        co_return current;
    }
    QCoro::Task<> deleteToken() override
    {
        ++deleteTokenCalls;
        if (failDeleteToken)
            throw std::runtime_error("cannot delete");
        // Makes the function a coroutine, so the exception above reaches whoever awaits the task
        // instead of leaving the call itself.
        co_return;
    }
    PushSubscription onTokenRefresh(Listener<QString> listener) override
    {
        return subscribe(m_tokenListeners, std::move(listener));
    }
    PushSubscription onMessage(Listener<PushMessage> listener) override
    {
        return subscribe(m_messageListeners, std::move(listener));
    }
    PushSubscription onMessageOpenedApp(Listener<PushMessage> listener) override
    {
        return subscribe(m_openedListeners, std::move(listener));
    }
    QCoro::Task<std::optional<PushMessage>> getInitialMessage() override
    {
        ++initialMessageCalls;
        const std::optional<PushMessage> initial = initialMessage;
        co_return initial;
    }
    QCoro::Task<bool> requestPermission() override
    {
        ++promptCalls;
        co_return promptAnswer;
    }
    QCoro::Task<PushPermissionStatus> permissionStatus() override { co_return status; }

    // The token changes before the listeners run, so one that asks getToken() sees the new value.
    // Listeners are called directly, but the requests they begin are not awaited here.
    void refreshToken(const QString& next)
    {
        token = next;
        deliver(m_tokenListeners, next);
    }
    void receive(const PushMessage& message) { deliver(m_messageListeners, message); }
    void tap(const PushMessage& message) { deliver(m_openedListeners, message); }
    // A started service holds one listener on each of the three streams, hence the 3 in the tests,
    // and 0 once it has stopped or failed to start.
    int listenerCount() const
    {
        return static_cast<int>(m_tokenListeners->size() + m_messageListeners->size() +
                                m_openedListeners->size());
    }

private:
    // The map is shared with the cancel callbacks of the subscriptions, so a subscription that
    // outlives this client still erases from a live map.
    template<typename T> using Listeners = std::shared_ptr<std::map<int, Listener<T>>>;

    // The three maps draw their ids from one counter that never goes back, so a cancel callback
    // cannot erase a later listener. Erasing an id that is already gone does nothing. Ascending
    // ids also make delivery follow the order of subscription.
    template<typename T> PushSubscription subscribe(const Listeners<T>& listeners, Listener<T> l)
    {
        const int id = m_nextId++;
        listeners->emplace(id, std::move(l));
        return PushSubscription([listeners, id] { listeners->erase(id); });
    }
    template<typename T> void deliver(const Listeners<T>& listeners, const T& value)
    {
        // A listener may cancel itself or add another while it runs, which could invalidate a loop
        // over the live map. With the copy, a listener removed during a delivery is still called
        // in that round.
        const auto copy = *listeners;
        for (const auto& [id, listener] : copy)
            listener(value);
    }

    int m_nextId = 0;
    Listeners<QString> m_tokenListeners = std::make_shared<std::map<int, Listener<QString>>>();
    Listeners<PushMessage> m_messageListeners =
        std::make_shared<std::map<int, Listener<PushMessage>>>();
    Listeners<PushMessage> m_openedListeners =
        std::make_shared<std::map<int, Listener<PushMessage>>>();
};

// Collects what the service writes to the debug console.
class DebugLines
{
public:
    // Qt has one message handler for the whole process and it is a plain function pointer, so the
    // lines are static and have to be cleared of what an earlier test left. Two instances alive at
    // once would share the list, and the second would empty it for the first.
    DebugLines() : m_previous(qInstallMessageHandler(&DebugLines::collect)) { s_lines.clear(); }
    ~DebugLines() { qInstallMessageHandler(m_previous); }

    const QStringList& lines() const { return s_lines; }
    // Tests mostly match the fixed lead of a line, because the text after it comes from the error.
    bool anyStartsWith(const QString& lead) const
    {
        return std::any_of(s_lines.begin(), s_lines.end(),
                           [&](const QString& line) { return line.startsWith(lead); });
    }

private:
    // Takes messages of every severity and passes nothing on to the previous handler, so they are
    // captured instead of printed while an instance lives.
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        s_lines.append(text);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class PushServiceTest : public testing::AccountServicesFixture
{
protected:
    std::shared_ptr<FakeMessagingClient> messaging = std::make_shared<FakeMessagingClient>();
    QStringList navigated;

    void SetUp() override
    {
        // The default answer. One queued with server.enqueue() is used before it, for a single
        // request, which is how tests make one chosen step fail.
        server.setHandler([](const TestRequest&) { return TestResponse(204, ""); });
        container = withFakeMessaging();
    }

    // Assigning the result to `container` acts as a new run of the app: the service starts without
    // memory of the last run, while the stored preferences and the fake's counts stay. A replaced
    // `messaging` has to be set before this call to be used.
    std::unique_ptr<ProviderContainer> withFakeMessaging()
    {
        return makeContainer(
            {pushMessagingClientProvider.overrideWithValue(messaging),
             pushNavigatorProvider.overrideWithValue(
                 [this](const QString& location) { navigated.append(location); })});
    }

    PushNotificationService& service() { return *container->read(pushNotificationServiceProvider); }

    // Filters by path, so the indexes used in the tests count device token traffic alone, in the
    // order the server recorded it since the test began.
    std::vector<TestRequest> tokenRequests() const
    {
        std::vector<TestRequest> found;
        for (const TestRequest& request : server.requests())
            if (request.path == "/api/device-tokens")
                found.push_back(request);
        return found;
    }

    // The whole body expected in a registration. Tests compare complete objects, so an additional
    // key would fail them too.
    static Json registration(const char* token)
    {
        return Json{{"token", token}, {"platform", "android"}};
    }
};

TEST_F(PushServiceTest, StartRegistersTheTokenWithTheActiveBusiness)
{
    // Stored before start(), so that the registration can carry its access token in the
    // Authorization header.
    storeSession("access-1");
    syncAwait(service().start());
    EXPECT_TRUE(service().isStarted());
    ASSERT_EQ(tokenRequests().size(), 1u);
    const TestRequest request = tokenRequests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(bodyOf(request), registration("t1"));
    EXPECT_EQ(request.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(request.header("X-Tenant-Id"), "7");
    EXPECT_FALSE(request.header("Idempotency-Key").empty());

    // Switching the business: the same token again, under the new business.
    activeTenant = 8;
    syncAwait(service().start());
    ASSERT_EQ(tokenRequests().size(), 2u);
    EXPECT_EQ(bodyOf(tokenRequests()[1]), registration("t1"));
    EXPECT_EQ(tokenRequests()[1].header("X-Tenant-Id"), "8");
    // The second start() did no more than register again. It neither initialised, nor asked for
    // the launching message, nor added listeners, so these counts are still those of the first
    // start.
    EXPECT_EQ(messaging->initializeCalls, 1);
    EXPECT_EQ(messaging->initialMessageCalls, 1);
    EXPECT_EQ(messaging->listenerCount(), 3);
}

TEST_F(PushServiceTest, StopUnregistersTheLastRegisteredTokenOnce)
{
    syncAwait(service().start());
    EXPECT_EQ(service().registeredToken(), "t1");
    messaging->refreshToken("t2");
    // registeredToken() changes after the server has accepted a token, not when the refresh
    // arrives. Waiting for t2 therefore also ensures that the second request exists before it is
    // read by index.
    ASSERT_TRUE(testing::driveUntil([&] { return service().registeredToken() == "t2"; }));
    EXPECT_EQ(bodyOf(tokenRequests()[1]), registration("t2"));

    syncAwait(service().stop());
    EXPECT_FALSE(service().isStarted());
    EXPECT_EQ(service().registeredToken(), std::nullopt);
    // POST t1, POST t2 and DELETE t2: the replaced t1 gets no DELETE of its own.
    ASSERT_EQ(tokenRequests().size(), 3u);
    EXPECT_EQ(tokenRequests()[2].method, "DELETE");
    EXPECT_EQ(bodyOf(tokenRequests()[2]), (Json{{"token", "t2"}}));
    EXPECT_EQ(messaging->deleteTokenCalls, 1);
    EXPECT_EQ(messaging->listenerCount(), 0);

    // With nothing left to undo, a repeated stop() sends no request and does not delete the device
    // token again.
    syncAwait(service().stop());
    EXPECT_EQ(tokenRequests().size(), 3u);
    EXPECT_EQ(messaging->deleteTokenCalls, 1);
}

TEST_F(PushServiceTest, AFailedRegistrationKeepsThePreviousToken)
{
    syncAwait(service().start());
    // Queued after start(), so the refusal meets the refreshed t2 and not the first registration
    // of t1.
    server.enqueue(json(422, Json{{"message", "توکن نامعتبر است."}}));
    DebugLines debug;
    messaging->refreshToken("t2");
    // A refused token leaves registeredToken() as it was, so the debug line is what shows that the
    // answer has been handled.
    ASSERT_TRUE(testing::driveUntil(
        [&] { return debug.anyStartsWith("Could not register device token: "); }));
    EXPECT_TRUE(debug.anyStartsWith("Could not register device token: توکن نامعتبر است."));
    EXPECT_EQ(service().registeredToken(), "t1");

    syncAwait(service().stop());
    // The server accepted t1 and refused t2, so t1 is the one to remove, although the messaging
    // client now hands out t2.
    EXPECT_EQ(bodyOf(tokenRequests().back()), (Json{{"token", "t1"}}));
}

// An empty string stands for a body that is no object or has no token, which matches none of the
// tokens the tests hold back.
std::string tokenOf(const TestRequest& request)
{
    const Json body = bodyOf(request);
    return body.is_object() ? body.value("token", "") : std::string();
}

// One registration's answer waits on the server's thread until the test lets it go.
class HeldRegistration
{
public:
    explicit HeldRegistration(std::string token) : m_token(std::move(token)) {}

    // Whether to hold is decided here and captured as a flag, so the returned function needs no
    // reference to the request. Only a POST of m_token waits. A DELETE, or the POST of another
    // token, is answered at once, so a start that comes before the held step can finish.
    std::function<TestResponse()> claim(const TestRequest& request)
    {
        const bool held = request.method == "POST" && tokenOf(request) == m_token;
        return [this, held] {
            if (held) {
                std::unique_lock lock(m_mutex);
                // The predicate covers a release() that came before the wait, as well as spurious
                // wake-ups.
                m_changed.wait(lock, [this] { return m_released; });
            }
            return TestResponse(204, "");
        };
    }
    // May be called more than once: the flag never goes back, so the scope guard can repeat the
    // test's own call, and a later POST of the token passes without waiting.
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::string m_token;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

// registeredToken() is set only after the server's answer, so a stop() that relied on it alone
// would miss a POST still under way and leave that token on the server.
TEST_F(PushServiceTest, StopRemovesTheTokensOfRegistrationsStillOnTheirWay)
{
    struct Case
    {
        const char* name;
        // Starts the service and sends the registration that is held, as `held`.
        std::function<QCoro::Task<>()> begin;
        const char* held;
        // Tokens that must have been deleted by the end. After a refresh these are t1, already
        // registered, and t2, still waiting for its answer.
        std::set<std::string> removed;
    };
    // A coroutine lambda keeps its captures in the closure object, not in the coroutine, so this
    // array has to outlive the tasks begun from it.
    const Case cases[] = {
        {"the first registration of a start", [this] { return service().start(); }, "t1", {"t1"}},
        {"a refreshed token's registration",
         [this]() -> QCoro::Task<> {
             // t1 is not the held token in this case, so this start completes and t1 is registered
             // before the refresh sends t2.
             co_await service().start();
             messaging->refreshToken("t2");
         },
         "t2",
         {"t1", "t2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client and container give each case a service that was never started and a
        // deleteTokenCalls count from zero.
        messaging = std::make_shared<FakeMessagingClient>();
        container = withFakeMessaging();
        // The server keeps the requests of the earlier case, so each case looks only at those
        // after this point.
        const std::size_t before = tokenRequests().size();
        const auto sinceCase = [&] {
            const std::vector<TestRequest> all = tokenRequests();
            return std::vector<TestRequest>(all.begin() + std::ptrdiff_t(before), all.end());
        };
        // Shared by the handler and the scope guard, so the mutex and the flag live as long as
        // either of them may use it.
        const auto hold = std::make_shared<HeldRegistration>(c.held);
        server.setClaimingHandler([hold](const TestRequest& r) { return hold->claim(r); });
        // A failed step must not leave the server's thread waiting: its stop would never end.
        const auto letGo = qScopeGuard([hold] { hold->release(); });

        QCoro::Task<> begun = c.begin();
        // Once the held POST has reached the server, the service is waiting for its answer, which
        // is the state stop() has to meet.
        ASSERT_TRUE(testing::driveUntil([&] {
            const std::vector<TestRequest> sent = sinceCase();
            return !sent.empty() && bodyOf(sent.back()) == registration(c.held);
        }));
        // Begun but not awaited: stop() may itself wait for the held answer, and awaiting it
        // before release() could then block for good. Processing events first lets it run as far
        // as it can.
        QCoro::Task<> stopping = service().stop();
        processEvents();
        hold->release();
        syncAwait(std::move(stopping));
        syncAwait(std::move(begun));
        processEvents();

        // The server's device tokens, as its requests left them in the order they came.
        std::set<std::string> registered;
        std::set<std::string> removed;
        // Replaying in order of arrival matters, because a DELETE that came before its POST erases
        // nothing and leaves the token in `registered`. In the refresh case both POSTs followed by
        // both DELETEs end with an empty set and with t1 and t2 in `removed`.
        for (const TestRequest& request : sinceCase()) {
            const std::string token = tokenOf(request);
            if (request.method == "POST") {
                registered.insert(token);
            } else if (request.method == "DELETE") {
                registered.erase(token);
                removed.insert(token);
            }
        }
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(registered, std::set<std::string>{}) << "left registered on the server";
        EXPECT_EQ(service().registeredToken(), std::nullopt);
        EXPECT_FALSE(service().isStarted());
        EXPECT_EQ(messaging->deleteTokenCalls, 1);
    }
}

TEST_F(PushServiceTest, StopWithoutARegistrationOnlyDeletesTheDeviceToken)
{
    // A refused registration does not undo the start, unlike a failing getToken(): the service
    // counts as started but has no registered token.
    server.enqueue(TestResponse(500, "{}"));
    syncAwait(service().start());
    ASSERT_TRUE(service().isStarted());
    messaging->failDeleteToken = true;
    DebugLines debug;
    // The client's exception must not come out of stop(). It ends up as a debug line.
    syncAwait(service().stop());
    EXPECT_EQ(tokenRequests().size(), 1u) << "only the failed registration";
    EXPECT_EQ(messaging->deleteTokenCalls, 1);
    EXPECT_TRUE(debug.anyStartsWith("Could not delete FCM token: cannot delete"));
}

TEST_F(PushServiceTest, UnregisteringThatFailsStillDeletesTheDeviceToken)
{
    syncAwait(service().start());
    // Queued after start(), so it answers the DELETE and not the registration.
    server.enqueue(TestResponse(500, ""));
    DebugLines debug;
    syncAwait(service().stop());
    EXPECT_EQ(messaging->deleteTokenCalls, 1);
    EXPECT_TRUE(debug.anyStartsWith("Could not unregister device token: "));
}

TEST_F(PushServiceTest, OpensTappedAndLaunchingMessagesAndForwardsForegroundOnes)
{
    // Has to be set before start(), which is where the service asks for the launching message.
    messaging->initialMessage = message(Json{{"cheque_id", "9"}});
    std::vector<PushMessage> foreground;
    // Kept in a variable because the listening ends with the subscription.
    const auto subscription = container->listen(
        pushForegroundMessagesProvider, [&](const auto&, const AsyncValue<PushMessage>& next) {
            // Skips states that carry no message, such as loading.
            if (next.hasValue())
                foreground.push_back(next.value());
        });
    syncAwait(service().start());
    EXPECT_EQ(navigated, QStringList{"/cheques/9"});

    // tap() calls the listeners directly, so the locations can be checked without waiting. The
    // second message names no screen and adds nothing.
    messaging->tap(message(Json{{"type", "overdue_digest"}}));
    messaging->tap(message(Json{{"type", "other"}}));
    EXPECT_EQ(navigated, (QStringList{"/cheques/9", "/invoices?overdue=1"}));

    const PushMessage news = message(Json{{"type", "announcement"}}, "تازه", "متن");
    messaging->receive(news);
    messaging->receive(news);
    ASSERT_EQ(foreground.size(), 2u) << "an equal message notifies again";
    EXPECT_EQ(foreground[0], news);

    // The launching message is opened once per run, however often the service starts.
    syncAwait(service().stop());
    syncAwait(service().start());
    EXPECT_EQ(messaging->initialMessageCalls, 1);
    EXPECT_EQ(navigated.size(), 2);
}

// getToken() fails after initialize() has run. start() still finishes normally, writes the reason
// and keeps no listeners. As nothing of the failed attempt counts as done, the next start()
// initialises again, which makes 2 calls.
TEST_F(PushServiceTest, AFailedStartLeavesItStoppedAndTriesAgainFromTheBeginning)
{
    messaging->failGetToken = true;
    DebugLines debug;
    syncAwait(service().start());
    EXPECT_FALSE(service().isStarted());
    EXPECT_EQ(messaging->listenerCount(), 0);
    EXPECT_TRUE(debug.anyStartsWith("Push notifications unavailable: no token"));
    // The failed start did not ask for the launching message, so a later start can still open it.
    EXPECT_EQ(messaging->initialMessageCalls, 0);

    messaging->failGetToken = false;
    syncAwait(service().start());
    EXPECT_TRUE(service().isStarted());
    EXPECT_EQ(messaging->initializeCalls, 2);
    EXPECT_EQ(messaging->listenerCount(), 3);
    EXPECT_EQ(tokenRequests().size(), 1u);
}

TEST_F(PushServiceTest, OverlappingStartsInitialiseOnceAndAStopCancelsAPendingStart)
{
    messaging->slowClock = &clock;
    bool firstDone = false;
    // Awaiting this start() here would block, since its initialize() waits for a clock that moves
    // further down. Service and flag are parameters, not captures, because the lambda is a
    // temporary and its captures would be gone when the coroutine resumes.
    [](PushNotificationService& push, bool& done) -> QCoro::Task<> {
        co_await push.start();
        done = true;
    }(service(), firstDone);
    // Returns while the first start() is still pending. If it waited for the first one, the test
    // would hang here on the unmoved clock.
    syncAwait(service().start());
    EXPECT_EQ(messaging->initializeCalls, 1);
    clock.advance(1s);
    ASSERT_TRUE(testing::driveUntil([&] { return firstDone; }));
    EXPECT_EQ(tokenRequests().size(), 1u);
    EXPECT_EQ(messaging->listenerCount(), 3);
    syncAwait(service().stop());

    // Signed out while still initialising: nothing is registered afterwards.
    service().start();
    syncAwait(service().stop());
    // The pending initialize() completes only now, after stop(), so the resumed start() has to
    // notice that it was cancelled and go no further.
    clock.advance(1s);
    processEvents();
    EXPECT_FALSE(service().isStarted());
    EXPECT_EQ(messaging->listenerCount(), 0);
    EXPECT_EQ(tokenRequests().size(), 2u) << "the first registration and its removal";
}

TEST_F(PushServiceTest, AskingForPermission)
{
    int leadIns = 0;
    bool leadInAnswer = false;
    const auto leadIn = [&]() -> QCoro::Task<bool> {
        ++leadIns;
        co_return leadInAnswer;
    };

    messaging->status = PushPermissionStatus::granted;
    EXPECT_TRUE(syncAwait(service().requestPermissionIfNeeded(leadIn)));
    EXPECT_EQ(service().lastPermissionOutcome(), PushPermissionOutcome::granted);
    EXPECT_EQ(leadIns, 0) << "already granted: no lead-in";

    // A declined lead-in is remembered by this service instance. The second call gives the same
    // answer without showing it again, and the system prompt is not reached in either call.
    messaging->status = PushPermissionStatus::notDetermined;
    EXPECT_FALSE(syncAwait(service().requestPermissionIfNeeded(leadIn)));
    EXPECT_EQ(service().lastPermissionOutcome(), PushPermissionOutcome::declined);
    EXPECT_FALSE(syncAwait(service().requestPermissionIfNeeded(leadIn)));
    EXPECT_EQ(leadIns, 1) << "declined lead-in: not again in this run";
    EXPECT_EQ(messaging->promptCalls, 0);

    // The next run shows the lead-in again; after "go on" the prompt is shown once per device.
    container = withFakeMessaging();
    leadInAnswer = true;
    // The lead-in is accepted but the prompt answers false, so the outcome is declined. The flag
    // in the preferences records that the prompt was shown, whatever its answer.
    EXPECT_FALSE(syncAwait(service().requestPermissionIfNeeded(leadIn)));
    EXPECT_EQ(leadIns, 2);
    EXPECT_EQ(messaging->promptCalls, 1);
    EXPECT_EQ(preferences->getBool(PushNotificationService::kPermissionRequestedKey), true);
    EXPECT_EQ(service().lastPermissionOutcome(), PushPermissionOutcome::declined);

    container = withFakeMessaging();
    // The prompt would now say yes, so a false result shows that the stored flag ends the call
    // before the lead-in and the prompt.
    messaging->promptAnswer = true;
    EXPECT_FALSE(syncAwait(service().requestPermissionIfNeeded(leadIn)));
    EXPECT_EQ(leadIns, 2);
    EXPECT_EQ(messaging->promptCalls, 1);
}

TEST_F(PushServiceTest, AGrantedPromptAnswersTrue)
{
    // status stays notDetermined, so the true result has to come from the prompt's own answer.
    messaging->promptAnswer = true;
    EXPECT_TRUE(syncAwait(
        service().requestPermissionIfNeeded([]() -> QCoro::Task<bool> { co_return true; })));
    EXPECT_EQ(service().lastPermissionOutcome(), PushPermissionOutcome::granted);
}

TEST_F(PushServiceTest, SignOutRemovesTheTokenWhileTheSessionStillAuthorises)
{
    storeSession("access-1");
    syncAwait(service().start());
    syncAwait(signOut(*container));

    // Unfiltered, because the order between token and sign-out requests matters here: registration
    // at 0, removal at 1, logout at 2. The removal needs the bearer token, which is gone once the
    // session is cleared.
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[1].method, "DELETE");
    EXPECT_EQ(requests[1].path, "/api/device-tokens");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(requests[2].path, "/api/auth/logout");
    EXPECT_EQ(secure->peek(kAuthSessionKey), std::nullopt);
    EXPECT_TRUE(
        std::holds_alternative<AuthUnauthenticated>(container->read(authControllerProvider)));
    EXPECT_FALSE(service().isStarted());
}

// Overrides no messaging client, so the service works with the one its provider supplies by
// default.
class DesktopPushTest : public testing::AccountServicesFixture
{
protected:
    PushNotificationService& service() { return *container->read(pushNotificationServiceProvider); }
};

TEST_F(DesktopPushTest, TheDesktopHasNoPushMessaging)
{
    DebugLines debug;
    syncAwait(service().start());
    EXPECT_FALSE(service().isStarted());
    EXPECT_TRUE(debug.anyStartsWith("Push notifications unavailable: "));

    bool leadInShown = false;
    EXPECT_FALSE(syncAwait(service().requestPermissionIfNeeded([&]() -> QCoro::Task<bool> {
        leadInShown = true;
        co_return true;
    })));
    // Asking fails before the lead-in, so the user is not led to a prompt that cannot appear.
    EXPECT_FALSE(leadInShown);
    EXPECT_EQ(service().lastPermissionOutcome(), PushPermissionOutcome::declined);
    EXPECT_TRUE(debug.anyStartsWith("Could not request notification permission: "));
    // Stays unset, so the failed attempt does not use up the one prompt per device.
    EXPECT_EQ(preferences->getBool(PushNotificationService::kPermissionRequestedKey), std::nullopt);

    // Stopping a service that never started sends nothing, which leaves the sign-out as the single
    // request counted below.
    syncAwait(service().stop());
    syncAwait(signOut(*container));
    EXPECT_EQ(server.requestCount(), 1) << "only the sign-out";

    // The foreground stream exists and never emits.
    const AsyncValue<PushMessage> foreground = container->read(pushForegroundMessagesProvider);
    EXPECT_TRUE(foreground.isLoading());
}

// The server's own words are shown only when `message` is a text inside a JSON object. The number
// 5, field errors, an empty body and plain text all give the generic sentence.
TEST_F(DesktopPushTest, DeviceTokenFailuresBecomeTreasuryErrors)
{
    struct Case
    {
        const char* name;
        TestResponse answer;
        QString message;
    };
    const QString generic = QStringLiteral(
        "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش "
        "کنید.");
    const std::vector<Case> cases = {
        {"the server's message", json(422, Json{{"message", "توکن معتبر نیست."}}),
         "توکن معتبر نیست."},
        {"a message that is no text", json(400, Json{{"message", 5}}), generic},
        {"field errors are not read", json(422, Json{{"errors", {{"token", {"لازم است."}}}}}),
         generic},
        {"no body", TestResponse(404, ""), generic},
        {"a body that is no object", TestResponse(500, "oops", "text/plain"), generic},
    };
    const auto tokens = container->read(deviceTokenRepositoryProvider);
    for (const Case& c : cases) {
        server.enqueue(c.answer);
        try {
            syncAwait(tokens->registerToken("t1", "android"));
            // Reached when nothing was thrown. Without it, an answer wrongly taken as success
            // would pass unnoticed.
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const TreasuryException& error) {
            EXPECT_EQ(error.message(), c.message) << c.name;
        }
    }

    server.enqueue(TestResponse(204, ""));
    syncAwait(tokens->unregisterToken("t1"));
    EXPECT_EQ(server.requests().back().method, "DELETE");
    EXPECT_EQ(bodyOf(server.requests().back()), (Json{{"token", "t1"}}));

    // No answer at all: the general client retries twice on the clock, then the generic text.
    generalBase = testing::kDeadBaseUrl;
    // The address was read when `tokens` was made, so it has to be invalidated and the repository
    // read again below for the changed one to count.
    container->invalidate(generalApiBaseUrlProvider);
    auto failure = std::make_shared<std::optional<QString>>();
    // Not awaited, because the retries wait on the fake clock that the loop below moves. The
    // result is shared and passed as a parameter, so it stays valid after the temporary lambda is
    // gone, and also if the test ends early.
    [](std::shared_ptr<DeviceTokenRepository> tokens,
       std::shared_ptr<std::optional<QString>> out) -> QCoro::Task<> {
        try {
            co_await tokens->registerToken("t1", "android");
            *out = QStringLiteral("(no failure)");
        } catch (const TreasuryException& error) {
            *out = error.message();
        }
    }(container->read(deviceTokenRepositoryProvider), failure);
    // Moving the clock in small steps lets the retry delays run out without the test having to
    // know their length.
    ASSERT_TRUE(testing::driveUntil([&] {
        clock.advance(100ms);
        return failure->has_value();
    }));
    EXPECT_EQ(*failure, generic);
}

} // namespace
} // namespace orvane
