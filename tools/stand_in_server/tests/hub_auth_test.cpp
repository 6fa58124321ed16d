// Sign-in on the hub: password and ticket grants, refresh rotation, expiry, one-time codes.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

#include <regex>

namespace orvane::standin::testing {
namespace {

using namespace std::chrono_literals;

using SignIn = StandInFixture;

// Signs in twice with the same credentials and compares the two answers, so a server that hands
// out one fixed pair fails here. The tenants request then shows that the access token really opens
// a route, not only that it looks different.
TEST_F(SignIn, PasswordGrantIssuesFreshTokensThatOpenProtectedRoutes)
{
    Answer first = passwordGrant(kDemoMobile, kDemoPassword);
    Answer second = passwordGrant(kDemoMobile, kDemoPassword);
    ASSERT_EQ(first.status, 200);
    // The lifetime in seconds when no option changes it. AnExpiredAccessTokenIs401UntilRefreshed
    // counts on the same 3600.
    EXPECT_EQ(first.body["expires_in"], 3600);
    EXPECT_EQ(first.body["token_type"], "Bearer");
    EXPECT_NE(first.body["access_token"], second.body["access_token"]);
    EXPECT_NE(first.body["refresh_token"], second.body["refresh_token"]);
    EXPECT_NE(first.body["access_token"], first.body["refresh_token"]);

    Answer tenants = get("/api/tenants", first.body["access_token"]);
    EXPECT_EQ(tenants.status, 200);
    EXPECT_EQ(tenants.body["data"].size(), 2u);
}

// One request the token endpoint has to refuse: the complete JSON body to post, and the status and
// OAuth error code expected back.
struct RefusedGrant
{
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits or underscores, as googletest demands.
    const char* name;
    Json body;
    int status;
    const char* error;
};

class RefusedGrants : public StandInFixture, public ::testing::WithParamInterface<RefusedGrant>
{
};

// Posts the body directly and not through passwordGrant, because the cases leave fields out, name
// another grant type or come from another client.
TEST_P(RefusedGrants, AnswerTheOAuthErrorCode)
{
    Answer answer = send("POST", "/oauth/token", GetParam().body);
    EXPECT_EQ(answer.status, GetParam().status);
    EXPECT_EQ(answer.body["error"], GetParam().error);
    // A refusal must not carry a token next to its error code.
    EXPECT_FALSE(answer.body.contains("access_token"));
}

const Json kClient{{"client_id", "orvane-tests"}};

// Adds the client's fields to those of the grant. update overwrites keys that are already there,
// so the client's value wins if both name one. The fields are taken by value, and the caller's
// object stays as it was.
Json grant(Json fields, const Json& client = kClient)
{
    fields.update(client);
    return fields;
}

// A wrong password and an unknown number get the same status and error code, so these two do not
// tell a caller which numbers have an account. A missing field is invalid_request instead, since
// there is nothing to check. ForeignClient sends the right number and password, so only the client
// id can be the cause of its refusal, and it is the one case that answers 401 and not 400.
INSTANTIATE_TEST_SUITE_P(
    Token, RefusedGrants,
    ::testing::Values(
        RefusedGrant{"WrongPassword",
                     grant({{"grant_type", "password"},
                            {"username", kDemoMobile},
                            {"password", "orvane-dem0"}}),
                     400, "invalid_grant"},
        RefusedGrant{"UnknownMobile",
                     grant({{"grant_type", "password"},
                            {"username", "09129999999"},
                            {"password", kDemoPassword}}),
                     400, "invalid_grant"},
        RefusedGrant{"UnknownRefreshToken",
                     grant({{"grant_type", "refresh_token"}, {"refresh_token", "abc"}}), 400,
                     "invalid_grant"},
        RefusedGrant{"MissingPassword",
                     grant({{"grant_type", "password"}, {"username", kDemoMobile}}), 400,
                     "invalid_request"},
        RefusedGrant{"UnsupportedGrant", grant({{"grant_type", "client_credentials"}}), 400,
                     "unsupported_grant_type"},
        RefusedGrant{"ForeignClient",
                     grant({{"grant_type", "password"},
                            {"username", kDemoMobile},
                            {"password", kDemoPassword}},
                           Json{{"client_id", "someone-else"}}),
                     401, "invalid_client"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses one refresh token twice. The first use gives a new pair, the second must fail, and the
// checks on the new pair come after that failure, so they also show that it did the new pair no
// harm.
TEST_F(SignIn, RefreshRotatesThePairAndRejectsTheOldOne)
{
    Answer first = passwordGrant(kDemoMobile, kDemoPassword);
    Answer renewed = refreshGrant(first.body["refresh_token"]);
    ASSERT_EQ(renewed.status, 200);
    EXPECT_NE(renewed.body["refresh_token"], first.body["refresh_token"]);
    EXPECT_NE(renewed.body["access_token"], first.body["access_token"]);

    Answer reused = refreshGrant(first.body["refresh_token"]);
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.body["error"], "invalid_grant");
    // The old access token is dead although its hour is not over: the test never advances the
    // clock, so this 401 cannot come from expiry.
    EXPECT_EQ(get("/api/account", first.body["access_token"]).status, 401);
    EXPECT_EQ(get("/api/account", renewed.body["access_token"]).status, 200);
    // The rotated token works once more: a rejected reuse does not end the live session.
    EXPECT_EQ(refreshGrant(renewed.body["refresh_token"]).status, 200);
}

// Pins the edge of the lifetime: a token works after 3599 seconds and is refused at exactly 3600.
// The refresh token has to outlive it, as it is used after that moment and must still give a
// working pair.
TEST_F(SignIn, AnExpiredAccessTokenIs401UntilRefreshed)
{
    Answer tokens = passwordGrant(kDemoMobile, kDemoPassword);
    advance(3599s);
    EXPECT_EQ(get("/api/account", tokens.body["access_token"]).status, 200);
    advance(1s);
    Answer expired = get("/api/account", tokens.body["access_token"]);
    EXPECT_EQ(expired.status, 401);
    // Looking up a missing key gives null, so this fails both when the message is absent and when
    // it is not text.
    EXPECT_TRUE(expired.body["message"].is_string());

    Answer renewed = refreshGrant(tokens.body["refresh_token"]);
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(get("/api/account", renewed.body["access_token"]).status, 200);
}

class ShortLivedTokens : public StandInFixture
{
protected:
    // Gives this suite's server a lifetime of 5 seconds, while the other suites keep the default.
    void adjust(StandInOptions& options) override { options.accessTokenLifetime = 5s; }
};

// The lifetime in the answer and the moment of refusal must both follow the option: with 5 seconds
// the token still works at 4 and is refused at 5.
TEST_F(ShortLivedTokens, ExpireAfterTheConfiguredLifetime)
{
    Answer tokens = passwordGrant(kDemoMobile, kDemoPassword);
    EXPECT_EQ(tokens.body["expires_in"], 5);
    advance(4s);
    EXPECT_EQ(get("/api/account", tokens.body["access_token"]).status, 200);
    advance(1s);
    EXPECT_EQ(get("/api/account", tokens.body["access_token"]).status, 401);
}

using Codes = StandInFixture;

// Compares the channel named in the answer with the one lastCode reports for the code that went
// out, so an answer that merely repeats the request is not enough.
TEST_F(Codes, GoByBaleUnlessSmsIsAskedFor)
{
    Answer bale = send("POST", "/api/auth/otp/request", Json{{"mobile", kDemoMobile}});
    ASSERT_EQ(bale.status, 200);
    EXPECT_EQ(bale.body["channel"], "bale");
    // The clock is not advanced before the second request below, so the test counts on the server
    // still answering one within these 60 seconds.
    EXPECT_EQ(bale.body["resend_after"], 60);
    std::string channel;
    const std::string first = lastCode(kDemoMobile, &channel);
    EXPECT_EQ(channel, "bale");
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9]{5}"))) << first;

    Answer sms =
        send("POST", "/api/auth/otp/request", Json{{"mobile", kDemoMobile}, {"channel", "sms"}});
    EXPECT_EQ(sms.body["channel"], "sms");
    // Only the channel matters here, so the code itself is dropped.
    lastCode(kDemoMobile, &channel);
    EXPECT_EQ(channel, "sms");
}

// Each number breaks one rule: the leading zero is missing, the last character is a letter, there
// are twelve digits where eleven are right, or there is nothing at all.
TEST_F(Codes, RequestWithABadNumberNamesTheField)
{
    for (const char* mobile : {"9120000000", "0912000000a", "091200000001", ""}) {
        Answer answer = send("POST", "/api/auth/otp/request", Json{{"mobile", mobile}});
        EXPECT_EQ(answer.status, 422) << mobile;
        EXPECT_TRUE(answer.body["errors"]["mobile"][0].is_string()) << mobile;
    }
    // Checked once after the loop: none of the refused requests may have sent a message.
    EXPECT_TRUE(lines().empty());
}

// Follows the whole path of a code: request it, read it from what was sent, trade it for a ticket,
// then give the ticket in place of the password. The second grant with the same ticket must fail,
// since signing in uses it up.
TEST_F(Codes, VerifyGivesATicketThatSignsInOnce)
{
    send("POST", "/api/auth/otp/request", Json{{"mobile", kDemoMobile}});
    Answer verified = send("POST", "/api/auth/otp/verify",
                           Json{{"mobile", kDemoMobile}, {"code", lastCode(kDemoMobile)}});
    ASSERT_EQ(verified.status, 200);
    const std::string ticket = verified.body["ticket"];

    Answer signedIn = passwordGrant(kDemoMobile, ticket);
    EXPECT_EQ(signedIn.status, 200);
    EXPECT_EQ(get("/api/account", signedIn.body["access_token"]).body["data"]["mobile"],
              kDemoMobile);
    EXPECT_EQ(passwordGrant(kDemoMobile, ticket).body["error"], "invalid_grant");
}

// The ticket comes from a completed verification of another number, so the refusal is about whose
// ticket it is and not about its form.
TEST_F(Codes, ATicketIsBoundToItsOwnNumber)
{
    send("POST", "/api/auth/otp/request", Json{{"mobile", "09121111111"}});
    Answer verified = send("POST", "/api/auth/otp/verify",
                           Json{{"mobile", "09121111111"}, {"code", lastCode("09121111111")}});
    EXPECT_EQ(passwordGrant(kDemoMobile, verified.body["ticket"]).body["error"], "invalid_grant");
}

// How a real code is spoiled before it is verified: by changing a digit, by letting time pass, or
// both.
struct RefusedCode
{
    const char* name;
    bool wrongDigits;
    std::chrono::seconds wait;
};

class RefusedCodes : public StandInFixture, public ::testing::WithParamInterface<RefusedCode>
{
};

TEST_P(RefusedCodes, Answer422WithAPersianMessageUnderCode)
{
    send("POST", "/api/auth/otp/request", Json{{"mobile", kDemoMobile}});
    std::string code = lastCode(kDemoMobile);
    // Changes the first digit only, with 9 wrapping to 0: 30412 becomes 40412 and 90412 becomes
    // 00412. The result always differs from the real code and is still five digits, so it is
    // refused for being wrong and not for its shape.
    if (GetParam().wrongDigits)
        code[0] = code[0] == '9' ? '0' : static_cast<char>(code[0] + 1);
    advance(GetParam().wait);
    Answer answer =
        send("POST", "/api/auth/otp/verify", Json{{"mobile", kDemoMobile}, {"code", code}});
    EXPECT_EQ(answer.status, 422);
    const std::string text = answer.body["errors"]["code"][0];
    // A search and not a full match, so the wording around this phrase may change. The same text
    // has to stand in the general message too.
    EXPECT_TRUE(std::regex_search(text, std::regex("کد تأیید"))) << text;
    EXPECT_EQ(answer.body["message"], text);
    EXPECT_FALSE(answer.body.contains("ticket"));
}

// Expired waits exactly 120 seconds, the first moment at which a correct code is refused; one
// second earlier it still works, as AWrongTryLeavesTheCodeUsableButARightOneUsesItUp shows. A code
// that is both wrong and late gets the same kind of answer as the others.
INSTANTIATE_TEST_SUITE_P(Verify, RefusedCodes,
                         ::testing::Values(RefusedCode{"WrongDigits", true, 0s},
                                           RefusedCode{"Expired", false, 120s},
                                           RefusedCode{"WrongAndExpired", true, 121s}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed try must neither use up the code nor shorten its life: the right digits still pass at
// 119 seconds, the last whole second before expiry. The repeat comes without any wait, so its
// refusal is due to the code being used.
TEST_F(Codes, AWrongTryLeavesTheCodeUsableButARightOneUsesItUp)
{
    send("POST", "/api/auth/otp/request", Json{{"mobile", kDemoMobile}});
    const std::string code = lastCode(kDemoMobile);
    // Falls back to other digits in the rare run where the real code is 00000 itself, which would
    // otherwise make the wrong try succeed.
    const std::string wrong = code == "00000" ? "11111" : "00000";
    const auto verify = [&](const std::string& digits) {
        return send("POST", "/api/auth/otp/verify", Json{{"mobile", kDemoMobile}, {"code", digits}})
            .status;
    };
    EXPECT_EQ(verify(wrong), 422);
    advance(119s);
    EXPECT_EQ(verify(code), 200);
    EXPECT_EQ(verify(code), 422);
}

// Signing in with a code is enough to open an account for a number not seen before. Its list of
// businesses must be an empty array, not null or absent.
TEST_F(Codes, ANewNumberSignsUpWithoutABusiness)
{
    const std::string token = signInWithCode("09123334444");
    Answer account = get("/api/account", token);
    EXPECT_EQ(account.body["data"]["mobile"], "09123334444");
    EXPECT_EQ(get("/api/tenants", token).body["data"], Json::array());
}

} // namespace
} // namespace orvane::standin::testing
