/*
 * Checks the repository on its own: the requests it sends for tokens, codes and sign-out, what it
 * stores, and which exception a failure becomes. Replies are queued on the fixture's server in the
 * order the calls will use them, and the requests are read back from its log. Refusals and lost
 * connections surface as AuthException with a text for the user, successful answers of the wrong
 * shape as MalformedAnswer, and unreadable stored text as StoredSessionError. A rejected refresh
 * token has a type of its own, because it ends the session while other refresh failures keep it.
 */
#include "api/json_read.h"
#include "auth/auth_exception.h"
#include "auth/auth_repository.h"
#include "auth/otp_sent.h"
#include "support/session_fixture.h"
#include "support/test_answers.h"

namespace orvane {
namespace {

using testing::bodyOf;
using testing::json;
using testing::kTestClientId;
using testing::syncAwait;
using testing::TestResponse;

// Expected whenever the hub does not answer at all, for a password, a refresh or a code alike.
const QString kNoAnswer = QStringLiteral("خطا در برقراری ارتباط با سرور.");
// Expected for each invalid_grant answer, so a rejected refresh token and a refused ticket carry
// this text too.
const QString kWrongCredentials = QStringLiteral("شماره موبایل یا رمز عبور اشتباه است.");
using testing::kGenericError;

// A well-formed token answer. expiresIn is in seconds; the repository turns it into a point in
// time, so 60 becomes clock.now() plus one minute.
Json tokenAnswer(const char* access, const char* refresh, int expiresIn = 3600)
{
    return Json{{"access_token", access}, {"refresh_token", refresh}, {"expires_in", expiresIn}};
}

// Runs the task and returns the text of the AuthException it fails with. A task that succeeds
// gives a marker that equals no expected text, so the comparison fails and shows why. Exceptions
// of other types pass through to the test.
template<typename T> QString authMessageOf(QCoro::Task<T> task)
{
    try {
        syncAwait(std::move(task));
    } catch (const AuthException& failure) {
        return failure.message();
    }
    return QStringLiteral("<no AuthException>");
}

class AuthRepositoryTest : public testing::SessionFixture
{
};

TEST_F(AuthRepositoryTest, PasswordSignInStoresTheSessionWithItsExpiry)
{
    server.enqueue(json(200, tokenAnswer("access-1", "refresh-1")));

    const AuthSession session =
        syncAwait(auth().login(QStringLiteral("09120000000"), QStringLiteral("secret")));

    EXPECT_EQ(session.accessToken, QStringLiteral("access-1"));
    EXPECT_EQ(session.refreshToken, QStringLiteral("refresh-1"));
    // The fixture's clock stands still unless a test advances it, so the expiry can be compared
    // exactly.
    EXPECT_EQ(session.expiresAt, clock.now().addSecs(3600));
    EXPECT_EQ(storedSession(), session);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/oauth/token");
    // The whole body is compared, so an added or missing field fails as well as a wrong value.
    EXPECT_EQ(bodyOf(requests[0]), (Json{{"grant_type", "password"},
                                         {"client_id", kTestClientId.toStdString()},
                                         {"username", "09120000000"},
                                         {"password", "secret"}}));
}

// A successful answer without a usable token pair is no HTTP failure: it passes through as it is
// and nothing is stored.
TEST_F(AuthRepositoryTest, MalformedTokenAnswersFailWithoutStoringAnything)
{
    // Each body breaks one requirement: no access token, a refresh token that is a number, an
    // expiry that is missing, given as text or with a fraction, an array instead of an object, and
    // an empty body.
    for (const char* body : {
             R"({"refresh_token":"r","expires_in":3600})",
             R"({"access_token":"a","refresh_token":7,"expires_in":3600})",
             R"({"access_token":"a","refresh_token":"r"})",
             R"({"access_token":"a","refresh_token":"r","expires_in":"3600"})",
             R"({"access_token":"a","refresh_token":"r","expires_in":3600.5})",
             R"(["a","r",3600])",
             "",
         }) {
        server.enqueue(TestResponse(200, body));
        EXPECT_THROW(syncAwait(auth().login(QStringLiteral("0912"), QStringLiteral("pw"))),
                     MalformedAnswer)
            << body;
        EXPECT_EQ(secure->size(), 0) << body;
    }
}

// One failed token request. When dead is set nothing is queued, and status and body are not used.
struct TokenFailureCase
{
    const char* name;
    bool dead;
    int status;
    const char* body;
    QString message;
};

class TokenFailureTest : public AuthRepositoryTest,
                         public ::testing::WithParamInterface<TokenFailureCase>
{
};

TEST_P(TokenFailureTest, PasswordSignInMapsTheFailure)
{
    const auto& c = GetParam();
    if (c.dead)
        useDeadHub();
    else
        server.enqueue(TestResponse(c.status, c.body));
    EXPECT_EQ(authMessageOf(auth().login(QStringLiteral("0912"), QStringLiteral("pw"))), c.message);
    EXPECT_EQ(secure->size(), 0);
}

// Only a JSON body whose error is the text invalid_grant counts as wrong credentials; the same
// word in a list or as plain text gives the generic text. Field errors and messages are passed
// over here, while the code requests below do show them.
INSTANTIATE_TEST_SUITE_P(
    Mapping, TokenFailureTest,
    ::testing::Values(
        TokenFailureCase{"NoAnswer", true, 0, "", kNoAnswer},
        TokenFailureCase{"InvalidGrant", false, 400, R"({"error":"invalid_grant","message":"x"})",
                         kWrongCredentials},
        TokenFailureCase{"OtherOAuthError", false, 401, R"({"error":"invalid_client"})",
                         kGenericError},
        TokenFailureCase{"FieldErrorsAreNotRead", false, 422,
                         R"({"errors":{"username":["required"]},"message":"bad"})", kGenericError},
        TokenFailureCase{"ErrorCodeNotText", false, 400, R"({"error":["invalid_grant"]})",
                         kGenericError},
        TokenFailureCase{"PlainTextBody", false, 500, "invalid_grant", kGenericError},
        // The HTTP client refuses a JSON answer that does not parse.
        TokenFailureCase{"UnparsableSuccess", false, 200, "{\"access_token\":", kGenericError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthRepositoryTest, RefreshRenewsTheStoredSession)
{
    storeSession(QStringLiteral("old-access"), QStringLiteral("old-refresh"));
    // Stored beforehand to prove that a refresh replaces the session and leaves the chosen
    // business alone.
    syncAwait(secure->write(kActiveTenantIdKey, QStringLiteral("5")));
    server.enqueue(json(200, tokenAnswer("new-access", "new-refresh", 60)));

    const AuthSession session = syncAwait(auth().refresh());

    EXPECT_EQ(session, (AuthSession{QStringLiteral("new-access"), QStringLiteral("new-refresh"),
                                    clock.now().addSecs(60)}));
    EXPECT_EQ(storedSession(), session);
    EXPECT_EQ(secure->peek(kActiveTenantIdKey), QStringLiteral("5"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/oauth/token");
    // The old refresh token has to be the one sent; it comes from the store, as refresh() takes no
    // argument.
    EXPECT_EQ(bodyOf(requests[0]), (Json{{"grant_type", "refresh_token"},
                                         {"client_id", kTestClientId.toStdString()},
                                         {"refresh_token", "old-refresh"}}));
}

// Without a stored refresh token there is nothing to send, so the call fails with a text of its
// own before any request.
TEST_F(AuthRepositoryTest, RefreshWithoutAStoredSessionSendsNothing)
{
    EXPECT_EQ(authMessageOf(auth().refresh()), QStringLiteral("نشست فعالی برای تمدید وجود ندارد."));
    EXPECT_EQ(server.requestCount(), 0);
}

// invalid_grant means that this refresh token will not work again, so the session is removed
// together with the business id that belonged to it.
TEST_F(AuthRepositoryTest, RejectedRefreshTokenWipesBothStoredValues)
{
    storeSession(QStringLiteral("a"), QStringLiteral("dead-refresh"));
    syncAwait(secure->write(kActiveTenantIdKey, QStringLiteral("5")));
    server.enqueue(json(400, Json{{"error", "invalid_grant"}}));

    try {
        syncAwait(auth().refresh());
        FAIL() << "the refresh succeeded";
    } catch (const RefreshTokenRejected& rejected) {
        EXPECT_EQ(rejected.message(), kWrongCredentials);
    }
    EXPECT_EQ(secure->size(), 0);
}

// Only a rejected refresh token ends the session; a refresh that merely failed keeps it.
TEST_F(AuthRepositoryTest, OtherRefreshFailuresKeepTheSession)
{
    storeSession(QStringLiteral("a"), QStringLiteral("r"));
    // Taken once and compared after both failures, so neither the 500 nor the missing answer may
    // alter a token or the expiry.
    const auto before = storedSession();

    server.enqueue(json(500, Json{{"error", "server_error"}}));
    EXPECT_EQ(authMessageOf(auth().refresh()), kGenericError);
    EXPECT_EQ(storedSession(), before);

    useDeadHub();
    try {
        syncAwait(auth().refresh());
        // Handlers are tried in order, so the rejection is looked for first. It must not pass for
        // the ordinary failure expected below.
        FAIL() << "the refresh succeeded";
    } catch (const RefreshTokenRejected&) {
        FAIL() << "no answer is no rejection";
    } catch (const AuthException& failure) {
        EXPECT_EQ(failure.message(), kNoAnswer);
    }
    EXPECT_EQ(storedSession(), before);
}

// The channel is sent only when SMS is asked for; otherwise the key is left out, and the answer
// tells which channel was used. The wait of 45.9 is cut to 45, not rounded to 46.
TEST_F(AuthRepositoryTest, CodeRequestAsksForSmsOnlyWhenTold)
{
    server.enqueue(json(200, Json{{"resend_after", 45.9}, {"channel", "bale"}}));
    server.enqueue(json(200, Json{{"resend_after", 30}, {"channel", "sms"}}));

    EXPECT_EQ(syncAwait(auth().requestOtp(QStringLiteral("0912"), false)),
              (OtpSent{45, OtpChannel::bale}));
    EXPECT_EQ(syncAwait(auth().requestOtp(QStringLiteral("0912"), true)),
              (OtpSent{30, OtpChannel::sms}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/auth/otp/request");
    EXPECT_EQ(bodyOf(requests[0]), (Json{{"mobile", "0912"}}));
    EXPECT_EQ(bodyOf(requests[1]), (Json{{"mobile", "0912"}, {"channel", "sms"}}));
}

// Parsing a code answer never fails on its content. A wait that is missing or no number becomes
// 60, a fraction is cut (45.9 gives 45), a negative value becomes 0, and 1e12 is held at the
// largest int instead of overflowing. An unknown or missing channel becomes nothing, and JSON that
// is no object gives both defaults.
TEST(OtpSentJson, ReadsLenientlyWithItsDefaults)
{
    struct Case
    {
        const char* body;
        OtpSent expected;
    };
    const std::vector<Case> cases = {
        {R"({"resend_after":45.9,"channel":"sms"})", {45, OtpChannel::sms}},
        {R"({"channel":"bale"})", {60, OtpChannel::bale}},
        {R"({"resend_after":90,"channel":"whatsapp"})", {90, std::nullopt}},
        {R"({"resend_after":"45","channel":7})", {60, std::nullopt}},
        {R"({"resend_after":-5})", {0, std::nullopt}},
        {R"({"resend_after":1e12})", {std::numeric_limits<int>::max(), std::nullopt}},
        {"null", {60, std::nullopt}},
        {R"(["sms"])", {60, std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OtpSent::fromJson(Json::parse(c.body)), c.expected) << c.body;
}

struct OtpFailureCase
{
    const char* name;
    bool dead;
    int status;
    const char* body;
    QString message;
};

class OtpFailureTest : public AuthRepositoryTest,
                       public ::testing::WithParamInterface<OtpFailureCase>
{
};

TEST_P(OtpFailureTest, CodeRequestAndVerificationMapTheFailure)
{
    const auto& c = GetParam();
    if (c.dead) {
        useDeadHub();
    } else {
        // The same reply is queued twice, once for the code request and once for the verification,
        // as the two have to map failures alike.
        server.enqueue(TestResponse(c.status, c.body));
        server.enqueue(TestResponse(c.status, c.body));
    }
    EXPECT_EQ(authMessageOf(auth().requestOtp(QStringLiteral("0912"), false)), c.message);
    EXPECT_EQ(authMessageOf(auth().loginWithOtp(QStringLiteral("0912"), QStringLiteral("1234"))),
              c.message);
    // With a dead hub the fixture's server sees no requests, so the count says something only in
    // the other cases.
    if (!c.dead) {
        EXPECT_EQ(server.requestCount(), 2) << "a refused code must not reach the token step";
    }
}

// The first item under the first field is tried, then message, then the generic text. Later fields
// are not searched: an empty mobile list leads to the message although code has a text. First
// means first as written in the answer; with the keys sorted, code would come before mobile and
// FirstFieldMessage would give "x".
INSTANTIATE_TEST_SUITE_P(
    Mapping, OtpFailureTest,
    ::testing::Values(
        OtpFailureCase{"NoAnswer", true, 0, "", kNoAnswer},
        OtpFailureCase{"FirstFieldMessage", false, 422,
                       R"({"errors":{"mobile":["شماره نامعتبر"],"code":["x"]},"message":"m"})",
                       QStringLiteral("شماره نامعتبر")},
        OtpFailureCase{"OnlyTheFirstFieldIsLookedAt", false, 422,
                       R"({"errors":{"mobile":[],"code":["second"]},"message":"the message"})",
                       QStringLiteral("the message")},
        OtpFailureCase{"FirstItemNotText", false, 422,
                       R"({"errors":{"mobile":[{"a":1}]},"message":"the message"})",
                       QStringLiteral("the message")},
        OtpFailureCase{"EmptyErrors", false, 429, R"({"errors":{},"message":"wait"})",
                       QStringLiteral("wait")},
        OtpFailureCase{"MessageNotText", false, 422, R"({"message":5})", kGenericError},
        OtpFailureCase{"PlainTextBody", false, 500, "oops", kGenericError}),
    [](const auto& info) { return std::string(info.param.name); });

// Signing in by code takes two requests: the verification trades the code for a ticket, and an
// ordinary password grant then sends that ticket as the password with the mobile number as the
// user name. Only the second answer yields a session to store.
TEST_F(AuthRepositoryTest, CodeSignInUsesTheTicketAsThePassword)
{
    server.enqueue(json(200, Json{{"ticket", "ticket-1"}}));
    server.enqueue(json(200, tokenAnswer("access-2", "refresh-2")));

    const AuthSession session =
        syncAwait(auth().loginWithOtp(QStringLiteral("0912"), QStringLiteral("1234")));

    EXPECT_EQ(storedSession(), session);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/auth/otp/verify");
    EXPECT_EQ(bodyOf(requests[0]), (Json{{"mobile", "0912"}, {"code", "1234"}}));
    EXPECT_EQ(bodyOf(requests[1]), (Json{{"grant_type", "password"},
                                         {"client_id", kTestClientId.toStdString()},
                                         {"username", "0912"},
                                         {"password", "ticket-1"}}));
}

TEST_F(AuthRepositoryTest, CodeSignInFailures)
{
    // A refused ticket reads like a wrong password.
    server.enqueue(json(200, Json{{"ticket", "ticket-1"}}));
    // Answers the second request, the token step, since the verification above it succeeds.
    server.enqueue(json(400, Json{{"error", "invalid_grant"}}));
    EXPECT_EQ(authMessageOf(auth().loginWithOtp(QStringLiteral("0912"), QStringLiteral("1"))),
              kWrongCredentials);

    // No ticket in a successful answer is no HTTP failure and sends no token request.
    for (const char* body : {R"({"ok":true})", R"({"ticket":12})", ""}) {
        // The log already holds earlier requests, so they are counted from here; one more means
        // that only the verification was sent.
        const int before = server.requestCount();
        server.enqueue(TestResponse(200, body));
        EXPECT_THROW(syncAwait(auth().loginWithOtp(QStringLiteral("0912"), QStringLiteral("1"))),
                     MalformedAnswer)
            << body;
        EXPECT_EQ(server.requestCount(), before + 1) << body;
    }
    // Covers all the failures above at once: neither the refused ticket nor a missing one has left
    // anything stored.
    EXPECT_EQ(secure->size(), 0);
}

// The wipe does not depend on the outcome: first the server answers with a 500, then it cannot be
// reached, and logout() throws in neither case.
TEST_F(AuthRepositoryTest, SignOutWipesTheSessionWhateverTheServerDoes)
{
    storeSession(QStringLiteral("access-1"), QStringLiteral("r"));
    syncAwait(secure->write(kActiveTenantIdKey, QStringLiteral("5")));
    server.enqueue(TestResponse(500, "down"));

    syncAwait(auth().logout());

    EXPECT_EQ(secure->size(), 0);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/auth/logout");
    EXPECT_EQ(requests[0].body, "");
    // The request carries the token that the same call wipes, so the token has to be read before
    // the store is cleared. Clearing first would send a sign-out the server cannot match to a
    // session.
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer access-1");

    // The first sign-out emptied the store, so the second needs a session of its own to remove.
    storeSession(QStringLiteral("access-2"), QStringLiteral("r"));
    useDeadHub();
    syncAwait(auth().logout());
    EXPECT_EQ(secure->size(), 0);
}

// Separates three outcomes: nothing stored gives nullopt, a readable session is returned as it is,
// and text that is there but unusable throws StoredSessionError. The caller can thus tell a
// missing session from a broken one.
TEST_F(AuthRepositoryTest, StoredSessionIsReadOrRefused)
{
    EXPECT_EQ(syncAwait(auth().loadStoredSession()), std::nullopt);

    storeSession(QStringLiteral("a"), QStringLiteral("r"));
    EXPECT_EQ(syncAwait(auth().loadStoredSession()), storedSession());

    // Broken JSON, a session without its expiry, one with other key names, and valid JSON that is
    // no object are all refused alike.
    for (const char* text : {"{not json", R"({"accessToken":"a","refreshToken":"r"})",
                             R"({"access_token":"a"})", "42"}) {
        syncAwait(secure->write(kAuthSessionKey, QString::fromUtf8(text)));
        EXPECT_THROW(syncAwait(auth().loadStoredSession()), StoredSessionError) << text;
    }
}

} // namespace
} // namespace orvane
