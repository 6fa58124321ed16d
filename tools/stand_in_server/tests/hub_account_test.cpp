// The user's own account: name, change of mobile in two confirmed steps, change of password.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

namespace orvane::standin::testing {
namespace {

using namespace std::chrono_literals;

// Each test starts with the demo user signed in, and m_token is the session from which the account
// is changed.
class Account : public StandInFixture
{
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        m_token = signInDemo();
    }

    // The default body is a null Json, which is sent as an empty object, so calls without fields
    // still carry a JSON object.
    Answer call(const std::string& method, const std::string& path, const Json& body = {})
    {
        return send(method, path, body.is_null() ? Json::object() : body, m_token);
    }

    std::string m_token;
};

TEST_F(Account, ShowsAndRenames)
{
    Json account = call("GET", "/api/account").body["data"];
    EXPECT_EQ(account["mobile"], kDemoMobile);
    EXPECT_FALSE(account["name"].get<std::string>().empty());

    // A name of nothing but spaces counts as missing; in the next request the spaces around a real
    // name are cut off before it is stored.
    EXPECT_EQ(call("PATCH", "/api/account", {{"name", "  "}}).body["errors"]["name"][0],
              "وارد کردن نام الزامی است.");
    Answer renamed = call("PATCH", "/api/account", {{"name", " مریم کاظمی "}});
    EXPECT_EQ(renamed.body["data"]["name"], "مریم کاظمی");
    EXPECT_EQ(call("GET", "/api/account").body["data"]["name"], "مریم کاظمی");
}

TEST_F(Account, MobileChangeNeedsTheCurrentNumberFirst)
{
    const std::string next = "09351234567";
    // Asking for the new number before the current one is proven is refused, even though the
    // number itself is acceptable, as the later request shows.
    EXPECT_EQ(call("POST", "/api/account/mobile/request", {{"mobile", next}}).status, 422);

    Answer sent = call("POST", "/api/account/mobile/old/request");
    // No channel was named, and bale is the one used; the later request names sms and gets it.
    EXPECT_EQ(sent.body["channel"], "bale");
    // The real code could happen to be 00000, and then 11111 is sent instead, so this code is
    // wrong whatever was generated.
    const std::string wrong = lastCode(kDemoMobile) == "00000" ? "11111" : "00000";
    EXPECT_EQ(call("POST", "/api/account/mobile/old/verify", {{"code", wrong}}).status, 422);
    // The wrong try before this has not used up the code: the right one still passes.
    EXPECT_EQ(
        call("POST", "/api/account/mobile/old/verify", {{"code", lastCode(kDemoMobile)}}).status,
        200);

    // The proof is in place by now, so this refusal is about the number: it is already the user's
    // own.
    EXPECT_EQ(call("POST", "/api/account/mobile/request", {{"mobile", kDemoMobile}}).status, 422);
    Answer newCode =
        call("POST", "/api/account/mobile/request", {{"mobile", next}, {"channel", "sms"}});
    ASSERT_EQ(newCode.status, 200);
    EXPECT_EQ(newCode.body["channel"], "sms");
    // The code of the new number confirms only that number.
    Answer otherNumber = call("POST", "/api/account/mobile/confirm",
                              {{"mobile", "09350000000"}, {"code", lastCode(next)}});
    EXPECT_EQ(otherNumber.status, 422);
    // The failed confirmation for the other number did not spend the code either.
    Answer confirmed =
        call("POST", "/api/account/mobile/confirm", {{"mobile", next}, {"code", lastCode(next)}});
    ASSERT_EQ(confirmed.status, 200);
    EXPECT_EQ(confirmed.body["data"]["mobile"], next);

    // The password stays with the account while the mobile changes, so the old number no longer
    // signs in.
    EXPECT_EQ(passwordGrant(next, kDemoPassword).status, 200);
    EXPECT_EQ(passwordGrant(kDemoMobile, kDemoPassword).status, 400);
}

TEST_F(Account, TheCurrentNumberProofRunsOut)
{
    call("POST", "/api/account/mobile/old/request");
    call("POST", "/api/account/mobile/old/verify", {{"code", lastCode(kDemoMobile)}});
    // The limit itself is already too late: after exactly ten minutes the proof no longer counts.
    advance(10min);
    Answer late = call("POST", "/api/account/mobile/request", {{"mobile", "09351234567"}});
    EXPECT_EQ(late.status, 422);
    // This error code tells a lapsed proof from a fault in the new number, which is reported under
    // errors.mobile.
    EXPECT_EQ(late.body["error"], "current_mobile_not_verified");
}

TEST_F(Account, NewNumberOfAnotherUserIsRefused)
{
    // The number has to belong to a user before it can be taken, and this sign-in sees to that.
    // The current number is proven next, so that the refusal cannot come from a missing proof.
    signInWithCode("09127778888");
    call("POST", "/api/account/mobile/old/request");
    call("POST", "/api/account/mobile/old/verify", {{"code", lastCode(kDemoMobile)}});
    Answer taken = call("POST", "/api/account/mobile/request", {{"mobile", "09127778888"}});
    EXPECT_EQ(taken.status, 422);
    EXPECT_TRUE(taken.body["errors"]["mobile"][0].is_string());
}

struct PasswordCase
{
    const char* name;
    const char* password;
    const char* confirmation;
    const char* field; // where the error stands, empty when accepted
};

class PasswordChange : public Account, public ::testing::WithParamInterface<PasswordCase>
{
};

// Acceptance is checked by its effect as well as its status: after a success the new password
// signs in, and after a refusal the old one still does.
TEST_P(PasswordChange, ChecksTheFieldsAndTheCode)
{
    Answer sent = call("POST", "/api/account/password/request");
    EXPECT_EQ(sent.body["resend_after"], 60);
    Answer answer = call("PUT", "/api/account/password",
                         {{"code", lastCode(kDemoMobile)},
                          {"password", GetParam().password},
                          {"password_confirmation", GetParam().confirmation}});
    const std::string field = GetParam().field;
    if (field.empty()) {
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(passwordGrant(kDemoMobile, GetParam().password).status, 200);
    } else {
        EXPECT_EQ(answer.status, 422);
        EXPECT_TRUE(answer.body["errors"][field][0].is_string()) << answer.body.dump();
        EXPECT_EQ(passwordGrant(kDemoMobile, kDemoPassword).status, 200);
    }
}

// The limit is eight characters: seven are refused, and eight Persian letters pass just as Latin
// ones do. The mismatch differs only in the case of its last letter, and its error stands under
// password, not under password_confirmation.
INSTANTIATE_TEST_SUITE_P(
    Account, PasswordChange,
    ::testing::Values(PasswordCase{"Accepted", "new-secret", "new-secret", ""},
                      PasswordCase{"SevenCharacters", "1234567", "1234567", "password"},
                      PasswordCase{"EightPersianLetters", "سلامسلام", "سلامسلام", ""},
                      PasswordCase{"Mismatch", "new-secret", "new-secreT", "password"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Account, ANewPasswordEndsTheOtherSessions)
{
    // The second session must exist before the change, since the test is that the change ends it
    // while the session that made the change goes on.
    const std::string other = signInDemo();
    call("POST", "/api/account/password/request");
    ASSERT_EQ(call("PUT", "/api/account/password",
                   {{"code", lastCode(kDemoMobile)},
                    {"password", "new-secret"},
                    {"password_confirmation", "new-secret"}})
                  .status,
              200);
    EXPECT_EQ(get("/api/account", other).status, 401);
    EXPECT_EQ(get("/api/account", m_token).status, 200);
}

TEST_F(Account, APasswordCodeIsNoSignInCode)
{
    call("POST", "/api/account/password/request");
    // Number and code are both right, but the code was issued for a password change, so signing in
    // with it must fail.
    Answer answer = send("POST", "/api/auth/otp/verify",
                         Json{{"mobile", kDemoMobile}, {"code", lastCode(kDemoMobile)}});
    EXPECT_EQ(answer.status, 422);
}

} // namespace
} // namespace orvane::standin::testing
