/*
 * Runs requests through the general and hub clients against a scripted server and checks what the
 * interceptors do together: adding the session and business headers, keying writes, retrying,
 * renewing an expired session and reporting reachability. Retries wait on a fake clock, while the
 * exchange with the server needs the event loop driven. A retry test therefore goes in a fixed
 * order: queue answers, start a request, wait for it to reach the server and for its retry to wait
 * on the clock, then advance. Further tests call one interceptor alone, check error texts and read
 * startup providers without overrides.
 */
#include "api/auth_interceptor.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "api/idempotency.h"
#include "api/retry_on_unavailable_interceptor.h"
#include "preferences/onboarding_exception.h"
#include "support/general_client_fixture.h"

#include <QRegularExpression>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::Pending;
using testing::start;
using testing::status;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Adds nothing to the fixture but gives the suite its name. Googletest builds a new fixture object
// for each test, while cases looped inside one test share it, so those that count requests do so
// from a `before` value.
class InterceptorChainTest : public testing::GeneralClientFixture
{
};

TEST_F(InterceptorChainTest, HeadersFollowTheStoredSessionAndActiveBusiness)
{
    server.setHandler([](const TestRequest&) { return status(200); });

    // The same options go out before and after sign-in, so the change in headers comes from the
    // session and the active business. The caller's 7 does not arrive either time: it is removed
    // first and replaced by 42 later.
    RequestOptions callerHeaders;
    callerHeaders.headers.set(QStringLiteral("X-Tenant-Id"), QStringLiteral("7"));
    callerHeaders.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer mine"));
    syncAwait(general().get(QStringLiteral("/api/a"), {}, callerHeaders));

    storeSession(QStringLiteral("access-1"));
    activeTenant = 42;
    syncAwait(general().get(QStringLiteral("/api/b"), {}, callerHeaders));
    syncAwait(hub().get(QStringLiteral("/api/tenants")));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Signed out: the caller's own Authorization stays, the business header goes.
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer mine");
    EXPECT_FALSE(requests[0].hasHeader("X-Tenant-Id"));
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(requests[1].header("X-Tenant-Id"), "42");
    // The hub client carries the token but never the business.
    EXPECT_EQ(requests[2].header("Authorization"), "Bearer access-1");
    EXPECT_FALSE(requests[2].hasHeader("X-Tenant-Id"));
}

TEST_F(InterceptorChainTest, TheTokenIsReadFromTheKeyringOnceThenFollowsRenewalAndSignOut)
{
    server.setHandler([](const TestRequest&) { return status(200); });
    storeSession(QStringLiteral("access-1"));
    // A new run: the keyring holds a session that this scope has not read yet.
    container = makeContainer();
    // Counted from here, so that reads made while storing the session or building the container do
    // not enter the total.
    const int readsBefore = secure->reads();

    // Three requests start before the first of them is awaited, so the single read has to serve
    // callers that overlap and not just later ones.
    std::vector<Pending> together;
    for (int i = 0; i < 3; ++i)
        together.push_back(start(general().get(QStringLiteral("/api/together"))));
    for (const Pending& pending : together)
        awaitDone(pending);
    for (int i = 0; i < 4; ++i)
        syncAwait(i % 2 ? hub().get(QStringLiteral("/api/hub"))
                        : general().get(QStringLiteral("/api/general")));
    EXPECT_EQ(secure->reads() - readsBefore, 1);

    // A renewal stores the new session: the replay and every later request carry it.
    onRefresh = [this]() -> QCoro::Task<bool> {
        storeSession(QStringLiteral("access-2"));
        co_return true;
    };
    // A queued answer is used ahead of the handler, so this one send meets a 401 and those after
    // it get 200 again.
    server.enqueue(status(401));
    syncAwait(general().get(QStringLiteral("/api/renewed")));
    syncAwait(general().get(QStringLiteral("/api/after")));

    // Signing out clears the storage: nothing is carried afterwards.
    syncAwait(container->read(tokenStorageProvider)->clear());
    syncAwait(general().get(QStringLiteral("/api/signed-out")));
    EXPECT_EQ(secure->reads() - readsBefore, 1);

    // Eleven sends are expected. Access-1 goes out eight times: three together, four alternating
    // and the one answered 401. Access-2 goes out twice, on the replay and on the request after
    // it, and the last send has no token.
    QStringList tokens;
    for (const auto& request : server.requests())
        tokens << QString::fromStdString(request.header("Authorization"));
    EXPECT_EQ(tokens, (QStringList{"Bearer access-1", "Bearer access-1", "Bearer access-1",
                                   "Bearer access-1", "Bearer access-1", "Bearer access-1",
                                   "Bearer access-1", "Bearer access-1", "Bearer access-2",
                                   "Bearer access-2", ""}));
}

TEST_F(InterceptorChainTest, WritesGetAKeyAndKeepItAcrossRetries)
{
    server.enqueue(status(503));
    server.enqueue(status(201));
    server.enqueue(status(200));

    Pending post = start(general().post(QStringLiteral("/api/invoices"), Json{{"a", 1}}));
    awaitRequests(1);
    // Waiting for the timer matters: advancing the clock before the retry has begun to wait could
    // leave the retry a full 600 ms away.
    awaitPendingDelays({600ms});
    clock.advance(599ms);
    EXPECT_EQ(server.requestCount(), 1) << "re-sent before its delay";
    clock.advance(1ms);
    awaitDone(post);
    EXPECT_EQ(post.status(), 201);

    syncAwait(general().patch(QStringLiteral("/api/invoices/1"), Json{{"a", 2}},
                              idempotentOptions(QStringLiteral("feedfacecafebeef"))));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The caller gave no key for the POST, so this one was made on the way out. The retry must
    // repeat it, since a server that had carried out the first send can then recognise the second.
    const std::string key = requests[0].header("Idempotency-Key");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$"))
                    .match(QString::fromStdString(key))
                    .hasMatch())
        << key;
    EXPECT_EQ(requests[1].header("Idempotency-Key"), key);
    EXPECT_EQ(requests[1].body, requests[0].body);
    EXPECT_EQ(requests[2].header("Idempotency-Key"), "feedfacecafebeef") << "a given key is kept";
}

TEST_F(InterceptorChainTest, RepeatsOnlyWhatIsSafeToRepeat)
{
    struct Case
    {
        const char* name;
        int status;
        std::function<QCoro::Task<HttpResponse>(HttpClient&)> send;
        int expectedSends;
    };
    const auto keyed = idempotentOptions(QStringLiteral("0123456789abcdef"));
    // Sent with a key too, yet expected once: a multipart body is not repeated even when a keyed
    // POST is answered 503.
    MultipartBody upload;
    upload.fields = {{QStringLiteral("kind"), QStringLiteral("logo")}};
    upload.files = {{QStringLiteral("file"), QStringLiteral("logo.png"), QByteArray("png")}};
    // Method, key, status and kind of body all bear on a repeat. A 409 leads to one for the keyed
    // PATCH but not for the GET, and a GET answered 500 is not repeated.
    const Case cases[] = {
        {"GET answered 409", 409, [](HttpClient& c) { return c.get(QStringLiteral("/api/x")); }, 1},
        {"keyed PATCH answered 409", 409,
         [&](HttpClient& c) { return c.patch(QStringLiteral("/api/x"), Json::object(), keyed); },
         2},
        {"keyed multipart answered 503", 503,
         [&](HttpClient& c) { return c.post(QStringLiteral("/api/x"), upload, keyed); }, 1},
        {"GET answered 500", 500, [](HttpClient& c) { return c.get(QStringLiteral("/api/x")); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = server.requestCount();
        // The second answer is there for a repeat. Its 200 also shows which send the caller got,
        // since a case with a single send ends with the first status.
        server.enqueue(status(c.status));
        server.enqueue(status(200));
        Pending pending = start(c.send(general()));
        awaitRequests(before + 1);
        // Let any retry wait come due.
        testing::driveUntil([&] { return pending.done() || clock.pendingTimers() > 0; });
        clock.advance(600ms);
        awaitDone(pending);
        EXPECT_EQ(server.requestCount() - before, c.expectedSends);
        EXPECT_EQ(pending.status(), c.expectedSends == 2 ? 200 : c.status);
        // Drop the unused scripted answer.
        if (c.expectedSends == 1)
            syncAwait(general().get(QStringLiteral("/drain")));
    }
}

TEST_F(InterceptorChainTest, ThreeUnavailableAnswersReachTheCallerAsTheThird)
{
    for (int i = 0; i < 3; ++i) {
        TestResponse unavailable = status(503, R"({"message":"busy )" + std::to_string(i) + "\"}");
        server.enqueue(unavailable);
    }
    Pending get = start(general().get(QStringLiteral("/api/dashboard")));
    awaitRequests(1);
    awaitPendingDelays({600ms});
    clock.advance(600ms);
    awaitRequests(2);
    // The second delay is twice the first, and after it no further retry follows, so the request
    // is sent three times in all.
    awaitPendingDelays({1200ms});
    clock.advance(1200ms);
    awaitDone(get);
    EXPECT_EQ(server.requestCount(), 3);
    ASSERT_TRUE(get.state->failure);
    EXPECT_EQ((*get.state->failure->response()->data)["message"], "busy 2");
    // The mark counts repeats and not sends: three sends leave it at 2.
    EXPECT_EQ((*get.state->failure->request().marks)[kRetryAttemptMark], 2);
    EXPECT_FALSE(get.state->failure->request().headers.contains(QStringLiteral("x-never")));
}

// The clock may move on further than a retry's delay while its re-send is out (a slow network,
// or a test moving a fake clock by the whole budget at once): the next retry then waits only for
// what is left of its own delay, so the request still settles within 1.8 s of the clock.
TEST_F(InterceptorChainTest, TheSecondRetryKeepsToTheScheduleOfTheFirst)
{
    struct Case
    {
        std::chrono::milliseconds movedOn;
        std::vector<std::chrono::milliseconds> secondWait;
    };
    // The wait is 1800 ms less what the clock has moved: 1800 - 600 = 1200 and 1800 - 1000 = 800.
    // From 1800 ms on nothing is left, so no timer is set and the third send goes out without a
    // wait.
    const Case cases[] = {
        {600ms, {1200ms}},
        {1000ms, {800ms}},
        {1800ms, {}},
        {2000ms, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movedOn.count());
        const int before = server.requestCount();
        for (int i = 0; i < 3; ++i)
            server.enqueue(status(503));
        Pending get = start(general().get(QStringLiteral("/api/dashboard")));
        awaitRequests(before + 1);
        awaitPendingDelays({600ms});
        // The clock moves in one jump, so the second send starts with the clock already at
        // `movedOn`, which imitates time lost beyond the first delay.
        clock.advance(c.movedOn);
        awaitRequests(before + 2);
        ASSERT_TRUE(driveUntil([&] { return get.done() || clock.pendingTimers() > 0; }));
        EXPECT_EQ(clock.pendingDelays(), c.secondWait) << "the second retry's wait";
        // Whatever still waits comes due, so that the next case starts afresh.
        if (!clock.pendingDelays().empty())
            clock.advance(clock.pendingDelays().back());
        awaitDone(get);
        EXPECT_EQ(server.requestCount() - before, 3);
        EXPECT_EQ(get.status(), 503);
    }
}

TEST_F(InterceptorChainTest, ARefusedConnectionSettlesOnceTheClockMovesOnByTheRetryBudget)
{
    const testing::RefusingPort gone;
    container = makeContainer(gone.baseUrl());
    Pending get = start(general().get(QStringLiteral("/api/mudian/overview")));
    awaitPendingDelays({600ms});
    // 1800 ms is both delays together, 600 and 1200. The jump releases the first retry, and the
    // second finds its own time already used up.
    clock.advance(1800ms);
    // The reachability check's own timer is far off; a retry's would be within the budget.
    const auto retryWaiting = [&] {
        const auto delays = clock.pendingDelays();
        return !delays.empty() && delays.front() <= 1200ms;
    };
    // Ends on either outcome, so that a retry left waiting shows up in the next check with its own
    // message.
    ASSERT_TRUE(driveUntil([&] { return get.done() || retryWaiting(); }));
    ASSERT_TRUE(get.done()) << "a retry still waits on the clock";
    ASSERT_TRUE(get.state->failure);
    EXPECT_EQ(get.state->failure->kind(), HttpFailureKind::connectionError);
    EXPECT_EQ((*get.state->failure->request().marks)[kRetryAttemptMark], 2);
    EXPECT_FALSE(reachable());
}

TEST_F(InterceptorChainTest, RetryAfterSetsTheWait)
{
    TestResponse unavailable = status(503);
    // The header gives seconds: 3 becomes a wait of 3000 ms in place of the usual 600.
    unavailable.headers = {{"Retry-After", "3"}};
    server.enqueue(unavailable);
    server.enqueue(status(200));
    Pending get = start(general().get(QStringLiteral("/api/x")));
    awaitRequests(1);
    awaitPendingDelays({3000ms});
    clock.advance(3000ms);
    awaitDone(get);
    EXPECT_EQ(get.status(), 200);
}

TEST_F(InterceptorChainTest, AnExpiredTokenIsRenewedOnceAndReplayedOnce)
{
    storeSession(QStringLiteral("old"));
    onRefresh = [this]() -> QCoro::Task<bool> {
        storeSession(QStringLiteral("new"));
        co_return true;
    };
    // The server refuses the new token as well, so without a limit renewal and replay would go
    // round for ever. The request that ends up in the failure carries `kAuthRetriedMark`, the sign
    // that its one replay is spent.
    server.setHandler([](const TestRequest&) { return status(401, R"({"message":"no"})"); });

    Pending get = start(general().get(QStringLiteral("/api/me/preferences")));
    awaitDone(get);
    EXPECT_EQ(refreshCalls, 1);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer old");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer new");
    ASSERT_TRUE(get.state->failure);
    EXPECT_EQ(get.status(), 401) << "the replay's own 401 reaches the caller";
    EXPECT_EQ((*get.state->failure->request().marks)[kAuthRetriedMark], true);
}

TEST_F(InterceptorChainTest, AFailedRenewalPassesTheFirst401On)
{
    storeSession(QStringLiteral("old"));
    // No `onRefresh` is set here. The attempt is counted, but without a renewed session there is
    // no replay, and the body of this first answer must survive the attempt.
    server.enqueue(status(401, R"({"message":"first"})"));
    Pending get = start(general().get(QStringLiteral("/api/x")));
    awaitDone(get);
    EXPECT_EQ(refreshCalls, 1);
    EXPECT_EQ(server.requestCount(), 1);
    ASSERT_TRUE(get.state->failure);
    EXPECT_EQ((*get.state->failure->response()->data)["message"], "first");
}

TEST_F(InterceptorChainTest, ATokenRequestAnswered401StartsNoRenewal)
{
    // A 401 from the token endpoint refuses the sign-in itself and does not mean that a session
    // has expired, so there is nothing to renew.
    server.enqueue(status(401, R"({"error":"invalid_client"})"));
    Pending token =
        start(hub().post(QStringLiteral("/oauth/token"), Json{{"grant_type", "password"}}));
    awaitDone(token);
    EXPECT_EQ(refreshCalls, 0);
    EXPECT_EQ(token.status(), 401);
}

TEST_F(InterceptorChainTest, Concurrent401sShareOneRenewal)
{
    storeSession(QStringLiteral("old"));
    onRefresh = [this]() -> QCoro::Task<bool> {
        // Sleeping on the fake clock holds the renewal open until the test has seen both requests
        // join it.
        co_await clock.sleep(100ms);
        storeSession(QStringLiteral("new"));
        co_return true;
    };
    // Answers by token instead of from a queue, so the result does not depend on the order in
    // which the two clients' requests arrive.
    server.setHandler([](const TestRequest& request) {
        return request.header("Authorization") == "Bearer new" ? status(200) : status(401);
    });

    Pending first = start(general().get(QStringLiteral("/api/a")));
    Pending second = start(hub().get(QStringLiteral("/api/b")));
    const auto shared = container->read(sharedTokenRefreshProvider);
    // Both callers must be waiting before the clock moves. Otherwise the renewal could end before
    // the second 401 came in, and sharing would go untested.
    ASSERT_TRUE(testing::driveUntil([&] { return shared->callersOfRunningRefresh() == 2; }));
    clock.advance(100ms);
    awaitDone(first);
    awaitDone(second);

    EXPECT_EQ(refreshCalls, 1);
    EXPECT_EQ(first.status(), 200);
    EXPECT_EQ(second.status(), 200);
    int replays = 0;
    for (const auto& request : server.requests())
        replays += request.header("Authorization") == "Bearer new";
    EXPECT_EQ(replays, 2);
}

TEST_F(InterceptorChainTest, TheProbeIsRetriedBeforeItCountsAsFailed)
{
    // A server that has gone away: connections are refused.
    const testing::RefusingPort gone;
    const QString closedBase = gone.baseUrl();
    container = makeContainer(closedBase);
    const ConnectionProbe probe = container->read(connectionProbeProvider);

    struct Outcome
    {
        bool done = false;
        bool failed = false;
    };
    // Shared with the coroutine, so that the result stays valid if a failed assertion leaves the
    // test while the probe is still running.
    auto outcome = std::make_shared<Outcome>();
    [](ConnectionProbe p, std::shared_ptr<Outcome> o) -> QCoro::Task<> {
        try {
            co_await p();
        } catch (const HttpFailure&) {
            o->failed = true;
        }
        o->done = true;
    }(probe, outcome);

    awaitPendingDelays({600ms});
    EXPECT_TRUE(reachable()) << "a failure that is being retried is not reported yet";
    clock.advance(600ms);
    awaitPendingDelays({1200ms});
    clock.advance(1200ms);
    ASSERT_TRUE(testing::driveUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->failed);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(reachable());
    // Unreachable now: the next probe is one recheck interval away.
    EXPECT_EQ(clock.pendingDelays(), std::vector<std::chrono::milliseconds>{15000ms});
}

TEST(ConnectionStatusInterceptorTest, ReportsOnlyAnswersAndConnectionFailures)
{
    struct Case
    {
        const char* name;
        HttpFailureKind kind;
        bool answered;
        int reachable;
        int unreachable;
    };
    // An answer means reachable even with an error status. Without one, a refused connection or a
    // receive time-out means unreachable, while a cancelled request, a bad certificate or another
    // error says nothing about the server and reports neither.
    const Case cases[] = {
        {"answered with an error status", HttpFailureKind::badResponse, true, 1, 0},
        {"connection refused", HttpFailureKind::connectionError, false, 0, 1},
        {"receive time-out", HttpFailureKind::receiveTimeout, false, 0, 1},
        {"cancelled", HttpFailureKind::cancelled, false, 0, 0},
        {"bad certificate", HttpFailureKind::badCertificate, false, 0, 0},
        {"other", HttpFailureKind::other, false, 0, 0},
    };
    for (const auto& c : cases) {
        int reachable = 0;
        int unreachable = 0;
        ConnectionStatusInterceptor interceptor([&] { ++reachable; }, [&] { ++unreachable; });
        HttpRequest request;
        request.method = QStringLiteral("GET");
        std::optional<HttpResponse> response;
        if (c.answered) {
            response.emplace();
            response->status = 500;
        }
        const ErrorOutcome outcome =
            testing::syncAwait(interceptor.onError(HttpFailure(request, response, c.kind, {})));
        // The interceptor reports and steps aside: the failure must go on to the caller and not be
        // turned into a response.
        EXPECT_TRUE(std::holds_alternative<HttpFailure>(outcome)) << c.name;
        EXPECT_EQ(reachable, c.reachable) << c.name;
        EXPECT_EQ(unreachable, c.unreachable) << c.name;
    }
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// What a repository shows for a failed request: the server's first usable text, else the
// fallback. Whatever the server sends, the caller gets a text and never a crash.
TEST_F(InterceptorChainTest, MalformedErrorBodiesFallBackToTheGenericText)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::string contentType;
        std::optional<QString> serverText;
    };
    // The content type does not settle the matter: cut-off JSON and an empty body are both sent as
    // application/json and end in the fallback, which an empty `serverText` stands for.
    // `{"a":[{"x":1}],"b":[2]}` has items but no text among them, so it ends there too.
    const Case cases[] = {
        {"html page", "<html><body>Bad Gateway</body></html>", "text/html", std::nullopt},
        {"truncated json", R"({"message": "cut)", "application/json", std::nullopt},
        {"json list", R"(["a","b"])", "application/json", std::nullopt},
        {"empty body", "", "application/json", std::nullopt},
        {"errors as a list", R"({"errors":["x"],"message":"پیام"})", "application/json",
         QStringLiteral("پیام")},
        {"non-text items", R"({"errors":{"a":[{"x":1}],"b":[2]}})", "application/json",
         std::nullopt},
        {"field message", R"({"errors":{"mobile":["شماره نادرست است."]}})", "application/json",
         QStringLiteral("شماره نادرست است.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(testing::TestResponse(422, c.body, c.contentType));
        try {
            syncAwait(general().post(QStringLiteral("/api/parties"), Json::object()));
            ADD_FAILURE() << "a 422 must fail";
        } catch (const HttpFailure& failure) {
            ASSERT_TRUE(failure.response());
            const auto text = firstApiErrorMessage(readErrorBody(failure.response()->data));
            EXPECT_EQ(text, c.serverText);
            // Compares the final text: the server's own if there is one, otherwise the generic one
            // and not the connection text, because a response is attached.
            EXPECT_EQ(text.value_or(apiFallbackMessage(failure)),
                      c.serverText.value_or(genericFallbackText()));
        }
    }
}

TEST_F(InterceptorChainTest, ASuccessThatIsNotJsonIsAFailureWithTheAnswerAttached)
{
    server.enqueue(testing::TestResponse(200, "<html>maintenance</html>", "text/html"));
    try {
        syncAwait(general().get(QStringLiteral("/api/products")));
        ADD_FAILURE() << "must fail";
    } catch (const HttpFailure& failure) {
        EXPECT_TRUE(failure.response());
        EXPECT_EQ(apiFallbackMessage(failure), genericFallbackText());
    }
    EXPECT_TRUE(reachable()) << "the server did answer";
}

TEST(StartupEntries, FailWithTheirTextWhenNotOverridden)
{
    // Built without overrides, so reading an entry runs into its own failing default.
    ProviderContainer container;
    // Returns the exception's text, or "no failure" when the read succeeds, so a read that does
    // not throw shows up as a plain text mismatch.
    const auto failureOf = [&](auto read) -> std::string {
        try {
            read();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no failure";
    };
    EXPECT_EQ(failureOf([&] { container.read(hubBaseUrlProvider); }),
              "hubBaseUrlProvider must be overridden at app startup.");
    EXPECT_EQ(failureOf([&] { container.read(generalApiBaseUrlProvider); }),
              "generalApiBaseUrlProvider must be overridden at app startup.");
    EXPECT_EQ(failureOf([&] { container.read(oauthClientIdProvider); }),
              "oauthClientIdProvider must be overridden at app startup.");
    EXPECT_EQ(failureOf([&] { container.read(sharedPreferencesProvider); }),
              "sharedPreferencesProvider must be overridden at app startup.");
    EXPECT_EQ(failureOf([&] { container.read(appSlugProvider); }),
              "appSlugProvider must be overridden at app startup.");
    // A client needs its base URL, so it fails the same way.
    EXPECT_EQ(failureOf([&] { container.read(generalApiClientProvider); }),
              "generalApiBaseUrlProvider must be overridden at app startup.");
}

} // namespace
} // namespace orvane
