/*
 * Checks the handoff calls against a scripted HTTP server: which request each operation sends, how
 * its JSON answer is read, and what a failure turns into. The repository tests queue an answer,
 * run the coroutine to its end with syncAwait, then look at the newest recorded request or at the
 * returned value. Answers are used up in the order they were queued, so each has to be there
 * before the call that needs it. The HandoffJson tests skip the server and give parsed JSON to the
 * readers. The DeviceSeen tests go through the provider container, where the request is started by
 * reading a provider.
 */
#include "api/json_read.h"
#include "auth/auth_controller.h"
#include "handoff/handoff_repository.h"
#include "support/session_fixture.h"

#include <functional>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Expected both when no answer comes at all and when an answer holds no usable text, such as a
// plain text body, a list or an empty message.
const QString kNoAnswer = QStringLiteral("خطا در برقراری ارتباط با سرور.");

class HandoffRepositoryTest : public testing::SessionFixture
{
};

TEST_F(HandoffRepositoryTest, EachOperationSendsItsRequest)
{
    struct Case
    {
        const char* name;
        // Takes the repository as a parameter and drops the result, so operations with different
        // return types fit in one table and no closure has to keep a capture alive while its
        // coroutine runs.
        std::function<QCoro::Task<>(HandoffRepository&)> call;
        // Has to be an answer the operation can read: a create answer without a code, for
        // instance, would throw before the request is compared.
        const char* answer;
        const char* method;
        const char* path;
        const char* body; // exactly as sent
    };
    // Bodies are compared as text, so an empty body and "{}" are different: approve and deny post
    // nothing, sendLink() posts an empty object, and sendLink(true) adds the channel to it.
    const std::vector<Case> cases = {
        {"report",
         [](HandoffRepository& h) -> QCoro::Task<> {
             co_await h.reportDevice(QStringLiteral("windows"));
         },
         R"({"native":true})", "POST", "/api/apps/general/device-seen",
         R"({"platform":"windows"})"},
        {"create", [](HandoffRepository& h) -> QCoro::Task<> { co_await h.createQr(); },
         R"({"code":"c1"})", "POST", "/api/auth/qr", ""},
        {"status",
         [](HandoffRepository& h) -> QCoro::Task<> { co_await h.qrStatus(QStringLiteral("c1")); },
         R"({"state":"waiting"})", "GET", "/api/auth/qr/c1", ""},
        {"approve",
         [](HandoffRepository& h) -> QCoro::Task<> { co_await h.qrApprove(QStringLiteral("c1")); },
         "", "POST", "/api/auth/qr/c1/approve", ""},
        {"deny",
         [](HandoffRepository& h) -> QCoro::Task<> { co_await h.qrDeny(QStringLiteral("c1")); }, "",
         "POST", "/api/auth/qr/c1/deny", ""},
        {"claim",
         [](HandoffRepository& h) -> QCoro::Task<> {
             // A claim carries its code in the body, while status, approve and deny carry it in
             // the path.
             co_await h.qrClaim(QStringLiteral("c1"), QStringLiteral("windows"));
         },
         R"({"claim":"k1"})", "POST", "/api/auth/qr/claim", R"({"code":"c1","device":"windows"})"},
        {"poll",
         [](HandoffRepository& h) -> QCoro::Task<> { co_await h.qrPoll(QStringLiteral("k1")); },
         R"({"state":"approved"})", "GET", "/api/auth/qr/claims/k1", ""},
        {"link", [](HandoffRepository& h) -> QCoro::Task<> { co_await h.sendLink(); }, "{}", "POST",
         "/api/apps/general/send-link", "{}"},
        {"link by sms", [](HandoffRepository& h) -> QCoro::Task<> { co_await h.sendLink(true); },
         "{}", "POST", "/api/apps/general/send-link", R"({"channel":"sms"})"},
    };
    for (const auto& c : cases) {
        server.enqueue(TestResponse(200, c.answer));
        syncAwait(c.call(handoff()));
        // The server keeps the requests of the earlier cases too, so the newest one is this
        // case's.
        const TestRequest request = server.requests().back();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.path, c.path) << c.name;
        EXPECT_EQ(request.body, c.body) << c.name;
    }
}

// Codes and claim ids come from a typed field, a scanned image or the server: each stays one
// segment of its path, whatever it holds.
TEST_F(HandoffRepositoryTest, CodesAndClaimsStayOneSegment)
{
    struct Case
    {
        const char* id;
        // Compared with rawPath, since a decoded path could not tell "%2F" from a real separator.
        const char* segment; // as it goes on the wire
    };
    // Sent as they are, "/" would split the segment, "?" would begin a query and "#" a fragment
    // that never reaches the server. In "../approve" only the slash has to change: "..%2Fapprove"
    // is one segment that is no longer a step up.
    const std::vector<Case> cases = {
        {"AB/CD", "AB%2FCD"}, {"AB CD", "AB%20CD"},           {"AB?x=1", "AB%3Fx%3D1"},
        {"AB#x", "AB%23x"},   {"../approve", "..%2Fapprove"},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromUtf8(c.id);
        server.enqueue(TestResponse(200, R"({"state":"waiting"})"));
        syncAwait(handoff().qrStatus(id));
        EXPECT_EQ(server.requests().back().rawPath, std::string("/api/auth/qr/") + c.segment)
            << c.id;
        // Approve succeeds on an empty body, so this answer needs no JSON.
        server.enqueue(TestResponse(200, ""));
        syncAwait(handoff().qrApprove(id));
        EXPECT_EQ(server.requests().back().rawPath,
                  std::string("/api/auth/qr/") + c.segment + "/approve")
            << c.id;
        server.enqueue(TestResponse(200, R"({"state":"waiting"})"));
        syncAwait(handoff().qrPoll(id));
        EXPECT_EQ(server.requests().back().rawPath, std::string("/api/auth/qr/claims/") + c.segment)
            << c.id;
    }

    // A URL reads these as steps of the path, encoded or not: ".." would approve at
    // "/api/auth/approve". Nothing is sent for them.
    for (const char* id : {"..", ".", ""}) {
        const QString text = QString::fromUtf8(id);
        // No answer is queued for these calls. The unchanged count shows that each is refused
        // before anything goes out, with the same exception type that a refusal by the server
        // gives.
        const size_t sent = server.requests().size();
        EXPECT_THROW(syncAwait(handoff().qrStatus(text)), HandoffException) << id;
        EXPECT_THROW(syncAwait(handoff().qrApprove(text)), HandoffException) << id;
        EXPECT_THROW(syncAwait(handoff().qrDeny(text)), HandoffException) << id;
        EXPECT_THROW(syncAwait(handoff().qrPoll(text)), HandoffException) << id;
        EXPECT_EQ(server.requests().size(), sent) << id;
    }
}

TEST_F(HandoffRepositoryTest, ReadsTheAnswers)
{
    // Queued in the order of the calls below. Moving or adding a call without its answer gives
    // every later call the wrong body.
    server.enqueue(TestResponse(200, R"({"code":"abc"})"));
    server.enqueue(TestResponse(200, R"({"state":"pending","device":"android"})"));
    server.enqueue(TestResponse(200, R"({"claim":"k9"})"));
    server.enqueue(TestResponse(200, R"({"state":"approved","mobile":"0912","ticket":"t"})"));
    server.enqueue(TestResponse(200, R"({"channel":"bale"})"));
    server.enqueue(TestResponse(200, R"({"sent":true})"));
    server.enqueue(TestResponse(204, ""));

    const QrCreated created = syncAwait(handoff().createQr());
    // The answer names no expires_in, so the lifetime falls back to 120 seconds.
    EXPECT_EQ(created, (QrCreated{QStringLiteral("abc"), 120}));
    // The payload is the code behind a fixed prefix, not the bare code.
    EXPECT_EQ(created.payload(), QStringLiteral("orvane-login:abc"));
    // The server's "pending" is read as claimed, and the device name is passed on unchanged.
    EXPECT_EQ(syncAwait(handoff().qrStatus(QStringLiteral("abc"))),
              (QrStatus{QrState::claimed, QStringLiteral("android")}));
    EXPECT_EQ(syncAwait(handoff().qrClaim(QStringLiteral("abc"), QStringLiteral("windows"))),
              QStringLiteral("k9"));
    EXPECT_EQ(syncAwait(handoff().qrPoll(QStringLiteral("k9"))),
              (QrPoll{QrState::approved, QStringLiteral("0912"), QStringLiteral("t")}));
    // The channel is returned as the server names it. When the answer names none, as in the next
    // call, the result is nullopt even though SMS was asked for; choosing a default is left to the
    // caller.
    EXPECT_EQ(syncAwait(handoff().sendLink()), QStringLiteral("bale"));
    EXPECT_EQ(syncAwait(handoff().sendLink(true)), std::nullopt);
    // An empty body is an empty object.
    EXPECT_EQ(syncAwait(handoff().qrPoll(QStringLiteral("k9"))), QrPoll{});
}

TEST(HandoffJson, CodeStatesAndExpiry)
{
    struct StateCase
    {
        const char* body;
        QrState expected;
    };
    // Only the exact lower-case words count. A different case, a number or a missing state reads
    // as expired, so an answer that can't be understood ends a wait instead of prolonging it or
    // passing for an approval.
    for (const StateCase& c :
         {StateCase{R"({"state":"waiting"})", QrState::waiting},
          StateCase{R"({"state":"claimed"})", QrState::claimed},
          StateCase{R"({"state":"pending"})", QrState::claimed},
          StateCase{R"({"state":"approved"})", QrState::approved},
          StateCase{R"({"state":"denied"})", QrState::denied},
          StateCase{R"({"state":"expired"})", QrState::expired},
          StateCase{R"({"state":"Approved"})", QrState::expired},
          StateCase{R"({"state":3})", QrState::expired}, StateCase{R"({})", QrState::expired}}) {
        // Both readers get the same body, which keeps the side that approves and the side that
        // claims in agreement about each word.
        EXPECT_EQ(QrStatus::fromJson(Json::parse(c.body)).state, c.expected) << c.body;
        EXPECT_EQ(QrPoll::fromJson(Json::parse(c.body)).state, c.expected) << c.body;
    }

    struct ExpiryCase
    {
        const char* body;
        int expected;
    };
    // A missing or null expires_in gives 120. A number written with a fraction part is accepted
    // when it is whole, so 60.0 gives 60, while 1.5 is refused in MalformedAnswersFail.
    for (const ExpiryCase& c :
         {ExpiryCase{R"({"code":"a"})", 120}, ExpiryCase{R"({"code":"a","expires_in":null})", 120},
          ExpiryCase{R"({"code":"a","expires_in":45})", 45},
          ExpiryCase{R"({"code":"a","expires_in":60.0})", 60}}) {
        EXPECT_EQ(QrCreated::fromJson(Json::parse(c.body)).expiresIn, c.expected) << c.body;
    }
}

TEST(HandoffJson, MalformedAnswersFail)
{
    // Absent and wrong are different things here. A missing expires_in has a default, but "60" as
    // text or 1.5 throws. A code has no default, so its absence throws as well. One bad item, the
    // 3 beside "android", fails the whole platforms list, and a list where an object belongs fails
    // before any field is read.
    const std::vector<std::pair<const char*, std::function<void(const Json&)>>> cases = {
        {R"({"expires_in":60})", [](const Json& j) { QrCreated::fromJson(j); }},
        {R"({"code":5})", [](const Json& j) { QrCreated::fromJson(j); }},
        {R"({"code":"a","expires_in":"60"})", [](const Json& j) { QrCreated::fromJson(j); }},
        {R"({"code":"a","expires_in":1.5})", [](const Json& j) { QrCreated::fromJson(j); }},
        {R"({"state":"waiting","device":7})", [](const Json& j) { QrStatus::fromJson(j); }},
        {R"({"state":"approved","ticket":["t"]})", [](const Json& j) { QrPoll::fromJson(j); }},
        {R"({"native":true,"platforms":"android"})",
         [](const Json& j) { DeviceSeen::fromJson(j); }},
        {R"({"native":true,"platforms":["android",3]})",
         [](const Json& j) { DeviceSeen::fromJson(j); }},
        {R"(["waiting"])", [](const Json& j) { QrStatus::fromJson(j); }},
    };
    for (const auto& [body, parse] : cases)
        EXPECT_THROW(parse(Json::parse(body)), MalformedAnswer) << body;
}

TEST(HandoffJson, DeviceSeenIsNativeOnlyForExactlyTrue)
{
    struct Case
    {
        const char* body;
        bool native;
    };
    // There is no conversion to bool: the text "true" and the number 1 both give false without
    // throwing. Null is accepted for the platforms and for the whole body, unlike the wrong types
    // in MalformedAnswersFail.
    for (const Case& c :
         {Case{R"({"native":true,"platforms":["android"]})", true},
          Case{R"({"native":"true"})", false}, Case{R"({"native":1})", false},
          Case{R"({"native":false,"platforms":null})", false}, Case{"null", false}}) {
        EXPECT_EQ(DeviceSeen::fromJson(Json::parse(c.body)).native, c.native) << c.body;
    }
}

TEST(HandoffJson, DeviceLabels)
{
    // The lookup is case-sensitive, so "Android" gets the same general label as a device that sent
    // no platform. An unknown name is never shown as it came.
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {
        {QStringLiteral("android"), QStringLiteral("اندروید")},
        {QStringLiteral("windows"), QStringLiteral("ویندوز")},
        {QStringLiteral("ios"), QStringLiteral("آیفون")},
        {QStringLiteral("macos"), QStringLiteral("مک")},
        {QStringLiteral("linux"), QStringLiteral("لینوکس")},
        {QStringLiteral("Android"), QStringLiteral("یک دستگاه جدید")},
        {std::nullopt, QStringLiteral("یک دستگاه جدید")},
    };
    for (const auto& [platform, label] : cases)
        EXPECT_EQ(qrDeviceLabel(platform), label)
            << platform.value_or(QStringLiteral("none")).toStdString();
}

struct HandoffFailureCase
{
    // Becomes the last part of the test's name, where GoogleTest allows only letters, digits and
    // underscores, and has to be unique in the table.
    const char* name;
    // When true, the hub can't be reached, and status and body are not used.
    bool dead;
    int status;
    const char* body;
    QString message;
    // Comes from the body's status or error field, not from the HTTP status: a 422 whose body has
    // neither leaves it empty.
    std::optional<QString> code;
};

// Adds the table's parameter to the repository fixture, so TEST_P can use the same server and
// handoff() as the plain tests.
class HandoffFailureTest : public HandoffRepositoryTest,
                           public ::testing::WithParamInterface<HandoffFailureCase>
{
};

TEST_P(HandoffFailureTest, MapsTheFailure)
{
    const auto& c = GetParam();
    if (c.dead)
        useDeadHub();
    else
        server.setHandler([&c](const auto&) { return TestResponse(c.status, c.body); });
    // Caught by hand instead of with EXPECT_THROW, because the exception's message and code are
    // both compared. A call that returns normally reaches FAIL().
    try {
        syncAwait(handoff().qrStatus(QStringLiteral("c1")));
        FAIL() << "the request succeeded";
    } catch (const HandoffException& failure) {
        EXPECT_EQ(failure.message(), c.message);
        EXPECT_EQ(failure.code(), c.code);
    }
}

// The message is the first text of the first errors field, then message, then the fixed no-answer
// text. An empty first field is not passed over for the next one: with "code":[] and "x":["later"]
// the result is "m". The code is status before error, and a number becomes text, so 429 gives
// "429".
INSTANTIATE_TEST_SUITE_P(
    Mapping, HandoffFailureTest,
    ::testing::Values(
        HandoffFailureCase{"NoAnswer", true, 0, "", kNoAnswer, std::nullopt},
        HandoffFailureCase{"FirstFieldWinsOverMessage", false, 422,
                           R"({"errors":{"code":["کد نامعتبر"],"x":["y"]},"message":"m"})",
                           QStringLiteral("کد نامعتبر"), std::nullopt},
        HandoffFailureCase{"EmptyFirstFieldUsesMessage", false, 422,
                           R"({"errors":{"code":[],"x":["later"]},"message":"m"})",
                           QStringLiteral("m"), std::nullopt},
        HandoffFailureCase{"StatusBeforeError", false, 410,
                           R"({"status":"expired","error":"gone","message":"m"})",
                           QStringLiteral("m"), QStringLiteral("expired")},
        HandoffFailureCase{"ErrorAsCode", false, 403, R"({"error":"forbidden"})", kNoAnswer,
                           QStringLiteral("forbidden")},
        HandoffFailureCase{"NumericStatusAsText", false, 429,
                           R"({"status":429,"message":"صبر کنید"})", QStringLiteral("صبر کنید"),
                           QStringLiteral("429")},
        HandoffFailureCase{"EmptyMessage", false, 400, R"({"message":""})", kNoAnswer,
                           std::nullopt},
        HandoffFailureCase{"PlainTextBody", false, 500, "Server Error", kNoAnswer, std::nullopt},
        HandoffFailureCase{"ListBody", false, 500, R"(["x"])", kNoAnswer, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class DeviceSeenTest : public testing::SessionFixture
{
protected:
    // Reading the provider starts it; the event loop then runs until the value is no longer
    // loading. Ending in an error counts as settled too, so callers check hasError themselves.
    AsyncValue<std::optional<DeviceSeen>> settled()
    {
        // An ASSERT would not compile here, since it returns without a value and this method has
        // to return one.
        EXPECT_TRUE(driveUntil([&] { return !container->read(deviceSeenProvider).isLoading(); }));
        return container->read(deviceSeenProvider);
    }
    std::vector<TestRequest> reports() { return server.requests(); }
};

TEST_F(DeviceSeenTest, ReportsThisBuildAsWindowsOnceAndKeepsTheAnswer)
{
    EXPECT_EQ(container->read(currentAppPlatformProvider), AppPlatform::windows);
    server.enqueue(TestResponse(200, R"({"native":true,"platforms":["android"]})"));

    // The platforms in the answer make no difference to this comparison.
    EXPECT_EQ(settled().value(), DeviceSeen{true});
    // The second read has to be served from the kept value. Another report would raise the count
    // checked below.
    EXPECT_EQ(settled().value(), DeviceSeen{true});

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].body, R"({"platform":"windows"})");
}

TEST_F(DeviceSeenTest, FailuresAnswerNothingInsteadOfAnError)
{
    // One answer fails by its HTTP status, the other arrives as a success but can't be read. Both
    // have to end as a plain value without content, so a reader of the provider has no error to
    // handle.
    for (const TestResponse& answer : {TestResponse(500, R"({"message":"down"})"),
                                       TestResponse(200, R"({"native":true,"platforms":"all"})")}) {
        server.enqueue(answer);
        // Drops the value kept from the previous round; without this the second answer would never
        // be asked for.
        container->invalidate(deviceSeenProvider);
        const auto value = settled();
        EXPECT_FALSE(value.hasError());
        EXPECT_EQ(value.value(), std::nullopt);
    }
    // A hub that can't be reached has to look the same to readers as one that refuses.
    useDeadHub();
    const auto value = settled();
    EXPECT_FALSE(value.hasError());
    EXPECT_EQ(value.value(), std::nullopt);
}

TEST_F(DeviceSeenTest, OtherPlatformsAreNotReported)
{
    // The override is given while the container is built, so the fixture's own container is
    // replaced.
    container = makeContainer(server.baseUrl(),
                              {currentAppPlatformProvider.overrideWithValue(AppPlatform::other)});
    EXPECT_EQ(container->read(deviceSeenProvider).value(), std::nullopt);
    // Gives a request that was started by mistake the chance to reach the server; without these
    // turns a count of zero would prove little.
    testing::processEvents();
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace
} // namespace orvane
