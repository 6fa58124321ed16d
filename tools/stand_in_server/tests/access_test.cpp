// Who may call what: bearer tokens on protected routes, businesses on per-business routes.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

namespace orvane::standin::testing {
namespace {

// A plain aggregate, so that the value lists below can brace-initialise it and the test can unpack
// it with a structured binding.
struct Route
{
    const char* method;
    const char* path;
};

// StandInFixture already brings the googletest base class, so only the parameter interface is
// added here. The test body runs once for each route of both instantiations below, with a fresh
// fixture each time.
class ProtectedRoutes : public StandInFixture, public ::testing::WithParamInterface<Route>
{
};

TEST_P(ProtectedRoutes, RefuseAMissingOrUnknownTokenWith401AndAMessage)
{
    const auto [method, path] = GetParam();
    // The business is one the demo user really owns, so a refusal can only come from the token.
    const std::string business = demoBusinessId(signInDemo(), "owner");
    for (const std::string token : {"", "0123456789abcdef"}) {
        // The body is an empty object even where a route needs fields, so expecting 401 also
        // requires the token to be judged before the body.
        Answer answer = send(method, path, Json::object(), token, business);
        EXPECT_EQ(answer.status, 401) << method << ' ' << path << " token '" << token << "'";
        EXPECT_TRUE(answer.body["message"].is_string());
        EXPECT_FALSE(answer.body.contains("data"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hub, ProtectedRoutes,
    ::testing::Values(Route{"GET", "/api/tenants"}, Route{"POST", "/api/tenants/1/activate"},
                      Route{"POST", "/api/auth/business"}, Route{"POST", "/api/auth/logout"},
                      Route{"GET", "/api/account"}, Route{"PUT", "/api/account/password"},
                      Route{"POST", "/api/apps/general/device-seen"},
                      Route{"POST", "/api/auth/qr"}));

// These routes work on one business, so the token has to be judged before the membership. Together
// with the eight hub routes this makes twelve cases, each sending two requests.
INSTANTIATE_TEST_SUITE_P(General, ProtectedRoutes,
                         ::testing::Values(Route{"GET", "/api/me/preferences"},
                                           Route{"PATCH", "/api/me/preferences"},
                                           Route{"GET", "/api/onboarding/business-setup"},
                                           Route{"POST", "/api/onboarding/business-setup"}));

using Access = StandInFixture;

TEST_F(Access, ProbeAndUnknownRoutesNeedNoToken)
{
    Answer up = get("/up");
    EXPECT_EQ(up.status, 200);
    // An unknown path answers 404 and not 401, so a missing token must not hide that the route
    // does not exist.
    Answer unknown = get("/api/nothing-here");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(unknown.body["message"].is_string());
}

TEST_F(Access, PerBusinessRoutesNeedABusinessOfTheUser)
{
    const std::string demo = signInDemo();
    const std::string own = demoBusinessId(demo, "owner");
    // A business that exists but belongs to somebody else.
    const std::string stranger = signInWithCode("09125556666");
    Answer created =
        send("POST", "/api/auth/business", Json{{"business_name", "نانوایی سنگک"}}, stranger);
    // An ASSERT, because the next line reads the new tenant's id out of this answer.
    ASSERT_EQ(created.status, 201);
    const std::string foreign = std::to_string(created.body["tenant"]["id"].get<long long>());

    // The user's own business goes first as the control: the same token and path then get 403 when
    // only the business differs.
    EXPECT_EQ(get("/api/me/preferences", demo, own).status, 200);
    Answer refused = get("/api/me/preferences", demo, foreign);
    EXPECT_EQ(refused.status, 403);
    EXPECT_TRUE(refused.body["message"].is_string());
    EXPECT_EQ(get("/api/onboarding/business-setup", demo, foreign).status, 403);
    // An id that no business is expected to have is refused just like a foreign one, so the answer
    // does not tell the two apart.
    EXPECT_EQ(get("/api/me/preferences", demo, "999").status, 403);
    // The owner reaches the very business that was refused above, so the 403 came from the missing
    // membership and not from a bad id.
    EXPECT_EQ(get("/api/me/preferences", stranger, foreign).status, 200);

    // No header or one that holds no id is 422, unlike an id the user may not use. The first
    // element spells out the optional type, because the braced ones take theirs from it.
    for (const std::optional<std::string>& header : {std::optional<std::string>(), {"abc"}, {""}}) {
        Answer missing = get("/api/me/preferences", demo, header);
        EXPECT_EQ(missing.status, 422) << header.value_or("(none)");
        EXPECT_TRUE(missing.body["message"].is_string());
    }
}

TEST_F(Access, LogoutEndsOnlyThatSession)
{
    // Both tokens belong to the same user, so a logout that revoked by user instead of by token
    // would fail the last check.
    const std::string first = signInDemo();
    const std::string second = signInDemo();
    EXPECT_EQ(send("POST", "/api/auth/logout", std::nullopt, first).status, 200);
    EXPECT_EQ(get("/api/account", first).status, 401);
    EXPECT_EQ(get("/api/account", second).status, 200);
}

TEST_F(Access, AMalformedBodyIsA400WithAMessage)
{
    // An array is valid JSON but not the object a handler reads its fields from. The request
    // carries no token, as a code is asked for before signing in.
    Answer answer = send("POST", "/api/auth/otp/request", Json::array({1, 2}));
    EXPECT_EQ(answer.status, 400);
    EXPECT_TRUE(answer.body["message"].is_string());
}

} // namespace
} // namespace orvane::standin::testing
