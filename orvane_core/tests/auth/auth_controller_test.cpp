/*
 * Drives the session controller from end to end against a test HTTP server and an in-memory secure
 * store, and checks the states it publishes, the requests it sends and what stays in the store.
 * The fixture puts a FakeHub behind the server and records state changes through a listener on
 * authControllerProvider. A reply queued with enqueue is used before the hub's own, so a test can
 * script one step and leave the rest to the hub. Coroutines run to their end in syncAwait, or stay
 * open while driveUntil polls, where a test has to act in the middle.
 */
#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_exception.h"
#include "auth/fake_hub.h"
#include "auth/secure_token_storage.h"
#include "handoff/models/handoff_models.h"
#include "platform/http/http_client.h"
#include "support/session_fixture.h"
#include "tenant/tenant_exception.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::FakeHub;
using testing::syncAwait;
using testing::tenantJson;
using testing::TestRequest;
using testing::TestResponse;

// Expected when a restore times out and when a successful answer has the wrong shape, at restore
// and at sign-in alike.
const QString kRestoreFailed =
    QStringLiteral("خطا در برقراری ارتباط با سرور. لطفاً دوباره تلاش کنید.");
// Expected when the failure brings no text that could be shown: a 500 without a message, or a
// restore that gets no connection.
const QString kAuthControllerGeneric = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");

// Builds the expected value for a business the hub listed. The defaults have to agree with those
// of tenantJson(), since tests compare tenant(3) with the parsed form of tenantJson(3).
Tenant tenant(qint64 id, const char* name = "shop", TenantRole role = TenantRole::owner)
{
    return Tenant{id, QString::fromUtf8(name), TenantStatus::active, role};
}

// Adds the hub and the record of published states to the session fixture. The recording belongs to
// one container, so a test that needs another one has to go through replaceContainer(), or it
// would go on watching the old controller.
class AuthControllerTest : public testing::SessionFixture
{
protected:
    // Shared with the server thread, which may still answer while the test object dies.
    std::shared_ptr<FakeHub> hub = std::make_shared<FakeHub>();
    // Holds changes only, not the state found when listening starts: a restore with an empty store
    // gives two entries, with none for the signed-out state before it.
    std::vector<AuthState> states;
    // Members are destroyed in reverse order, so this goes before the vector its callback writes
    // to.
    Subscription recording;

    void SetUp() override
    {
        // The init capture gives the handler a shared_ptr of its own; capturing this would tie it
        // to a member that dies with the test.
        server.setHandler([hub = hub](const TestRequest& request) { return hub->handle(request); });
        record();
    }

    void record()
    {
        recording =
            container->listen(authControllerProvider, [this](const auto&, const AuthState& next) {
                states.push_back(next);
            });
    }

    // Moves the test to another container, for instance one on a dead address or on a fresh store.
    // The subscription is dropped while its container still exists, and the states are cleared
    // before recording starts again, so they hold only what the new controller publishes.
    void replaceContainer(std::unique_ptr<ProviderContainer> next)
    {
        recording = {};
        container = std::move(next);
        states.clear();
        record();
    }

    // Puts the same token pair in the store and in the hub, so the hub knows the session that is
    // restored. The literals have to agree: a stored pair the hub does not know ends signed out.
    void restorableSession()
    {
        storeSession(QStringLiteral("access-s"), QStringLiteral("refresh-s"));
        hub->acceptSession("access-s", "refresh-s");
    }

    // Paths of the requests received so far that begin with the prefix, oldest first. With
    // "/api/tenants/" the trailing slash picks the activations, such as /api/tenants/9/activate,
    // and leaves out the request for the list.
    std::vector<std::string> paths(const std::string& prefix = "/")
    {
        std::vector<std::string> seen;
        for (const auto& request : server.requests())
            if (request.path.starts_with(prefix))
                seen.push_back(request.path);
        return seen;
    }

    // Looks into the store directly, not through the controller, so it shows what would be found
    // at the next start.
    std::optional<QString> storedTenantId() { return secure->peek(kActiveTenantIdKey); }

    // Signs in with the password the hub accepts. The list has to be set first because login()
    // resolves the business from it. A failed ASSERT leaves only this helper: the failure is
    // recorded, but the calling test goes on.
    void signIn(Json tenants)
    {
        hub->setTenants(std::move(tenants));
        syncAwait(controller().login(QStringLiteral("0912"), QStringLiteral("pw")));
        ASSERT_TRUE(std::holds_alternative<AuthAuthenticated>(state()));
    }
};

// Creating the controller must not start a restore; that takes a call of bootstrap(). Pending
// events are processed first, so that a request started in the background would be counted.
TEST_F(AuthControllerTest, StartsSignedOutAndSendsNothing)
{
    EXPECT_EQ(state(), AuthState(AuthUnauthenticated{}));
    testing::processEvents();
    EXPECT_EQ(server.requestCount(), 0);
}

// An empty store is no failure. The state still passes through AuthRestoring, but without a token
// there is nothing to ask the server for.
TEST_F(AuthControllerTest, RestoreWithNothingStoredEndsSignedOut)
{
    syncAwait(controller().bootstrap());
    EXPECT_EQ(states, (std::vector<AuthState>{AuthRestoring{}, AuthUnauthenticated{}}));
    EXPECT_EQ(server.requestCount(), 0);
}

// A stored session that cannot be used is treated like none: it is removed, and the user sees the
// sign-in instead of an error. The cases share one controller, and each fills the store again.
TEST_F(AuthControllerTest, UnreadableStoredSessionIsWipedAndEndsSignedOut)
{
    struct Case
    {
        const char* name;
        const char* stored; // null: the keyring refuses the read
    };
    for (const Case& c : {Case{"not JSON", "{\"accessToken\":"},
                          Case{"no expiry", R"({"accessToken":"a","refreshToken":"r"})"},
                          Case{"another shape", R"({"access_token":"a","expires_in":3600})"},
                          Case{"keyring refuses", nullptr}}) {
        // Stored in every case, so that the refused read has something to wipe; the other cases
        // then overwrite this value under the same key.
        storeSession(QStringLiteral("a"), QStringLiteral("r"));
        if (c.stored)
            syncAwait(secure->write(kAuthSessionKey, QString::fromUtf8(c.stored)));
        else
            secure->failNext(MemorySecureStorage::Operation::Read);
        // Stored as well, so that the size of 0 below proves that the business id goes with the
        // session. Being a write, it does not use up the read failure armed above.
        syncAwait(secure->write(kActiveTenantIdKey, QStringLiteral("4")));
        states.clear();

        syncAwait(controller().bootstrap());

        EXPECT_EQ(states, (std::vector<AuthState>{AuthRestoring{}, AuthUnauthenticated{}}))
            << c.name;
        EXPECT_EQ(secure->size(), 0) << c.name;
    }
    EXPECT_EQ(server.requestCount(), 0);
}

// Here the wipe after the refused read is refused too. bootstrap() must still neither throw nor
// end in AuthError. What is left in the store is not checked, as the removal was made to fail.
TEST_F(AuthControllerTest, AKeyringThatRefusesTheReadAndTheClearStillEndsSignedOut)
{
    restorableSession();
    secure->failNext(MemorySecureStorage::Operation::Read);
    secure->failNext(MemorySecureStorage::Operation::Remove);
    states.clear();

    syncAwait(controller().bootstrap());

    EXPECT_EQ(states, (std::vector<AuthState>{AuthRestoring{}, AuthUnauthenticated{}}));
    EXPECT_EQ(server.requestCount(), 0);
}

// One row of the resolution table: the businesses the hub lists, the id stored beforehand, the id
// that must become active and what the store must hold in the end. The last two can differ: with
// {3, 9} and a stored 5 nothing becomes active, yet "5" stays stored.
struct ResolutionCase
{
    const char* name;
    std::vector<qint64> tenants;
    std::optional<qint64> storedId;
    // Also sets the expected traffic: an id means exactly one activation, of that id; nothing
    // means no activation at all.
    std::optional<qint64> active;
    std::optional<QString> storedAfter;
};

class BusinessResolutionTest : public AuthControllerTest,
                               public ::testing::WithParamInterface<ResolutionCase>
{
};

// Restore and sign-in resolve the business the same way.
TEST_P(BusinessResolutionTest, RestoreAndSignInPickTheBusiness)
{
    const auto& c = GetParam();
    Json list = Json::array();
    std::vector<Tenant> expected;
    for (qint64 id : c.tenants) {
        // The role differs from the default of tenant(), so a role lost between the answer and the
        // state would show.
        list.push_back(tenantJson(id, "shop", "seller"));
        expected.push_back(tenant(id, "shop", TenantRole::seller));
    }
    hub->setTenants(list);
    std::vector<std::string> activations;
    if (c.active)
        activations.push_back("/api/tenants/" + std::to_string(*c.active) + "/activate");

    // Both ways run in one test against the same expectations. The store and the container are new
    // in each pass, while the hub and the server's request log carry over.
    for (const bool restore : {true, false}) {
        // Replaced before the container is made, so that the new controller works on the empty
        // store.
        secure = std::make_shared<MemorySecureStorage>();
        replaceContainer(makeContainer(server.baseUrl()));
        // The log still holds the activations of the restore pass. For
        // OneBusinessWinsOverTheStoredId it has one entry when the sign-in pass starts, so that
        // pass compares from index 1 on.
        const int before = static_cast<int>(paths("/api/tenants/").size());
        if (c.storedId)
            syncAwait(secure->write(kActiveTenantIdKey, QString::number(*c.storedId)));
        if (restore) {
            restorableSession();
            syncAwait(controller().bootstrap());
        } else {
            syncAwait(controller().login(QStringLiteral("0912"), QStringLiteral("pw")));
        }
        const auto label = std::string(c.name) + (restore ? " (restore)" : " (sign-in)");
        EXPECT_EQ(state(), AuthState(AuthAuthenticated{expected, c.active})) << label;
        const auto seen = paths("/api/tenants/");
        EXPECT_EQ(std::vector<std::string>(seen.begin() + before, seen.end()), activations)
            << label;
        EXPECT_EQ(storedTenantId(), c.storedAfter) << label;
        // The first state is where the two ways differ: a restore announces itself with
        // AuthRestoring, a sign-in with AuthAuthenticating.
        EXPECT_EQ(states.front(),
                  restore ? AuthState(AuthRestoring{}) : AuthState(AuthAuthenticating{}))
            << label;
    }
}

// A single business is activated and stored whatever was stored before: {3} with a stored 9 ends
// with 3 active and "3" stored. Among several, only a stored id that is in the list counts: {3, 9}
// with 9 gives 9, with 5 gives none. Where nothing becomes active, the store keeps what it had.
INSTANTIATE_TEST_SUITE_P(
    Cases, BusinessResolutionTest,
    ::testing::Values(
        ResolutionCase{"OneBusinessWinsOverTheStoredId", {3}, 9, 3, QStringLiteral("3")},
        ResolutionCase{"StoredIdAmongSeveral", {3, 9}, 9, 9, QStringLiteral("9")},
        ResolutionCase{"StoredIdNoLongerListed", {3, 9}, 5, std::nullopt, QStringLiteral("5")},
        ResolutionCase{"SeveralAndNothingStored", {3, 9}, std::nullopt, std::nullopt, std::nullopt},
        ResolutionCase{"NoBusiness", {}, 5, std::nullopt, QStringLiteral("5")}),
    [](const auto& info) { return std::string(info.param.name); });

// One way for a restore to fail. A step whose answer is left empty gets the hub's normal reply, so
// ActivationRefused passes the list and fails only at the activation.
struct RestoreFailureCase
{
    const char* name;
    std::optional<TestResponse> tenantsAnswer;
    std::optional<TestResponse> activationAnswer;
    QString message;
};

class RestoreFailureTest : public AuthControllerTest,
                           public ::testing::WithParamInterface<RestoreFailureCase>
{
};

TEST_P(RestoreFailureTest, EndsInTheSessionError)
{
    const auto& c = GetParam();
    // A single business is needed here: the restore then goes on to activate it. With several and
    // no stored id no activation would be sent, and ActivationRefused would not fail.
    hub->setTenants(Json::array({tenantJson(3)}));
    if (c.tenantsAnswer)
        hub->failTenants(*c.tenantsAnswer);
    if (c.activationAnswer)
        hub->failActivation(*c.activationAnswer);
    restorableSession();

    syncAwait(controller().bootstrap());

    EXPECT_EQ(states, (std::vector<AuthState>{AuthRestoring{}, AuthError{c.message}}));
    // Unlike an unreadable or rejected session, this one may still be good, so the tokens stay for
    // another attempt.
    EXPECT_TRUE(secure->peek(kAuthSessionKey)) << "a failed restore keeps the session";
}

// A text from the answer is preferred, and a field message beats the general one: "first" is
// shown, not "m". A 500 with plain text has nothing to show and falls back to the generic text.
// The last two rows are successful answers of the wrong shape, one with an id given as text and
// one without the data key.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreFailureTest,
    ::testing::Values(
        RestoreFailureCase{"ListRefusedWithFieldMessage",
                           TestResponse(422, R"({"errors":{"a":["first"]},"message":"m"})"),
                           std::nullopt, QStringLiteral("first")},
        RestoreFailureCase{"ListRefusedWithoutMessage", TestResponse(500, "down"), std::nullopt,
                           kAuthControllerGeneric},
        RestoreFailureCase{"ActivationRefused", std::nullopt,
                           TestResponse(403, R"({"message":"suspended"})"),
                           QStringLiteral("suspended")},
        RestoreFailureCase{"MalformedBusiness",
                           TestResponse(200, R"({"data":[{"id":"3","name":"a"}]})"), std::nullopt,
                           kRestoreFailed},
        RestoreFailureCase{"ListWithoutData", TestResponse(200, R"({"tenants":[]})"), std::nullopt,
                           kRestoreFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// The business client has no connection text of its own.
TEST_F(AuthControllerTest, RestoreWithoutNetworkShowsTheGenericText)
{
    replaceContainer(makeContainer(testing::kDeadBaseUrl));
    restorableSession();
    syncAwait(controller().bootstrap());
    // At sign-in the same dead address gives the connection text instead, see NoAnswer in the
    // sign-in failures.
    EXPECT_EQ(state(), AuthState(AuthError{kAuthControllerGeneric}));
}

// The limit runs on the fixture's clock, so the test does not really wait. The hub holds back the
// list: at 19,999 ms nothing has changed, and one millisecond later the error is published and
// bootstrap() returns, although the list is still unanswered.
TEST_F(AuthControllerTest, RestoreGivesUpAfterTwentySecondsAndDropsTheLateResult)
{
    hub->setTenants(Json::array({tenantJson(3)}));
    hub->holdTenants(true);
    restorableSession();

    bool finished = false;
    // Started without waiting, because the clock has to be moved while the restore is pending. The
    // lambda takes references as parameters, not captures: parameters are kept in the coroutine
    // frame, while captures would be gone with the temporary lambda at the first suspension.
    [](AuthController& controller, bool& finished) -> QCoro::Task<> {
        co_await controller.bootstrap();
        finished = true;
    }(controller(), finished);
    ASSERT_TRUE(driveUntil([&] { return server.requestCount() == 1; }));
    // The timer has to exist before the clock moves. Time advanced earlier would not count towards
    // the limit, and the checks at 19,999 and 20,000 ms would be off.
    ASSERT_TRUE(driveUntil([&] { return clock.pendingTimers() == 1; }));

    clock.advance(19'999ms);
    testing::processEvents();
    EXPECT_EQ(state(), AuthState(AuthRestoring{}));
    clock.advance(1ms);
    ASSERT_TRUE(driveUntil([&] { return finished; }));
    EXPECT_EQ(state(), AuthState(AuthError{kRestoreFailed}));

    // The resolution still ends on the server, but it no longer changes the session state.
    hub->holdTenants(false);
    // Once the list is released, the abandoned resolution still activates the one business and
    // then stores its id.
    ASSERT_TRUE(driveUntil([&] { return paths("/api/tenants/").size() == 1; }));
    ASSERT_TRUE(driveUntil([&] { return storedTenantId().has_value(); }));
    // Lets whatever is still queued run, so that a late state change would be caught by the check
    // below.
    testing::processEvents();
    EXPECT_EQ(state(), AuthState(AuthError{kRestoreFailed}));
}

// One failing sign-in: otp chooses the code over the password, and dead puts the container on an
// address that does not answer. With neither dead nor scripted set, the hub itself refuses the
// password "wrong".
struct SignInFailureCase
{
    const char* name;
    bool otp;
    bool dead;
    std::optional<TestResponse> scripted; // answers the first request instead of the hub
    QString message;
};

class SignInFailureTest : public AuthControllerTest,
                          public ::testing::WithParamInterface<SignInFailureCase>
{
};

TEST_P(SignInFailureTest, EndsInTheSessionError)
{
    const auto& c = GetParam();
    if (c.dead)
        replaceContainer(makeContainer(testing::kDeadBaseUrl));
    // The first request is the token request for a password but the verification for a code, so
    // the same field fails a different step in each way.
    if (c.scripted)
        server.enqueue(*c.scripted);
    if (c.otp)
        syncAwait(controller().loginWithOtp(QStringLiteral("0912"), QStringLiteral("1111")));
    else
        syncAwait(controller().login(QStringLiteral("0912"), QStringLiteral("wrong")));
    EXPECT_EQ(states, (std::vector<AuthState>{AuthAuthenticating{}, AuthError{c.message}}));
    EXPECT_EQ(secure->size(), 0);
}

// Password failures show fixed texts, while a refused code shows the message from the answer if
// there is one. MalformedTokenAnswer and VerificationWithoutTicket are 200 answers lacking a
// needed key, which count as a failed exchange and not as a refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInFailureTest,
    ::testing::Values(
        SignInFailureCase{"WrongPassword", false, false, std::nullopt,
                          QStringLiteral("شماره موبایل یا رمز عبور اشتباه است.")},
        SignInFailureCase{"NoAnswer", false, true, std::nullopt,
                          QStringLiteral("خطا در برقراری ارتباط با سرور.")},
        SignInFailureCase{"MalformedTokenAnswer", false, false,
                          TestResponse(200, R"({"access_token":"a"})"), kRestoreFailed},
        SignInFailureCase{"CodeRefused", true, false,
                          TestResponse(422, R"({"errors":{"code":["کد اشتباه است"]}})"),
                          QStringLiteral("کد اشتباه است")},
        SignInFailureCase{"CodeRefusedWithoutMessage", true, false, TestResponse(500, ""),
                          kAuthControllerGeneric},
        SignInFailureCase{"VerificationWithoutTicket", true, false,
                          TestResponse(200, R"({"ok":true})"), kRestoreFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// A keyring that refuses a write (its password prompt cancelled) is named as such, not as the
// server; nothing of the session is kept anywhere else instead. A refused read of the stored
// session wipes it instead (above).
TEST_F(AuthControllerTest, AKeyringThatRefusesIsNamedAndNothingIsKept)
{
    const QString keyringText = QStringLiteral(
        "دسترسی به حافظه‌ی امن سیستم (دسته‌کلید) ممکن نشد. اگر سیستم رمز دسته‌کلید را خواست، "
        "آن را وارد کنید و دوباره تلاش کنید.");
    // The same refusal hits a different value in each pass: the session at sign-in, the business
    // id at restore.
    for (const bool restore : {false, true}) {
        const char* label =
            restore ? "storing the one business at restore" : "saving the signed-in session";
        secure = std::make_shared<MemorySecureStorage>();
        replaceContainer(makeContainer(server.baseUrl()));
        hub->setTenants(Json::array({tenantJson(3)}));
        if (restore)
            restorableSession();
        // Has to come after restorableSession(), whose own write would use up the failure. From
        // here the first write at sign-in is the session, and at restore it is the id of the one
        // business.
        secure->failNext(MemorySecureStorage::Operation::Write);
        if (restore)
            syncAwait(controller().bootstrap());
        else
            syncAwait(controller().login(QStringLiteral("0912"), QStringLiteral("pw")));
        EXPECT_EQ(state(), AuthState(AuthError{keyringText})) << label;
        // After a failed sign-in the store must be empty. At restore the session was already there
        // and is not the value refused, so only the business id is looked for.
        if (!restore)
            EXPECT_EQ(secure->size(), 0) << label;
        else
            EXPECT_FALSE(secure->peek(kActiveTenantIdKey)) << label;
    }
}

// The ticket "pw" is the password the hub accepts. Only the verification is scripted; the token
// request reaches the hub and succeeds only if the ticket was sent as the password.
TEST_F(AuthControllerTest, CodeSignInSignsInWithTheTicket)
{
    hub->setTenants(Json::array({tenantJson(3)}));
    server.enqueue(TestResponse(200, R"({"ticket":"pw"})"));

    syncAwait(controller().loginWithOtp(QStringLiteral("0912"), QStringLiteral("1111")));

    EXPECT_EQ(state(), AuthState(AuthAuthenticated{{tenant(3)}, 3}));
}

// Asking for a code is not part of the session: it publishes no state, neither on success nor on
// refusal, and a refusal goes to the caller as an AuthException.
TEST_F(AuthControllerTest, CodeRequestOnlyForwards)
{
    server.enqueue(TestResponse(200, R"({"resend_after":30,"channel":"sms"})"));
    EXPECT_EQ(syncAwait(controller().requestOtp(QStringLiteral("0912"), true)),
              (OtpSent{30, OtpChannel::sms}));

    server.enqueue(TestResponse(429, R"({"message":"بعدا"})"));
    try {
        syncAwait(controller().requestOtp(QStringLiteral("0912"), false));
        FAIL() << "the refusal did not reach the caller";
    } catch (const AuthException& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("بعدا"));
    }
    EXPECT_TRUE(states.empty());
}

// With two businesses and none stored, sign-in picks none, and the switch makes the first
// activation. A refused switch throws to the caller and leaves 9 both active and stored.
TEST_F(AuthControllerTest, SwitchingBusinessActivatesAndStoresIt)
{
    signIn(Json::array({tenantJson(3), tenantJson(9)}));
    ASSERT_EQ(state(), AuthState(AuthAuthenticated{{tenant(3), tenant(9)}, std::nullopt}));

    syncAwait(controller().switchTenant(9));
    EXPECT_EQ(state(), AuthState(AuthAuthenticated{{tenant(3), tenant(9)}, 9}));
    EXPECT_EQ(storedTenantId(), QStringLiteral("9"));
    EXPECT_EQ(paths("/api/tenants/"), std::vector<std::string>{"/api/tenants/9/activate"});

    // Both fields must arrive in the exception: message as its text, error as its code.
    hub->failActivation(TestResponse(403, R"({"message":"no","error":"forbidden"})"));
    try {
        syncAwait(controller().switchTenant(3));
        FAIL() << "the refusal did not reach the caller";
    } catch (const TenantException& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("no"));
        EXPECT_EQ(failure.code(), QStringLiteral("forbidden"));
    }
    EXPECT_EQ(state(), AuthState(AuthAuthenticated{{tenant(3), tenant(9)}, 9}));
    EXPECT_EQ(storedTenantId(), QStringLiteral("9"));
}

TEST_F(AuthControllerTest, OnlyTheLatestSwitchTakesEffectWhateverAnswersLast)
{
    signIn(Json::array({tenantJson(3), tenantJson(9)}));
    // The user picks 9, then 3 before 9's answer came; 9's answer comes last.
    hub->holdActivation(9);
    // Left unawaited so that the second switch can overtake it.
    auto first = controller().switchTenant(9);
    // Makes sure the server has the request for 9 before 3 is picked, which fixes the order in the
    // log checked below.
    ASSERT_TRUE(driveUntil([&] { return paths("/api/tenants/").size() == 1; }));
    syncAwait(controller().switchTenant(3));
    EXPECT_EQ(activeTenantIdOf(state()), 3);
    // Lets the hub answer 9 at last. The first switch then ends without an exception, but as it is
    // no longer the latest, it must change neither the state nor the stored id.
    hub->holdActivation(std::nullopt);
    syncAwait(std::move(first));
    testing::processEvents();

    // Overtaking drops the result of the older switch, not its request: both activations were
    // sent.
    EXPECT_EQ(paths("/api/tenants/"),
              (std::vector<std::string>{"/api/tenants/9/activate", "/api/tenants/3/activate"}));
    EXPECT_EQ(state(), AuthState(AuthAuthenticated{{tenant(3), tenant(9)}, 3}));
    EXPECT_EQ(storedTenantId(), QStringLiteral("3"));
}

// Outside a signed-in state both operations return quietly, with no exception, request or state
// change. This is checked signed out and again after a failed sign-in, where the error on display
// has to survive.
TEST_F(AuthControllerTest, BusinessOperationsNeedASignedInUser)
{
    hub->setTenants(Json::array({tenantJson(3), tenantJson(9)}));
    syncAwait(controller().switchTenant(3));
    syncAwait(controller().refreshTenants());
    EXPECT_EQ(state(), AuthState(AuthUnauthenticated{}));
    EXPECT_EQ(server.requestCount(), 0);

    syncAwait(controller().login(QStringLiteral("0912"), QStringLiteral("wrong")));
    const AuthState failed = state();
    ASSERT_TRUE(std::holds_alternative<AuthError>(failed));
    // The failed sign-in has sent a request of its own, so the count is compared with this value
    // and not with 0.
    const int before = server.requestCount();
    syncAwait(controller().switchTenant(3));
    syncAwait(controller().refreshTenants());
    EXPECT_EQ(state(), failed);
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_EQ(storedTenantId(), std::nullopt);
}

// A refresh follows the same rules as sign-in: the only business, 7, becomes active without being
// picked. If the list cannot be fetched, the exception goes to the caller and the earlier list and
// choice stay.
TEST_F(AuthControllerTest, RefreshingBusinessesResolvesAgain)
{
    signIn(Json::array());
    ASSERT_EQ(state(), AuthState(AuthAuthenticated{{}, std::nullopt}));

    // The user created a first business elsewhere.
    hub->setTenants(Json::array({tenantJson(7, "new")}));
    syncAwait(controller().refreshTenants());
    EXPECT_EQ(state(), AuthState(AuthAuthenticated{{tenant(7, "new")}, 7}));

    hub->failTenants(TestResponse(500, "{}"));
    EXPECT_THROW(syncAwait(controller().refreshTenants()), TenantException);
    EXPECT_EQ(state(), AuthState(AuthAuthenticated{{tenant(7, "new")}, 7}));
}

// Code may keep a reference to the general client across a switch and a sign-out. That works
// because the headers follow the session at each request instead of being fixed when the client is
// made.
TEST_F(AuthControllerTest, GeneralClientFollowsTheSessionWithoutBeingRebuilt)
{
    signIn(Json::array({tenantJson(3), tenantJson(9)}));
    const auto client = container->read(generalApiClientProvider);
    HttpClient& general = client->http();

    syncAwait(general.get(QStringLiteral("/api/things")));
    syncAwait(controller().switchTenant(9));
    syncAwait(general.get(QStringLiteral("/api/things")));
    EXPECT_EQ(container->read(generalApiClientProvider), client);

    syncAwait(controller().logout());
    EXPECT_EQ(state(), AuthState(AuthUnauthenticated{}));
    // Signed out, the request still goes out, but without a token, and it fails. It therefore
    // counts as the third entry below.
    EXPECT_THROW(syncAwait(general.get(QStringLiteral("/api/things"))), HttpFailure);

    std::vector<TestRequest> things;
    // The log also holds the sign-in, activation and sign-out traffic, so the requests of interest
    // are picked by path.
    for (const auto& request : server.requests())
        if (request.path == "/api/things")
            things.push_back(request);
    ASSERT_EQ(things.size(), 3u);
    // Sign-in with two businesses chose none, so there is no id to send yet.
    EXPECT_FALSE(things[0].hasHeader("X-Tenant-Id"));
    EXPECT_EQ(things[0].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(things[1].header("X-Tenant-Id"), "9");
    EXPECT_FALSE(things[2].hasHeader("X-Tenant-Id"));
    EXPECT_FALSE(things[2].hasHeader("Authorization"));
}

// The hardest case for a sign-out: the access token has expired and the refresh fails with a 500.
// The local session has to go all the same, together with the stored business id.
TEST_F(AuthControllerTest, SignOutEndsTheSessionEvenWhenTheServerFails)
{
    signIn(Json::array({tenantJson(3)}));
    hub->expireAccessTokens();
    hub->failRefresh(TestResponse(500, "{}"));

    syncAwait(controller().logout());

    EXPECT_EQ(state(), AuthState(AuthUnauthenticated{}));
    EXPECT_EQ(secure->size(), 0);
}

// The device report is kept while signed in and made again for the next user.
TEST_F(AuthControllerTest, SignOutReportsTheDeviceAgainForTheNextUser)
{
    signIn(Json::array({tenantJson(3)}));
    const auto reports = [&] { return paths("/api/apps/general/device-seen").size(); };
    const auto settled = [&] { return !container->read(deviceSeenProvider).isLoading(); };

    ASSERT_TRUE(driveUntil(settled));
    // Another read has to give the kept result; a second report here would make the count 2.
    container->read(deviceSeenProvider);
    EXPECT_EQ(reports(), 1u);

    syncAwait(controller().logout());
    syncAwait(controller().login(QStringLiteral("0912"), QStringLiteral("pw")));
    ASSERT_TRUE(driveUntil(settled));
    EXPECT_EQ(reports(), 2u);
}

// A refresh token the server rejects ends the session: the user is sent to sign in instead of
// meeting a 401 on every request until the next start.
TEST_F(AuthControllerTest, RejectedRefreshTokenSignsTheUserOut)
{
    signIn(Json::array({tenantJson(3)}));
    const auto reports = [&] { return paths("/api/apps/general/device-seen").size(); };
    // The first report has to be finished before the tokens expire; it is one of the 2 counted at
    // the end.
    ASSERT_TRUE(driveUntil([&] { return !container->read(deviceSeenProvider).isLoading(); }));
    hub->expireAccessTokens();
    hub->failRefresh(TestResponse(400, R"({"error":"invalid_grant"})"));
    HttpClient& general = container->read(generalApiClientProvider)->http();

    // The caller gets the 401 of its own request, not the 400 of the refresh behind it. The
    // rejected refresh shows in the state and in the emptied store.
    try {
        syncAwait(general.get(QStringLiteral("/api/things")));
        FAIL() << "the request succeeded";
    } catch (const HttpFailure& failure) {
        ASSERT_TRUE(failure.response());
        EXPECT_EQ(failure.response()->status, 401);
    }

    EXPECT_EQ(state(), AuthState(AuthUnauthenticated{}));
    EXPECT_EQ(secure->size(), 0);
    // Reading the provider again after the session ended must make a new report; a kept one would
    // leave the count at 1.
    ASSERT_TRUE(driveUntil([&] { return !container->read(deviceSeenProvider).isLoading(); }));
    EXPECT_EQ(reports(), 2u) << "the device report was not dropped with the session";
}

// A refresh that fails for any other reason keeps the session and its state.
TEST_F(AuthControllerTest, RefreshFailingOtherwiseKeepsTheSession)
{
    // A server of its own for the hub, so that it can be destroyed halfway to cut the connection.
    // The container has to point at it before the sign-in.
    auto hubServer = std::make_unique<testing::TestHttpServer>();
    hubServer->setHandler([hub = hub](const TestRequest& request) { return hub->handle(request); });
    replaceContainer(makeContainer(hubServer->baseUrl()));
    signIn(Json::array({tenantJson(3)}));
    const AuthState signedIn = state();
    const auto session = storedSession();
    hub->expireAccessTokens();
    HttpClient& general = container->read(generalApiClientProvider)->http();

    // A 503 says nothing about the refresh token, so the state and the stored pair have to stay
    // exactly as they were. The lost connection further down is judged the same way.
    hub->failRefresh(TestResponse(503, "{}"));
    EXPECT_THROW(syncAwait(general.get(QStringLiteral("/api/things"))), HttpFailure);
    EXPECT_EQ(state(), signedIn);
    EXPECT_EQ(storedSession(), session);

    hubServer.reset(); // no connection to the hub at all
    EXPECT_THROW(syncAwait(general.get(QStringLiteral("/api/things"))), HttpFailure);
    EXPECT_EQ(state(), signedIn);
    EXPECT_EQ(storedSession(), session);
}

// An expired token costs the caller nothing: the session is refreshed and the request sent again
// within the one call. The hub numbers its tokens, so access-1 comes from the sign-in and access-2
// from the refresh.
TEST_F(AuthControllerTest, ExpiredAccessTokenIsRenewedOnce)
{
    signIn(Json::array({tenantJson(3)}));
    hub->expireAccessTokens();
    HttpClient& general = container->read(generalApiClientProvider)->http();

    syncAwait(general.get(QStringLiteral("/api/things")));

    EXPECT_EQ(storedSession()->accessToken, QStringLiteral("access-2"));
    // The last request in the log is the repeated one, and it has to carry the new token.
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer access-2");
    EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(state()));
}

// A restore whose refresh token was rejected on the way ends signed out, not in an error.
TEST_F(AuthControllerTest, RestoreWithARejectedSessionEndsSignedOut)
{
    // Unlike restorableSession(), this does not tell the hub about the pair, so neither the access
    // token nor the refresh token is accepted.
    storeSession(QStringLiteral("stale-access"), QStringLiteral("stale-refresh"));
    syncAwait(secure->write(kActiveTenantIdKey, QStringLiteral("3")));

    syncAwait(controller().bootstrap());

    EXPECT_EQ(states, (std::vector<AuthState>{AuthRestoring{}, AuthUnauthenticated{}}));
    EXPECT_EQ(secure->size(), 0);
}

// The business whose name the printouts and messages carry: only one of the user's own.
TEST(AuthState, TheActiveBusinessIsOneOfTheUsers)
{
    const std::vector<Tenant> tenants{{3, QStringLiteral("Tehran shop")},
                                      {9, QStringLiteral("Tabriz shop")}};
    // The name is found by id, not by position: 9 gives the second business, 3 the first. A
    // missing choice, an id the list lacks, and states without a list give nothing, not an error
    // or a default.
    const struct
    {
        const char* name;
        AuthState state;
        std::optional<QString> active; // its name; nothing: none
    } cases[] = {
        {"the second of two", AuthAuthenticated{tenants, 9}, QStringLiteral("Tabriz shop")},
        {"the first of two", AuthAuthenticated{tenants, 3}, QStringLiteral("Tehran shop")},
        {"none chosen", AuthAuthenticated{tenants, std::nullopt}, std::nullopt},
        {"an id the list lacks", AuthAuthenticated{tenants, 5}, std::nullopt},
        {"no businesses", AuthAuthenticated{{}, 3}, std::nullopt},
        {"signed out", AuthUnauthenticated{}, std::nullopt},
        {"restoring", AuthRestoring{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(activeTenantName(c.state), c.active);
    }
}

} // namespace
} // namespace orvane
