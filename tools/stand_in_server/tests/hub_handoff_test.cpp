// Device hand-off: device-seen, send-link and QR sign-in from one device to another.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

#include <regex>

namespace orvane::standin::testing {
namespace {

using namespace std::chrono_literals;

// Plays both devices of a hand-off. Requests that carry m_token come from the device already
// signed in, and those without a token come from the new one.
class Handoff : public StandInFixture
{
protected:
    // The base has to be set up first, because signInDemo already talks to the server it prepares.
    void SetUp() override
    {
        StandInFixture::SetUp();
        m_token = signInDemo();
    }

    // Creates a code on the signed-in device and claims it from a new one; answers the claim id.
    std::string claimNewCode(std::string* code = nullptr)
    {
        Answer created = send("POST", "/api/auth/qr", std::nullopt, m_token);
        const std::string text = created.body["code"];
        if (code)
            *code = text;
        // Sent without a token, since the claiming device has not signed in yet.
        Answer claimed =
            send("POST", "/api/auth/qr/claim", Json{{"code", text}, {"device", "android"}});
        EXPECT_EQ(claimed.status, 200);
        // Gives an empty id when the answer has none, so later polls with it fail.
        return claimed.body.value("claim", "");
    }

    std::string m_token;
};

// Platforms add up over requests: the second answer lists web from the first one as well. Only the
// known app name is accepted; another one is 404.
TEST_F(Handoff, DeviceSeenRemembersPlatforms)
{
    Answer web = send("POST", "/api/apps/general/device-seen", Json{{"platform", "web"}}, m_token);
    EXPECT_EQ(web.body["native"], false);
    Answer windows =
        send("POST", "/api/apps/general/device-seen", Json{{"platform", "windows"}}, m_token);
    EXPECT_EQ(windows.body["native"], true);
    EXPECT_EQ(windows.body["platforms"], Json::array({"web", "windows"}));
    EXPECT_EQ(
        send("POST", "/api/apps/other/device-seen", Json{{"platform", "web"}}, m_token).status,
        404);
}

TEST_F(Handoff, SendLinkNamesTheChannelItUsed)
{
    EXPECT_EQ(send("POST", "/api/apps/general/send-link", Json::object(), m_token).body["channel"],
              "bale");
    EXPECT_EQ(send("POST", "/api/apps/general/send-link", Json{{"channel", "sms"}}, m_token)
                  .body["channel"],
              "sms");
    const auto sent = lines();
    // Stops the test when a line is missing, as sent[1] would otherwise read past the end.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(std::regex_match(sent[1], std::regex("link for 09120000000 via sms: .+")))
        << sent[1];
}

// Follows a code through claimed to approved from both sides: the owner asks by code with a token,
// the new device polls by claim id without one.
TEST_F(Handoff, ApprovedClaimHandsTheNewDeviceATicket)
{
    std::string code;
    const std::string claim = claimNewCode(&code);
    EXPECT_TRUE(std::regex_match(code, std::regex("[A-Z0-9]{8}"))) << code;

    Answer status = get("/api/auth/qr/" + code, m_token);
    EXPECT_EQ(status.body["state"], "claimed");
    EXPECT_EQ(status.body["device"], "android");
    // The whole body is compared, so a ticket that appears before approval fails here. The extra
    // parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(get("/api/auth/qr/claims/" + claim).body, (Json{{"state", "claimed"}}));

    EXPECT_EQ(send("POST", "/api/auth/qr/" + code + "/approve", std::nullopt, m_token).status, 200);
    Answer polled = get("/api/auth/qr/claims/" + claim);
    EXPECT_EQ(polled.body["state"], "approved");
    EXPECT_EQ(polled.body["mobile"], kDemoMobile);
    EXPECT_EQ(passwordGrant(kDemoMobile, polled.body["ticket"]).status, 200);
}

// A denial is final: the poll shows the state and nothing else, and the owner can no longer
// approve the code.
TEST_F(Handoff, DeniedClaimGivesNoTicket)
{
    std::string code;
    const std::string claim = claimNewCode(&code);
    EXPECT_EQ(send("POST", "/api/auth/qr/" + code + "/deny", std::nullopt, m_token).status, 200);
    EXPECT_EQ(get("/api/auth/qr/claims/" + claim).body, (Json{{"state", "denied"}}));
    EXPECT_EQ(send("POST", "/api/auth/qr/" + code + "/approve", std::nullopt, m_token).status, 422);
}

// Works with two codes, one that is claimed at once and one that nobody claims before its 120
// seconds are over. A second claim on the first is refused while its time is still running.
TEST_F(Handoff, CodesRunOutAndAreClaimedOnce)
{
    std::string code;
    claimNewCode(&code);
    Answer again = send("POST", "/api/auth/qr/claim", Json{{"code", code}, {"device", "ios"}});
    EXPECT_EQ(again.status, 422);
    EXPECT_TRUE(again.body["errors"]["code"][0].is_string());

    Answer fresh = send("POST", "/api/auth/qr", std::nullopt, m_token);
    EXPECT_EQ(fresh.body["expires_in"], 120);
    advance(120s);
    const std::string late = fresh.body["code"];
    EXPECT_EQ(get("/api/auth/qr/" + late, m_token).body["state"], "expired");
    EXPECT_EQ(send("POST", "/api/auth/qr/claim", Json{{"code", late}, {"device", "ios"}}).status,
              422);
    // This code was claimed in time but not approved, so the refusal shows that a claim does not
    // prolong its life.
    Answer approve = send("POST", "/api/auth/qr/" + code + "/approve", std::nullopt, m_token);
    EXPECT_EQ(approve.status, 422);
    EXPECT_EQ(approve.body["error"], "qr_expired");
}

// Another signed-in user gets 404 both for looking and for approving, so a valid token alone gives
// no hold on someone else's code.
TEST_F(Handoff, ACodeIsOnlyItsCreatorsToWatch)
{
    std::string code;
    claimNewCode(&code);
    const std::string other = signInWithCode("09127778888");
    EXPECT_EQ(get("/api/auth/qr/" + code, other).status, 404);
    EXPECT_EQ(send("POST", "/api/auth/qr/" + code + "/approve", std::nullopt, other).status, 404);
}

} // namespace
} // namespace orvane::standin::testing
