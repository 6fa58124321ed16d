// The general API going away and coming back, and the customer portal's account list.
#include "tools/stand_in_server/api.h"
#include "tools/stand_in_server/tests/stand_in_test_support.h"

#include <httplib.h>

namespace orvane::standin::testing {
namespace {

// Being unreachable here means that no HTTP answer comes back, not that an error status does. The
// probe below keeps the two apart: a 401 or a 404 still counts as answered, and only a failed
// exchange counts as down.
class Reachability : public StandInFixture
{
protected:
    // Whether a whole answer came back at all.
    bool answers(const std::string& path, const std::string& token = {})
    {
        httplib::Client client("127.0.0.1", m_server->port());
        httplib::Headers headers;
        // Without a token the header is left out altogether instead of being sent as an empty
        // bearer.
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        // The httplib result converts to true once a response was received, whatever its status,
        // and to false on a connection or read error.
        return static_cast<bool>(client.Get(path.c_str(), headers));
    }

    Answer switchGeneralApi(const Json& body)
    {
        return send("POST", "/_stand-in/general-api", body);
    }
};

TEST_F(Reachability, DownTakesOnlyTheGeneralApiAway)
{
    const std::string token = signInDemo();
    ASSERT_TRUE(answers("/up"));
    m_server->setGeneralApiReachable(false);
    EXPECT_FALSE(m_server->generalApiReachable());

    // The token goes along, but a refused token would still be an answer, so these three lines
    // show that nothing came back.
    EXPECT_FALSE(answers("/up"));
    EXPECT_FALSE(answers("/api/me/preferences", token));
    EXPECT_FALSE(answers("/api/portal/accounts", token));
    // The hub still answers, so signing in and switching businesses keep working.
    EXPECT_EQ(get("/api/tenants", token).status, 200);
    EXPECT_EQ(get("/api/account", token).status, 200);
    EXPECT_EQ(passwordGrant(kDemoMobile, kDemoPassword).status, 200);

    // The same running server serves the path again, so sessions and data need no restart.
    m_server->setGeneralApiReachable(true);
    EXPECT_EQ(get("/up").status, 200);
}

TEST_F(Reachability, TheAdminRequestSwitchesItAtRunTime)
{
    Answer down = switchGeneralApi(Json{{"reachable", false}});
    EXPECT_EQ(down.status, 200);
    EXPECT_EQ(down.body["reachable"], false);
    EXPECT_FALSE(answers("/up"));
    // The switch also has to leave this line among the reported ones; std::find compares whole
    // strings, so any added prefix would fail it.
    const auto said = lines();
    EXPECT_NE(std::find(said.begin(), said.end(), "general api unreachable"), said.end());

    // Still served while down, or the demo could not bring it back.
    EXPECT_EQ(switchGeneralApi(Json{{"reachable", true}}).status, 200);
    EXPECT_TRUE(answers("/up"));

    // A missing value and a text value are both refused. The server is reachable at this point,
    // and the check after the loop shows that "no" was not taken for false.
    for (const Json& wrong : {Json::object(), Json{{"reachable", "no"}}}) {
        const Answer refused = switchGeneralApi(wrong);
        EXPECT_EQ(refused.status, 422) << wrong.dump();
        EXPECT_TRUE(refused.body["errors"].contains("reachable")) << wrong.dump();
    }
    EXPECT_TRUE(m_server->generalApiReachable());
}

class StartingDown : public Reachability
{
protected:
    // The option is set through the fixture's hook, so the test body finds the server already down
    // without calling the switch.
    void adjust(StandInOptions& options) override { options.generalApiDown = true; }
};

TEST_F(StartingDown, TheOptionStartsWithoutTheGeneralApi)
{
    EXPECT_FALSE(m_server->generalApiReachable());
    EXPECT_FALSE(answers("/up"));
}

TEST(GeneralApiPath, HubRootsAndEverythingUnderThemAreNotGeneral)
{
    // A hub root has to match up to the end of a path segment. /api/account and
    // /api/account/mobile/confirm belong to the hub, while /api/accounts merely begins with the
    // same letters and is general. A plain prefix comparison would get that row and /api/appsx
    // wrong.
    const std::vector<std::pair<std::string, bool>> cases{
        {"/up", true},
        {"/api/me/preferences", true},
        {"/api/accounts", true}, // the chart of accounts, not the user's account
        {"/api/accounts/5", true},
        {"/api/portal/accounts", true},
        {"/api/appsx", true},
        {"/oauth/token", false},
        {"/api/auth/otp/request", false},
        {"/api/tenants", false},
        {"/api/tenants/3/activate", false},
        {"/api/account", false},
        {"/api/account/mobile/confirm", false},
        {"/api/apps/general/device-seen", false},
        {"/_stand-in/general-api", false},
    };
    for (const auto& [path, general] : cases)
        EXPECT_EQ(isGeneralApiPath(path), general) << path;
}

using Portal = StandInFixture;

TEST_F(Portal, AccountsAreTheOnesKeptForTheUsersMobile)
{
    Answer demo = get("/api/portal/accounts", signInDemo());
    ASSERT_EQ(demo.status, 200);
    ASSERT_EQ(demo.body["data"].size(), 1u);
    const Json& account = demo.body["data"][0];
    EXPECT_TRUE(account["id"].is_string());
    EXPECT_TRUE(account["shop_name"].is_string());
    EXPECT_TRUE(account["balance"]["net"].is_number_integer());
    EXPECT_EQ(account["balance"]["direction"], "party_owes");

    // A customer without any business needs no business header either.
    Answer stranger = get("/api/portal/accounts", signInWithCode("09351234567"));
    EXPECT_EQ(stranger.status, 200);
    EXPECT_EQ(stranger.body["data"], Json::array());

    // No token is a 401, which a caller can tell from a known user without accounts, who gets 200
    // and an empty array.
    EXPECT_EQ(get("/api/portal/accounts").status, 401);
}

} // namespace
} // namespace orvane::standin::testing
