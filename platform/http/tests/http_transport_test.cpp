// What the client puts on the wire and how it reads the answer, against a real local server.
#include "platform/http/tests/http_test_support.h"
#include "platform/testing/off_thread_probes.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::awaitFailure;
using testing::FinishedReplies;
using testing::HeldPool;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;
using testing::toStd;

// The server is a base class, so it is up before m_client asks for its base URL and goes down
// after m_client is destroyed.
class HttpTransportTest : public ::testing::Test, protected testing::HttpServerFixture
{
protected:
    HttpTransportTest() : m_client(makeClient(clientOptions())) {}

    // For tests that send exactly one request. It uses EXPECT because ASSERT needs a void
    // function, and returns an empty request when nothing arrived so that the caller's checks fail
    // instead of reading from an empty list.
    TestRequest onlyRequest() const
    {
        const auto received = m_server.requests();
        EXPECT_EQ(received.size(), 1u);
        return received.empty() ? TestRequest{} : received.front();
    }

    std::unique_ptr<HttpClient> m_client;
};

TEST_F(HttpTransportTest, QueryParametersArriveInOrderAndFullyPercentEncoded)
{
    struct Case
    {
        QueryParameters query;
        std::string rawQuery;
    };
    // Everything but letters, digits and ~-._ is escaped, as UTF-8 bytes: the first letter of the
    // Persian word becomes %D8%B3. A plus goes out as %2B, since many servers read a bare one as a
    // space. In the z, a, z case the repeated key and its place must survive, which a sorted or
    // unique-key map would lose.
    const std::vector<Case> cases{
        {{{"q", "a+b"}}, "q=a%2Bb"},
        {{{"q", " two words "}}, "q=%20two%20words%20"},
        {{{"q", "سلام"}}, "q=%D8%B3%D9%84%D8%A7%D9%85"},
        {{{"filter", "x=1&y=2"}, {"page", "2"}}, "filter=x%3D1%26y%3D2&page=2"},
        {{{"z", "1"}, {"a", "2"}, {"z", "3"}}, "z=1&a=2&z=3"},
        {{{"a b", "~-._"}}, "a%20b=~-._"},
        {{{"path", "/x?y#z"}}, "path=%2Fx%3Fy%23z"},
    };
    for (const auto& testCase : cases) {
        m_server.enqueue({});
        syncAwait(m_client->get("/search", testCase.query));
        const auto received = m_server.requests();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back().rawQuery, testCase.rawQuery);
        EXPECT_EQ(received.back().path, "/search");
    }
}

TEST_F(HttpTransportTest, PathIsJoinedToTheBaseUrlAsText)
{
    struct Case
    {
        QString baseSuffix;
        QString path;
        std::string arrivedPath;
    };
    // Slashes at the end of the base are dropped before the path is added, so /base// and /api/x
    // give /base/api/x. Standard URL resolution would give /api/x instead, as a path with a
    // leading slash replaces the base's own path.
    const std::vector<Case> cases{
        {"/base/", "/api/x", "/base/api/x"},
        {"/base", "/api/x", "/base/api/x"},
        {"/base//", "/api/x", "/base/api/x"},
        {"", "/api/x", "/api/x"},
        {"/", "/up", "/up"},
    };
    for (const auto& testCase : cases) {
        HttpClientOptions options;
        options.baseUrl = m_server.baseUrl() + testCase.baseSuffix;
        HttpClient client(options);
        m_server.enqueue({});
        syncAwait(client.get(testCase.path));
        EXPECT_EQ(m_server.requests().back().path, testCase.arrivedPath)
            << toStd(options.baseUrl) << " + " << toStd(testCase.path);
    }
}

TEST_F(HttpTransportTest, AnEmptyBaseUrlTakesAbsoluteUrls)
{
    // With no base, the path argument is the whole URL, and the query is still appended to it.
    HttpClient client(HttpClientOptions{});
    m_server.enqueue({200, R"({"ok":true})"});
    const HttpResponse response =
        syncAwait(client.get(m_server.baseUrl() + "/absolute", {{"k", "v"}}));
    EXPECT_EQ(*response.data, Json::parse(R"({"ok":true})"));
    EXPECT_EQ(onlyRequest().path, "/absolute");
    EXPECT_EQ(onlyRequest().rawQuery, "k=v");
}

TEST_F(HttpTransportTest, BodiesGoOutWithTheirMethod)
{
    using Call = std::function<QCoro::Task<HttpResponse>(HttpClient&, HttpBody)>;
    struct Case
    {
        std::string method;
        Call call;
        HttpBody body;
        std::string arrivedBody;
        bool json;
    };
    // The keys are not in alphabetical order: the text must arrive with zeta before alpha, so the
    // body type has to keep insertion order. The Arabic-script letter must go out as raw UTF-8,
    // not as an escape sequence.
    const Json ordered = Json::parse(R"({"zeta":1,"alpha":"آ","list":[1,2]})");
    const std::string orderedText = R"({"zeta":1,"alpha":"آ","list":[1,2]})";
    // An empty {} means no body at all, while Json::array() is a body that happens to be empty: it
    // goes out as [] with a JSON content type. Both POST and DELETE appear with and without a
    // body.
    const std::vector<Case> cases{
        {"POST", [](HttpClient& c, HttpBody b) { return c.post("/r", b); }, ordered, orderedText,
         true},
        {"POST", [](HttpClient& c, HttpBody b) { return c.post("/r", b); }, {}, "", false},
        {"PUT", [](HttpClient& c, HttpBody b) { return c.put("/r", b); }, ordered, orderedText,
         true},
        {"PATCH", [](HttpClient& c, HttpBody b) { return c.patch("/r", b); }, Json::array(), "[]",
         true},
        {"DELETE", [](HttpClient& c, HttpBody b) { return c.del("/r", b); }, Json{{"ids", {1, 2}}},
         R"({"ids":[1,2]})", true},
        {"DELETE", [](HttpClient& c, HttpBody b) { return c.del("/r", b); }, {}, "", false},
    };
    for (const auto& testCase : cases) {
        m_server.enqueue({});
        syncAwait(testCase.call(*m_client, testCase.body));
        const TestRequest received = m_server.requests().back();
        SCOPED_TRACE(testCase.method + " " + testCase.arrivedBody);
        EXPECT_EQ(received.method, testCase.method);
        EXPECT_EQ(received.body, testCase.arrivedBody);
        if (testCase.json) {
            EXPECT_EQ(received.header("content-type"), "application/json");
        } else {
            EXPECT_FALSE(received.hasHeader("content-type"));
            // A bodiless POST must say so, or the server waits for a body.
            if (testCase.method == "POST") {
                EXPECT_EQ(received.header("content-length"), "0");
            }
        }
    }
}

TEST_F(HttpTransportTest, RequestHeadersOverrideDefaultsWithoutRegardToCase)
{
    HttpClientOptions options = clientOptions();
    options.defaultHeaders = {{"Accept", "application/json"}, {"X-Client", "default"}};
    auto client = makeClient(options);
    m_server.enqueue({});

    RequestOptions requestOptions;
    requestOptions.headers = {{"x-client", "mine"}, {"Idempotency-Key", "abc"}};
    syncAwait(client->get("/h", {}, requestOptions));

    const TestRequest received = onlyRequest();
    EXPECT_EQ(received.header("Accept"), "application/json");
    EXPECT_EQ(received.header("X-Client"), "mine");
    // Looking up X-Client alone might not show a default sent beside the override, so both
    // spellings are counted: one header gives 1, two would give 2.
    EXPECT_EQ(received.headers.count("x-client") + received.headers.count("X-Client"), 1u);
    EXPECT_EQ(received.header("Idempotency-Key"), "abc");
}

TEST_F(HttpTransportTest, MultipartSendsOrderedFieldsThenNamedFilesEveryTime)
{
    HttpRequest request;
    request.method = "POST";
    request.path = "/upload";
    // The empty note must arrive as a part of its own and not be skipped. The PNG bytes contain a
    // zero, so the length 6 is given; without it QByteArray would stop after the fourth byte.
    request.body = MultipartBody{{{"title", "فاکتور"}, {"amount", "1200"}, {"note", ""}},
                                 {{"logo", "لوگو.png", QByteArray("\x89PNG\0\x01", 6)},
                                  {"doc", "a \"b\".txt", QByteArray("text")}}};
    ASSERT_TRUE(request.isMultipart());

    // The same request twice: a multipart body must not be used up by the first send.
    for (int i = 0; i < 2; ++i) {
        m_server.enqueue({});
        syncAwait(m_client->send(request));
    }

    const auto received = m_server.requests();
    ASSERT_EQ(received.size(), 2u);
    for (const auto& sent : received) {
        EXPECT_EQ(sent.method, "POST");
        EXPECT_NE(sent.header("Content-Type").find("multipart/form-data; boundary="),
                  std::string::npos);
        // Three fields, then two files: parts 0 to 2 match the fields by index, 3 and 4 are the
        // files. It is an ASSERT because the indexing below needs all five.
        ASSERT_EQ(sent.parts.size(), 5u);
        const std::vector<std::pair<std::string, std::string>> fields{
            {"title", "فاکتور"}, {"amount", "1200"}, {"note", ""}};
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(sent.parts[i].name, fields[i].first);
            EXPECT_EQ(sent.parts[i].content, fields[i].second);
            EXPECT_EQ(sent.parts[i].fileName, "");
        }
        EXPECT_EQ(sent.parts[3].name, "logo");
        EXPECT_EQ(sent.parts[3].fileName, "لوگو.png");
        EXPECT_EQ(sent.parts[3].contentType, "");
        EXPECT_EQ(sent.parts[3].content, std::string("\x89PNG\0\x01", 6));
        EXPECT_EQ(sent.parts[4].name, "doc");
        EXPECT_EQ(sent.parts[4].fileName, "a %22b%22.txt");
        EXPECT_EQ(sent.parts[4].content, "text");
    }
}

// A file name is the user's: whatever it holds, it stays inside its quoted value and the parts
// around it arrive whole.
TEST_F(HttpTransportTest, MultipartFileNamesStayInsideTheirHeader)
{
    struct Case
    {
        const char* name;
        QString fileName;
        std::string sent;
    };
    // Backslash, quote, CR, LF and tab become %5C, %22, %0D, %0A and %09; spaces, colons, slashes
    // and Persian letters pass through. In the line break case a raw quote and CRLF would close
    // the value and start a second Content-Type header, but escaped they stay part of the name.
    const std::vector<Case> cases{
        {"a trailing backslash", QStringLiteral("scan.pdf\\"), "scan.pdf%5C"},
        {"an escaped quote", QStringLiteral("a\\\"b.pdf"), "a%5C%22b.pdf"},
        {"a header after a line break", QStringLiteral("x.pdf\"\r\nContent-Type: text/html"),
         "x.pdf%22%0D%0AContent-Type: text/html"},
        {"a tab", QStringLiteral("a\tb.png"), "a%09b.png"},
        {"a Persian name", QStringLiteral("رسید خرید.pdf"), "رسید خرید.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request;
        request.method = "POST";
        request.path = "/upload";
        // The part after the file shows whether its header spilled over: a name that broke out
        // would change what arrives in parts 1 and 2.
        request.body = MultipartBody{{{"note", "n"}},
                                     {{"file", c.fileName, QByteArray("%PDF-1.4")},
                                      {"after", "after.txt", QByteArray("tail")}}};
        m_server.enqueue({});
        syncAwait(m_client->send(request));

        ASSERT_FALSE(m_server.requests().empty());
        const TestRequest sent = m_server.requests().back();
        ASSERT_EQ(sent.parts.size(), 3u);
        EXPECT_EQ(sent.parts[1].name, "file");
        EXPECT_EQ(sent.parts[1].fileName, c.sent);
        EXPECT_EQ(sent.parts[1].contentType, "");
        EXPECT_EQ(sent.parts[1].content, "%PDF-1.4");
        EXPECT_EQ(sent.parts[2].name, "after");
        EXPECT_EQ(sent.parts[2].fileName, "after.txt");
        EXPECT_EQ(sent.parts[2].content, "tail");
    }
}

TEST_F(HttpTransportTest, AnswersAreDecodedByStatusAndResponseType)
{
    struct Case
    {
        std::string name;
        TestResponse answer;
        ResponseType type;
        std::optional<HttpFailureKind> failure; // none: a response
        Json data;
    };
    // The length is explicit because the first byte is zero: 2 bytes, then the 9 characters of the
    // text make 11.
    const std::string binary("\x00\xff{not json", 11);
    // Far deeper than any answer nests: refused as not JSON, not followed down the stack.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    std::string longList = "[";
    for (int i = 0; i < 5'000; ++i)
        longList += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + ",\"name\":\"سطر\"}";
    longList += "]";
    const std::string longPage = "<html>" + std::string(100'000, 'x') + "</html>";
    const std::string longEnvelope =
        R"({"message":"m","errors":{"x":[")" + std::string(100'000, 'e') + R"("]}})";
    // The status decides first: a refused status is badResponse whatever the body holds, while a
    // success whose body is not JSON is other. Text that cannot be parsed is kept as a JSON
    // string, and an empty body becomes null. 9007199254740993 is 2^53 + 1, which a double would
    // round to 9007199254740992. With ResponseType::bytes nothing is parsed, so data is null and
    // the bytes are found in rawBody.
    const std::vector<Case> cases{
        {"json object keeps key order",
         {200, R"({"b":1,"a":2})"},
         ResponseType::json,
         std::nullopt,
         Json::parse(R"({"b":1,"a":2})")},
        {"empty success is null", {204, ""}, ResponseType::json, std::nullopt, nullptr},
        {"bare string", {200, R"("ok")"}, ResponseType::json, std::nullopt, "ok"},
        {"big integer stays exact",
         {200, R"({"id":9007199254740993})"},
         ResponseType::json,
         std::nullopt,
         Json{{"id", 9007199254740993LL}}},
        {"success that is not json",
         {200, "<html>", "text/html"},
         ResponseType::json,
         HttpFailureKind::other,
         "<html>"},
        {"error body that is text",
         {404, "Not Found", "text/plain"},
         ResponseType::json,
         HttpFailureKind::badResponse,
         "Not Found"},
        {"error with empty body",
         {500, ""},
         ResponseType::json,
         HttpFailureKind::badResponse,
         nullptr},
        {"error envelope",
         {422, R"({"message":"m","errors":{"x":["e"]}})"},
         ResponseType::json,
         HttpFailureKind::badResponse,
         Json::parse(R"({"message":"m","errors":{"x":["e"]}})")},
        {"success nested too deep", {200, deep}, ResponseType::json, HttpFailureKind::other, deep},
        {"error body nested too deep",
         {422, deep},
         ResponseType::json,
         HttpFailureKind::badResponse,
         deep},
        // Long enough to be parsed on the thread pool: they end the same way.
        {"long json list",
         {200, longList},
         ResponseType::json,
         std::nullopt,
         Json::parse(longList)},
        {"long success that is not json",
         {200, longPage, "text/html"},
         ResponseType::json,
         HttpFailureKind::other,
         longPage},
        {"long error envelope",
         {422, longEnvelope},
         ResponseType::json,
         HttpFailureKind::badResponse,
         Json::parse(longEnvelope)},
        {"long error body that is text",
         {502, longPage, "text/plain"},
         ResponseType::json,
         HttpFailureKind::badResponse,
         longPage},
        {"long blank success is null",
         {200, std::string(100'000, ' ')},
         ResponseType::json,
         std::nullopt,
         nullptr},
        {"bytes", {200, binary, "application/pdf"}, ResponseType::bytes, std::nullopt, nullptr},
        {"bytes that failed",
         {500, binary, "application/octet-stream"},
         ResponseType::bytes,
         HttpFailureKind::badResponse,
         nullptr},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        m_server.enqueue(testCase.answer);
        RequestOptions options;
        options.responseType = testCase.type;
        auto task = m_client->get("/d", {}, options);

        HttpResponse response;
        // A failure carries its response, so both branches fill the same variable and the checks
        // below hold for either ending. The failure is asserted to have one before it is
        // dereferenced.
        if (testCase.failure) {
            const HttpFailure failure = awaitFailure(std::move(task));
            EXPECT_EQ(failure.kind(), *testCase.failure);
            ASSERT_TRUE(failure.response().has_value());
            EXPECT_EQ(failure.request().path, "/d");
            response = *failure.response();
        } else {
            response = syncAwait(std::move(task));
        }
        EXPECT_EQ(response.status, testCase.answer.status);
        EXPECT_EQ(*response.data, testCase.data);
        EXPECT_EQ(response.rawBody.toStdString(), testCase.answer.body);
        EXPECT_EQ(response.request.responseType, testCase.type);
    }
}

TEST_F(HttpTransportTest, ResponseHeadersAreKeptAndLookedUpWithoutCase)
{
    m_server.enqueue(
        {200,
         "%PDF",
         "application/pdf",
         {{"Content-Disposition", "attachment; filename=\"f.pdf\""}, {"Retry-After", "3"}}});
    RequestOptions options;
    // As JSON, a 200 with this body would end in a failure, so the test asks for bytes.
    options.responseType = ResponseType::bytes;
    const HttpResponse response = syncAwait(m_client->get("/file", {}, options));
    EXPECT_EQ(response.rawBody, QByteArray("%PDF"));
    EXPECT_EQ(response.headers.value("content-disposition"),
              QString("attachment; filename=\"f.pdf\""));
    EXPECT_EQ(response.headers.value("RETRY-AFTER"), QString("3"));
    EXPECT_EQ(response.headers.value("content-type"), QString("application/pdf"));
}

TEST_F(HttpTransportTest, RedirectsAreNotFollowedUnlessAsked)
{
    const TestResponse redirect{302, "", "", {{"Location", "/elsewhere"}}};
    // The handler answers when the queue is empty, so a followed redirect would reach it. The
    // queued 302 is taken by /old and the handler is left for /elsewhere.
    m_server.setHandler([](const TestRequest&) { return TestResponse{200, R"({"moved":true})"}; });

    m_server.enqueue(redirect);
    const HttpFailure failure = awaitFailure(m_client->get("/old"));
    EXPECT_EQ(failure.kind(), HttpFailureKind::badResponse);
    ASSERT_TRUE(failure.response());
    EXPECT_EQ(failure.response()->status, 302);
    EXPECT_EQ(failure.response()->headers.value("location"), QString("/elsewhere"));
    EXPECT_EQ(m_server.requestCount(), 1);

    HttpClientOptions accepting = clientOptions();
    // This option changes how the 302 is reported, from failure to response; it is still not
    // followed, so the count rises by just one.
    accepting.acceptEveryStatus = true;
    m_server.enqueue(redirect);
    EXPECT_EQ(syncAwait(makeClient(accepting)->get("/old")).status, 302);
    EXPECT_EQ(m_server.requestCount(), 2);

    HttpClientOptions following = clientOptions();
    following.followRedirects = true;
    m_server.enqueue(redirect);
    const HttpResponse followed = syncAwait(makeClient(following)->get("/old"));
    EXPECT_EQ(*followed.data, Json::parse(R"({"moved":true})"));
    EXPECT_EQ(m_server.requests().back().path, "/elsewhere");
}

TEST_F(HttpTransportTest, AcceptEveryStatusMakesAnyStatusAResponse)
{
    HttpClientOptions options = clientOptions();
    options.acceptEveryStatus = true;
    auto client = makeClient(options);
    // The body is not JSON, yet with the 503 accepted it comes back as a string rather than as a
    // failure.
    m_server.enqueue({503, "busy", "text/plain"});
    const HttpResponse response = syncAwait(client->get("/p"));
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(*response.data, "busy");
}

TEST_F(HttpTransportTest, CookiesAreNeitherStoredNorSent)
{
    // Path=/ covers /next as well, so a client with a cookie jar would send the cookie on the
    // second request.
    m_server.enqueue({200, "{}", "application/json", {{"Set-Cookie", "session=s1; Path=/"}}});
    m_server.enqueue({});
    syncAwait(m_client->get("/login"));
    syncAwait(m_client->get("/next"));
    const auto received = m_server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_FALSE(received[1].hasHeader("Cookie"));
}

// Builds about 53,000 bytes of JSON, enough for the client to hand the parsing to the thread pool,
// which the tests below depend on. The list has 2,000 entries, the first without a leading comma.
std::string longAnswer()
{
    std::string text = R"({"data":[)";
    for (int i = 0; i < 2'000; ++i)
        text += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"t":"ردیف"})";
    return text + "]}";
}

// Where each answer ended, in the order they ended.
struct Ends
{
    // A name is added after its result is stored, so once order has n entries the other two lists
    // hold n between them.
    std::vector<std::string> order;
    std::vector<HttpResponse> responses;
    std::vector<HttpFailure> failures;
};

// Awaits one request and files how it ended. QCoro tasks start at once, so calling this sends the
// request without blocking the test, which can then step the event loop itself. Task and name are
// taken by value to live in the coroutine; ends must outlive it. Other exceptions are not caught
// and leave no entry in order.
QCoro::Task<> endInto(QCoro::Task<HttpResponse> task, std::string name, Ends* ends)
{
    try {
        ends->responses.push_back(co_await std::move(task));
    } catch (const HttpFailure& failure) {
        ends->failures.push_back(failure);
    }
    ends->order.push_back(std::move(name));
}

TEST_F(HttpTransportTest, ALongAnswerIsParsedOnThePoolAndAnswersGoOnInTheOrderTheyCame)
{
    // The first object counts replies that have finished arriving, and the pool object keeps pool
    // work from running until release(). Together they let a test stop at the point where an
    // answer has arrived but is not yet parsed.
    FinishedReplies finished;
    HeldPool pool;
    Ends ends;
    const std::string answer = longAnswer();
    m_server.enqueue({200, answer});
    QCoro::Task<> longOne = endInto(m_client->get("/long"), "long", &ends);
    ASSERT_TRUE(testing::driveUntil([&] { return finished.count() == 1; }));
    // The reply has finished, so another turn of the loop would deliver an answer parsed on this
    // thread. An empty order shows that the parse is waiting in the held pool.
    testing::processEvents();
    EXPECT_TRUE(ends.order.empty()) << "the long answer was parsed on the window's thread";

    // A short answer to the same path that came after it waits for it, whatever its query.
    m_server.enqueue({200, R"({"short":true})"});
    // The path alone decides who waits: page=2 does not set this request apart. Being short, it
    // needs no pool, so if nothing held it back it would end here.
    QCoro::Task<> shortOne = endInto(m_client->get("/long", {{"page", "2"}}), "short", &ends);
    ASSERT_TRUE(testing::driveUntil([&] { return finished.count() == 2; }));
    testing::processEvents();
    EXPECT_TRUE(ends.order.empty()) << "the short answer overtook the long one";

    pool.release();
    ASSERT_TRUE(testing::driveUntil([&] { return ends.order.size() == 2; }));
    EXPECT_EQ(ends.order, (std::vector<std::string>{"long", "short"}));
    ASSERT_EQ(ends.responses.size(), 2u);
    EXPECT_EQ(*ends.responses[0].data, Json::parse(answer));
    EXPECT_EQ(*ends.responses[1].data, Json::parse(R"({"short":true})"));
}

TEST_F(HttpTransportTest, AnAnswerToAnotherPathDoesNotWaitForALongOneBeingParsed)
{
    // The counterpart of the previous test: waiting is per path, so /short and /gone end while
    // /long is still held.
    FinishedReplies finished;
    HeldPool pool;
    Ends ends;
    const std::string answer = longAnswer();
    m_server.enqueue({200, answer});
    QCoro::Task<> longOne = endInto(m_client->get("/long"), "long", &ends);
    ASSERT_TRUE(testing::driveUntil([&] { return finished.count() == 1; }));

    // Independent answers, a success and a refusal, go on while the long one is still parsed.
    m_server.enqueue({200, R"({"short":true})"});
    QCoro::Task<> shortOne = endInto(m_client->get("/short"), "short", &ends);
    ASSERT_TRUE(testing::driveUntil([&] { return ends.order.size() == 1; }));
    m_server.enqueue({404, R"({"message":"gone"})"});
    QCoro::Task<> refused = endInto(m_client->get("/gone"), "refused", &ends);
    ASSERT_TRUE(testing::driveUntil([&] { return ends.order.size() == 2; }));
    EXPECT_EQ(ends.order, (std::vector<std::string>{"short", "refused"}));

    pool.release();
    ASSERT_TRUE(testing::driveUntil([&] { return ends.order.size() == 3; }));
    EXPECT_EQ(ends.order.back(), "long");
    // The refusal went to failures, so responses holds short at 0 and long at 1, although the long
    // request was sent first.
    ASSERT_EQ(ends.responses.size(), 2u);
    EXPECT_EQ(*ends.responses[0].data, Json::parse(R"({"short":true})"));
    EXPECT_EQ(*ends.responses[1].data, Json::parse(answer));
    ASSERT_EQ(ends.failures.size(), 1u);
    EXPECT_EQ(ends.failures[0].kind(), HttpFailureKind::badResponse);

    // With nothing held any more, the long path's next answer goes on at once.
    m_server.enqueue({200, R"({"again":true})"});
    // If the path's wait were not cleared after the long answer, this request would hang behind
    // it.
    EXPECT_EQ(*syncAwait(m_client->get("/long")).data, Json::parse(R"({"again":true})"));
}

TEST_F(HttpTransportTest, AClientClosedWhileALongAnswerIsParsedReportsCancelled)
{
    FinishedReplies finished;
    HeldPool pool;
    Ends ends;
    m_server.enqueue({200, longAnswer()});
    QCoro::Task<> longOne = endInto(m_client->get("/long"), "long", &ends);
    ASSERT_TRUE(testing::driveUntil([&] { return finished.count() == 1; }));
    // The parse is queued but has not run when the client goes. Once released, its result has no
    // client to go to, so the caller hears cancelled instead of the 200 that did arrive.
    m_client.reset();
    pool.release();
    ASSERT_TRUE(testing::driveUntil([&] { return ends.order.size() == 1; }));
    ASSERT_EQ(ends.failures.size(), 1u);
    EXPECT_EQ(ends.failures[0].kind(), HttpFailureKind::cancelled);
    EXPECT_EQ(ends.failures[0].request().path, "/long");
}

} // namespace
} // namespace orvane
