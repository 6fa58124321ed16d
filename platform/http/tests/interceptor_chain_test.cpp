// The order of the interceptor steps, resolving and replacing failures, re-sends through the
// whole chain, and what a dying client does to the chains still running.
#include "platform/http/tests/http_test_support.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::awaitFailure;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;
using Log = std::vector<std::string>;

// Logs each step; request steps also sign a header so the order shows on the wire.
class RecordingInterceptor : public Interceptor
{
public:
    RecordingInterceptor(std::string name, std::shared_ptr<Log> log)
        : m_name(std::move(name)), m_log(std::move(log))
    {
    }

    // Appends its name to what X-Seen already holds, so A, B and C leave ABC. A missing header
    // reads as empty text. On a re-send the old value is still there and grows: R becomes RR.
    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override
    {
        m_log->push_back(m_name + ":request");
        const QString seen = request.headers.value("X-Seen").value_or(QString());
        request.headers.set("X-Seen", seen + QString::fromStdString(m_name));
        co_return request;
    }

    // Builds up via in the body the same way. The data must be a JSON object here, since value()
    // throws on other types, so tests that get as far as this step answer with an object.
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override
    {
        m_log->push_back(m_name + ":response");
        (*response.data)["via"] = response.data->value("via", std::string()) + m_name;
        co_return response;
    }

    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        m_log->push_back(m_name + ":error");
        co_return failure;
    }

private:
    std::string m_name;
    std::shared_ptr<Log> m_log;
};

// Either rescues a failure with its own response or swaps it for another.
class ErrorRewriter : public Interceptor
{
public:
    explicit ErrorRewriter(bool resolve) : m_resolve(resolve) {}

    // Returning a response ends the error steps; returning a failure hands it to the next
    // interceptor. The replacement keeps the original request and response, so the server's status
    // can still be read from it.
    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        if (m_resolve) {
            HttpResponse rescued;
            rescued.status = 299;
            rescued.data = Json("rescued");
            rescued.request = failure.request();
            co_return rescued;
        }
        co_return HttpFailure(failure.request(), failure.response(), HttpFailureKind::other,
                              "replaced");
    }

private:
    bool m_resolve;
};

// Replays a 401 once with a mark set, the way a token refresh does.
class ReplayOnce : public Interceptor
{
public:
    // Holds a reference to the caller's pointer variable, not a copy, so that variable must still
    // exist whenever onError runs.
    ReplayOnce(HttpClient*& client, bool catchFailure)
        : m_client(client), m_catchFailure(catchFailure)
    {
    }

    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        // Passes on failures without a response, statuses other than 401, and requests already
        // marked. The mark is what ends the recursion: the re-send runs this same step again, and
        // a second 401 would otherwise be replayed in its turn.
        if (!failure.response() || failure.response()->status != 401 ||
            failure.request().marks->contains("replayed"))
            co_return failure;
        // This is the request as the request steps left it, including the headers they set, and
        // not as the caller first built it.
        HttpRequest again = failure.request();
        (*again.marks)["replayed"] = true;
        // Without m_catchFailure a failed re-send leaves this step as a thrown HttpFailure; with
        // it, the same failure is returned as the outcome.
        if (!m_catchFailure)
            co_return co_await m_client->send(again);
        try {
            co_return co_await m_client->send(again);
        } catch (const HttpFailure& replayFailure) {
            co_return replayFailure;
        }
    }

private:
    HttpClient*& m_client;
    bool m_catchFailure;
};

// Counts the sends that pass it, numbering each on the wire.
class AttemptStamp : public Interceptor
{
public:
    // The counter belongs to the interceptor and not to the request, so it goes on counting over
    // re-sends. set() replaces the number a re-sent request still carries: 1 becomes 2.
    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override
    {
        request.headers.set("X-Attempt", QString::number(++m_attempts));
        co_return request;
    }

private:
    int m_attempts = 0;
};

// The test and the recorders share m_log, so it outlives a client that a test destroys or
// replaces. The server, as a base, is up before m_client is made.
class InterceptorChainTest : public ::testing::Test, protected testing::HttpServerFixture
{
protected:
    InterceptorChainTest() : m_client(makeClient(clientOptions())) {}

    void addRecorders(std::initializer_list<std::string> names)
    {
        for (const auto& name : names)
            m_client->addInterceptor(std::make_shared<RecordingInterceptor>(name, m_log));
    }

    std::shared_ptr<Log> m_log = std::make_shared<Log>();
    std::unique_ptr<HttpClient> m_client;
};

TEST_F(InterceptorChainTest, StepsRunInChainOrder)
{
    addRecorders({"A", "B", "C"});
    ASSERT_EQ(m_client->interceptors().size(), 3u);

    // Response steps run in the same order as request steps, not reversed. Each adds its name, so
    // via goes A, AB, ABC.
    m_server.enqueue({200, R"({"id":1})"});
    const HttpResponse response = syncAwait(m_client->get("/ok"));
    EXPECT_THAT(*m_log, ElementsAre("A:request", "B:request", "C:request", "A:response",
                                    "B:response", "C:response"));
    EXPECT_EQ(*response.data, Json::parse(R"({"id":1,"via":"ABC"})"));
    EXPECT_EQ(m_server.requests().back().header("X-Seen"), "ABC");

    m_log->clear();
    m_server.enqueue({500, R"({"message":"down"})"});
    const HttpFailure failure = awaitFailure(m_client->get("/fails"));
    EXPECT_THAT(*m_log, ElementsAre("A:request", "B:request", "C:request", "A:error", "B:error",
                                    "C:error"));
    EXPECT_EQ(failure.kind(), HttpFailureKind::badResponse);
    EXPECT_EQ(failure.request().headers.value("X-Seen"), QString("ABC"));
}

// trySend runs the same chain and ends as send() does, with the failure handed back instead
// of thrown; what an interceptor itself throws still comes as thrown.
TEST_F(InterceptorChainTest, TrySendHandsBackWhatSendWouldThrow)
{
    addRecorders({"A"});
    struct Case
    {
        int status;
        Log log;
    };
    const std::vector<Case> cases{
        {200, {"A:request", "A:response"}},
        {500, {"A:request", "A:error"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.status);
        m_log->clear();
        m_server.enqueue({testCase.status, R"({"id":1})"});
        const HttpOutcome outcome = syncAwait(m_client->trySend([] {
            HttpRequest request;
            request.method = "GET";
            request.path = "/x";
            return request;
        }()));
        EXPECT_EQ(*m_log, testCase.log);
        if (testCase.status == 200) {
            ASSERT_TRUE(std::holds_alternative<HttpResponse>(outcome));
            EXPECT_EQ(*std::get<HttpResponse>(outcome).data, Json::parse(R"({"id":1,"via":"A"})"));
        } else {
            ASSERT_TRUE(std::holds_alternative<HttpFailure>(outcome));
            const HttpFailure& failure = std::get<HttpFailure>(outcome);
            EXPECT_EQ(failure.kind(), HttpFailureKind::badResponse);
            ASSERT_TRUE(failure.response());
            EXPECT_EQ(failure.response()->status, 500);
            EXPECT_EQ(failure.request().headers.value("X-Seen"), QString("A"));
        }
    }

    class Refusing : public Interceptor
    {
    public:
        QCoro::Task<HttpRequest> onRequest(HttpRequest) override
        {
            // The co_return below is not reached, but it makes this function a coroutine, so the
            // exception is kept in the task and comes out when that is awaited instead of at the
            // call.
            throw std::logic_error("refused");
            co_return HttpRequest();
        }
    };
    m_client->addInterceptor(std::make_shared<Refusing>());
    // A logic_error is not an HttpFailure, so it has no place in the outcome and is thrown through
    // trySend.
    EXPECT_THROW(syncAwait(m_client->trySend(HttpRequest())), std::logic_error);
}

TEST_F(InterceptorChainTest, AnErrorStepResolvesOrReplacesTheFailure)
{
    struct Case
    {
        bool resolve;
        Log log;
    };
    // The rewriter stands between A and C and logs nothing itself. Once it resolves the failure,
    // C:error does not run, and neither does a response step for the rescued response; when it
    // replaces the failure, C still sees the new one.
    const std::vector<Case> cases{
        {true, {"A:request", "C:request", "A:error"}},
        {false, {"A:request", "C:request", "A:error", "C:error"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.resolve ? "resolve" : "replace");
        m_log->clear();
        // Each case needs a new client, or the second would run with the interceptors of both.
        m_client = makeClient(clientOptions());
        m_client->addInterceptor(std::make_shared<RecordingInterceptor>("A", m_log));
        m_client->addInterceptor(std::make_shared<ErrorRewriter>(testCase.resolve));
        m_client->addInterceptor(std::make_shared<RecordingInterceptor>("C", m_log));
        m_server.enqueue({503, ""});

        auto task = m_client->get("/x");
        if (testCase.resolve) {
            const HttpResponse response = syncAwait(std::move(task));
            EXPECT_EQ(response.status, 299);
            EXPECT_EQ(*response.data, "rescued");
        } else {
            const HttpFailure failure = awaitFailure(std::move(task));
            EXPECT_EQ(failure.kind(), HttpFailureKind::other);
            EXPECT_EQ(failure.message(), QString("replaced"));
            ASSERT_TRUE(failure.response());
            EXPECT_EQ(failure.response()->status, 503);
        }
        EXPECT_EQ(*m_log, testCase.log);
    }
}

TEST_F(InterceptorChainTest, AReSendDispatchesTheSameRequestThroughTheWholeChain)
{
    HttpClient* client = m_client.get();
    m_client->addInterceptor(std::make_shared<AttemptStamp>());
    m_client->addInterceptor(std::make_shared<ReplayOnce>(client, true));
    addRecorders({"R"});
    m_server.enqueue({401, R"({"message":"expired"})"});
    m_server.enqueue({200, R"({"ok":true})"});

    HttpRequest request;
    request.method = "PATCH";
    request.path = "/items/7";
    request.query = {{"q", "a+b"}};
    request.headers.set("Idempotency-Key", "0123456789abcdef");
    request.body = Json{{"name", "نام"}, {"count", 2}};
    (*request.marks)["origin"] = "caller";
    // The first send gets 401, and ReplayOnce sends again from inside its error step. That inner
    // send runs the full chain and its 200 passes R's response step. The outer send returns the
    // result as it is, which is why via is R and not RR.
    const HttpResponse response = syncAwait(m_client->send(request));

    EXPECT_EQ(*response.data, Json::parse(R"({"ok":true,"via":"R"})"));
    EXPECT_EQ(*response.request.marks, Json::parse(R"({"origin":"caller","replayed":true})"));
    // The first failure was resolved by the replay, so the later error step never saw it.
    EXPECT_THAT(*m_log, ElementsAre("R:request", "R:request", "R:response"));

    const auto received = m_server.requests();
    ASSERT_EQ(received.size(), 2u);
    for (const auto& sent : received) {
        EXPECT_EQ(sent.method, "PATCH");
        EXPECT_EQ(sent.path, "/items/7");
        EXPECT_EQ(sent.rawQuery, "q=a%2Bb");
        EXPECT_EQ(sent.body, R"({"name":"نام","count":2})");
        EXPECT_EQ(sent.header("Idempotency-Key"), "0123456789abcdef");
        // Marks stay inside the process. The header values are searched for replayed and caller,
        // the texts that would give a leaked mark away.
        for (const auto& [name, value] : sent.headers) {
            EXPECT_EQ(value.find("replayed"), std::string::npos) << name;
            EXPECT_EQ(value.find("caller"), std::string::npos) << name;
        }
    }
    // The re-send starts from the request as it was sent, and every request step runs again.
    EXPECT_EQ(received[0].header("X-Seen"), "R");
    EXPECT_EQ(received[1].header("X-Seen"), "RR");
    EXPECT_EQ(received[0].header("X-Attempt"), "1");
    EXPECT_EQ(received[1].header("X-Attempt"), "2");
}

TEST_F(InterceptorChainTest, AFailedReSendRunsTheErrorStepsAgainAndReplacesTheFailure)
{
    HttpClient* client = m_client.get();
    // The replay lets the re-send's failure escape: that counts as passing it on.
    m_client->addInterceptor(std::make_shared<ReplayOnce>(client, false));
    addRecorders({"R"});
    m_server.enqueue({401, R"({"n":1})"});
    m_server.enqueue({401, R"({"n":2})"});

    // Both 401s reach ReplayOnce. The inner one is marked and passed on, so R logs an error and
    // the inner send throws; that exception leaves the outer error step and R logs again, now for
    // the outer chain. The caller gets the failure with n 2, and no third request goes out.
    const HttpFailure failure = awaitFailure(m_client->get("/me"));
    ASSERT_TRUE(failure.response());
    EXPECT_EQ(*failure.response()->data, (Json{{"n", 2}}));
    EXPECT_EQ(failure.request().marks->value("replayed", false), true);
    EXPECT_THAT(*m_log, ElementsAre("R:request", "R:request", "R:error", "R:error"));
    EXPECT_EQ(m_server.requestCount(), 2);
}

TEST_F(InterceptorChainTest, ADestroyedClientCancelsItsRequestLaterAndRunsNoMoreSteps)
{
    addRecorders({"R"});
    m_server.setHandler([](const TestRequest&) {
        return TestResponse{200, "{}", "application/json", {}, 10s};
    });

    // The caller awaits already, so a resumption inside the destructor would show.
    auto heard = std::make_shared<std::optional<HttpFailure>>();
    // The lambda object is gone once this statement ends, while its coroutine runs on. Parameters
    // are kept in the coroutine's own frame; captures would live in the lambda and dangle, so the
    // task and the shared result are passed in as arguments.
    auto caller = [](QCoro::Task<HttpResponse> task,
                     std::shared_ptr<std::optional<HttpFailure>> into) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const HttpFailure& failure) {
            into->emplace(failure);
        }
    }(m_client->get("/slow"), heard);
    // Waits until the request has reached the server, so that it is in flight. At most 500 rounds
    // are made, and the ASSERT below stops the test if that was not enough.
    for (int i = 0; i < 500 && m_server.requestCount() == 0; ++i) {
        testing::processEvents(1);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(m_server.requestCount(), 1);

    // Destroying the client cancels the request, but the caller must hear of it from a later turn
    // of the event loop: resuming here would run caller code while the client is being torn down.
    m_client.reset();
    EXPECT_FALSE(*heard) << "the caller resumed inside the client's destructor";
    ASSERT_TRUE(testing::driveUntil([&] { return heard->has_value(); }));
    const HttpFailure& failure = **heard;
    EXPECT_EQ(failure.kind(), HttpFailureKind::cancelled);
    EXPECT_FALSE(failure.response());
    EXPECT_EQ(failure.request().path, "/slow");
    EXPECT_THAT(*m_log, ElementsAre("R:request"));
    testing::processEvents();
}

// Holds its step until the gate timer fires.
class GatedInterceptor : public Interceptor
{
public:
    // The timer is held by reference and must outlive a step that waits on it.
    GatedInterceptor(QTimer& gate, bool atRequest) : m_gate(gate), m_atRequest(atRequest) {}

    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override
    {
        if (m_atRequest)
            co_await qCoro(&m_gate).waitForTimeout();
        co_return request;
    }

    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        if (!m_atRequest)
            co_await qCoro(&m_gate).waitForTimeout();
        co_return failure;
    }

private:
    QTimer& m_gate;
    bool m_atRequest;
};

TEST_F(InterceptorChainTest, AClientDestroyedDuringAStepRunsNoLaterStep)
{
    struct Case
    {
        bool atRequest;
        int requestsSent;
        Log log;
    };
    // The gate stands before R. Held in the request step, nothing is sent and R logs nothing; held
    // in the error step, one request has gone out and R has logged it, but R:error must not
    // follow.
    const std::vector<Case> cases{
        {true, 0, {}},
        {false, 1, {"R:request"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.atRequest ? "held in a request step" : "held in an error step");
        // Both cases use the same server and its count keeps rising, so each case measures from
        // here.
        const int before = m_server.requestCount();
        m_log->clear();
        m_client = makeClient(clientOptions());
        // Armed far out; restarting it at zero opens it without a real wait.
        QTimer gate;
        gate.setSingleShot(true);
        gate.start(1h);
        m_client->addInterceptor(std::make_shared<GatedInterceptor>(gate, testCase.atRequest));
        addRecorders({"R"});
        m_server.enqueue({500, ""});

        auto task = m_client->get("/held");
        for (int i = 0; i < 500 && m_server.requestCount() - before < testCase.requestsSent; ++i) {
            testing::processEvents(1);
            std::this_thread::sleep_for(1ms);
        }
        testing::processEvents();
        // The order matters: the client goes first, then the gate opens, so the step resumes with
        // its client already gone. The timer fires once awaitFailure runs the event loop, and the
        // chain must then end as cancelled without taking another step.
        m_client.reset();
        gate.start(0);

        const HttpFailure failure = awaitFailure(std::move(task));
        EXPECT_EQ(failure.kind(), HttpFailureKind::cancelled);
        EXPECT_EQ(m_server.requestCount() - before, testCase.requestsSent);
        EXPECT_EQ(*m_log, testCase.log);
    }
}

} // namespace
} // namespace orvane
