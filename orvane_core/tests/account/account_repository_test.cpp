/*
 * Runs AccountRepository against a scripted server and checks both directions: the requests it
 * sends, and the values or errors it makes of the answers. A test sets a handler or queues an
 * answer, waits for the call with syncAwait and then looks at the last request the server kept.
 * Expected errors go through authMessageOf, which reduces them to the text a user would see. The
 * last test goes through accountProvider instead and checks that a refresh asks the server again.
 */
#include "account/account_providers.h"
#include "account/account_repository.h"
#include "auth/auth_exception.h"
#include "support/general_client_fixture.h"

#include "api/connection_status.h"

#include <atomic>

namespace orvane {
namespace {

using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Runs the call and returns the message of the AuthException it must end in. Another exception, or
// none, is recorded as a test failure and gives an empty text, so the caller's comparison still
// runs. The AuthException handler stands first so that the general one cannot take its error.
QString authMessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AuthException& failure) {
        return failure.message();
    } catch (const std::exception& other) {
        ADD_FAILURE() << "failed with another error: " << other.what();
        return {};
    }
    ADD_FAILURE() << "did not fail";
    return {};
}

class AccountRepositoryTest : public testing::GeneralClientFixture
{
protected:
    std::shared_ptr<AccountRepository> repository()
    {
        return container->read(accountRepositoryProvider);
    }
    // Needs at least one request to have reached the server, since back() on an empty list is
    // undefined.
    TestRequest lastRequest() { return server.requests().back(); }
};

TEST_F(AccountRepositoryTest, ProfileOperationsReadTheAccountFromData)
{
    storeSession(QStringLiteral("token-1"));
    // A business is active on purpose: without one, the missing X-Tenant-Id header below would
    // prove nothing.
    activeTenant = 9;
    server.setHandler([](const TestRequest&) {
        return TestResponse(200, R"({"data":{"name":"سارا","mobile":"09120000000"}})");
    });
    const UserAccount expected{QStringLiteral("سارا"), QStringLiteral("09120000000")};

    EXPECT_EQ(syncAwait(repository()->load()), expected);
    EXPECT_EQ(lastRequest().method, "GET");
    EXPECT_EQ(lastRequest().path, "/api/account");
    // The hub client: the session's token, never a business.
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer token-1");
    EXPECT_FALSE(lastRequest().hasHeader("X-Tenant-Id"));

    // The spaces around the name must survive in the request, while the result is the name from
    // the server's answer, which has none.
    EXPECT_EQ(syncAwait(repository()->updateName(QStringLiteral(" سارا "))), expected);
    EXPECT_EQ(lastRequest().method, "PATCH");
    EXPECT_EQ(lastRequest().body, R"({"name":" سارا "})") << "values are sent unchanged";

    EXPECT_EQ(syncAwait(repository()->confirmMobileChange(QStringLiteral("09121111111"),
                                                          QStringLiteral("1234"))),
              expected);
    EXPECT_EQ(lastRequest().path, "/api/account/mobile/confirm");
    EXPECT_EQ(lastRequest().body, R"({"mobile":"09121111111","code":"1234"})");
}

// Each code request is made once with the flag off and once with it on. Off must leave the
// "channel" key out of the body altogether, so the server is left to pick; on must add
// "channel":"sms" after the other keys.
TEST_F(AccountRepositoryTest, CodeRequestsSendTheChannelOnlyForSms)
{
    server.setHandler([](const TestRequest&) { return TestResponse(200, "{}"); });
    const auto repo = repository();
    // The bodies are compared as text, so the order of the keys counts as well as their values.
    struct Case
    {
        std::function<QCoro::Task<OtpSent>()> call;
        const char* path;
        const char* body;
    };
    const std::vector<Case> cases{
        {[&] { return repo->requestCurrentMobileCode(false); }, "/api/account/mobile/old/request",
         "{}"},
        {[&] { return repo->requestCurrentMobileCode(true); }, "/api/account/mobile/old/request",
         R"({"channel":"sms"})"},
        {[&] { return repo->requestMobileChange(QStringLiteral("0912"), false); },
         "/api/account/mobile/request", R"({"mobile":"0912"})"},
        {[&] { return repo->requestMobileChange(QStringLiteral("0912"), true); },
         "/api/account/mobile/request", R"({"mobile":"0912","channel":"sms"})"},
        {[&] { return repo->requestPasswordCode(false); }, "/api/account/password/request", "{}"},
        {[&] { return repo->requestPasswordCode(true); }, "/api/account/password/request",
         R"({"channel":"sms"})"},
    };
    for (const Case& c : cases) {
        syncAwait(c.call());
        EXPECT_EQ(lastRequest().method, "POST") << c.path;
        EXPECT_EQ(lastRequest().path, c.path);
        EXPECT_EQ(lastRequest().body, c.body) << c.path;
    }
}

// The answer's fields are read at the top level, unlike the profile, which sits under "data". A
// missing wait becomes 60 seconds, and a channel that is missing or not known becomes nullopt
// without failing the call.
TEST_F(AccountRepositoryTest, CodeAnswersAreReadFromTheWholeBody)
{
    struct Case
    {
        const char* body;
        int seconds;
        std::optional<OtpChannel> channel;
    };
    // The third case keeps its 30 seconds although "whatsapp" is no known channel, so one unknown
    // field does not spoil the other. In the fourth the 10 seconds are nested under "data" and
    // therefore not seen, which gives 60.
    const std::vector<Case> cases{
        {R"({"resend_after":45,"channel":"bale"})", 45, OtpChannel::bale},
        {R"({"channel":"sms"})", 60, OtpChannel::sms},
        {R"({"resend_after":30,"channel":"whatsapp"})", 30, std::nullopt},
        {R"({"data":{"resend_after":10,"channel":"sms"}})", 60, std::nullopt},
        {"", 60, std::nullopt},
    };
    for (const Case& c : cases) {
        server.enqueue(TestResponse(200, c.body));
        const OtpSent sent = syncAwait(repository()->requestPasswordCode(false));
        EXPECT_EQ(sent.resendAfterSeconds, c.seconds) << c.body;
        EXPECT_EQ(sent.channel, c.channel) << c.body;
    }
}

TEST_F(AccountRepositoryTest, StepsWithoutAResultIgnoreTheAnswerBody)
{
    // The answer is plain text with no JSON object in it, so these calls can finish only if they
    // need nothing from the body.
    server.setHandler([](const TestRequest&) { return TestResponse(200, "done", "text/plain"); });
    syncAwait(repository()->verifyCurrentMobile(QStringLiteral("5555")));
    EXPECT_EQ(lastRequest().path, "/api/account/mobile/old/verify");
    EXPECT_EQ(lastRequest().body, R"({"code":"5555"})");

    syncAwait(repository()->changePassword(QStringLiteral("1"), QStringLiteral("secret"),
                                           QStringLiteral("secret")));
    EXPECT_EQ(lastRequest().method, "PUT");
    EXPECT_EQ(lastRequest().path, "/api/account/password");
    EXPECT_EQ(lastRequest().body,
              R"({"code":"1","password":"secret","password_confirmation":"secret"})");
}

TEST_F(AccountRepositoryTest, AnAnswerWithoutTheProfileIsNoAuthException)
{
    // The first body has both fields but not under "data"; the next two lack the mobile or give it
    // as a number; the last two hold no object at all. Each must throw, but as something other
    // than AuthException, because the server did not refuse anything.
    for (const char* body : {R"({"name":"a","mobile":"b"})", R"({"data":{"name":"a"}})",
                             R"({"data":{"name":"a","mobile":9}})", "", "null"}) {
        server.enqueue(TestResponse(200, body));
        try {
            syncAwait(repository()->load());
            ADD_FAILURE() << "read " << body;
        } catch (const AuthException&) {
            ADD_FAILURE() << "mapped a malformed answer: " << body;
        } catch (const std::exception&) {
        }
    }
}

// One error answer and the message to show for it. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct ErrorCase
{
    const char* name;
    TestResponse answer;
    QString message;
};

class AccountErrorTest : public AccountRepositoryTest,
                         public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(AccountErrorTest, BecomesAnAuthExceptionWithTheMessageToShow)
{
    // The handler gives the same answer to every request, so a read, a code request and a password
    // change can be shown to share one way of making messages. It holds its own copy of the
    // answer.
    server.setHandler([answer = GetParam().answer](const TestRequest&) { return answer; });
    const auto repo = repository();
    EXPECT_EQ(authMessageOf([&] { syncAwait(repo->load()); }), GetParam().message);
    EXPECT_EQ(
        authMessageOf([&] { syncAwait(repo->requestMobileChange(QStringLiteral("0912"), true)); }),
        GetParam().message);
    EXPECT_EQ(authMessageOf([&] {
                  syncAwait(repo->changePassword(QStringLiteral("1"), QStringLiteral("a"),
                                                 QStringLiteral("b")));
              }),
              GetParam().message);
}

// "First" means first in the answer's own order: "code" sorts before "mobile", so an object that
// sorted its keys would give another text in the first case. Only that first field is looked at.
// When its list is empty the message is used, and the text under "code" is passed over; with no
// usable message the generic text is left. The number 42 is shown as the text "42".
INSTANTIATE_TEST_SUITE_P(
    Answers, AccountErrorTest,
    ::testing::Values(
        ErrorCase{
            "first_text_of_the_first_field",
            TestResponse(422, R"({"message":"m","errors":{"mobile":["اول","دوم"],"code":["کد"]}})"),
            QStringLiteral("اول")},
        ErrorCase{"first_field_empty_falls_to_message",
                  TestResponse(422, R"({"message":"پیام","errors":{"mobile":[],"code":["کد"]}})"),
                  QStringLiteral("پیام")},
        ErrorCase{"first_field_empty_no_message",
                  TestResponse(422, R"({"errors":{"mobile":[],"code":["کد"]}})"),
                  genericFallbackText()},
        ErrorCase{"number_written_as_text", TestResponse(422, R"({"errors":{"code":[42]}})"),
                  QStringLiteral("42")},
        ErrorCase{"message_not_a_text", TestResponse(400, R"({"message":{"a":1}})"),
                  genericFallbackText()},
        ErrorCase{"html_page", TestResponse(500, "<html></html>", "text/html"),
                  genericFallbackText()},
        ErrorCase{"unauthorised_without_body", TestResponse(401, ""), genericFallbackText()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountRepositoryTest, NoAnswerGivesTheConnectionText)
{
    // The hub client repeats nothing, so one failed connection is the answer.
    AccountRepository unreachable(
        std::make_shared<HubApiClient>(QStringLiteral("http://127.0.0.1:1")));
    EXPECT_EQ(authMessageOf([&] { syncAwait(unreachable.load()); }),
              QStringLiteral("خطا در برقراری ارتباط با سرور."));
    // Whatever the kind of failure, as long as nothing answered.
    HttpRequest request;
    // These failures are built by hand with no response in them, which tests the mapping directly
    // without waiting for a real timeout.
    const HttpFailure timedOut(request, std::nullopt, HttpFailureKind::receiveTimeout,
                               QStringLiteral("late"));
    const HttpFailure cancelled(request, std::nullopt, HttpFailureKind::cancelled,
                                QStringLiteral("gone"));
    EXPECT_EQ(accountErrorMessage(timedOut), QStringLiteral("خطا در برقراری ارتباط با سرور."));
    EXPECT_EQ(accountErrorMessage(cancelled), QStringLiteral("خطا در برقراری ارتباط با سرور."));
}

TEST_F(AccountRepositoryTest, TheProfileEntryReadsAgainAfterInvalidation)
{
    // The counter goes into the name, so each answer tells which read it belongs to: the first
    // request gives {"data":{"name":"n1","mobile":"m"}} and the second "n2".
    std::atomic<int> reads{0};
    server.setHandler([&](const TestRequest&) {
        return TestResponse(200, R"({"data":{"name":"n)" + std::to_string(++reads) +
                                     R"(","mobile":"m"}})");
    });
    // The subscription is held to the end of the test, so the account is being watched both at the
    // first load and during the refresh.
    Subscription screen = container->listen(accountProvider, [](auto&&...) {});
    ASSERT_TRUE(testing::driveUntil([&] { return container->read(accountProvider).hasValue(); }));
    EXPECT_EQ(container->read(accountProvider).value().name, QStringLiteral("n1"));
    // The refresh is awaited before the value is read; "n2" then proves that a second request was
    // made and its answer replaced the first.
    syncAwait(container->refresh(accountProvider));
    EXPECT_EQ(container->read(accountProvider).value().name, QStringLiteral("n2"));
}

} // namespace
} // namespace orvane
