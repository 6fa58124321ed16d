// The new business's first run: its owner, the business setup repeated under one idempotency key,
// and requests made to fail once.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

#include <httplib.h>

namespace orvane::standin::testing {
namespace {

// Signs in as the owner of the new business before each test, and keeps the token and business id
// that in() and setUp() send with their requests. SetUp is the hook GoogleTest calls by itself,
// while setUp, with a small s, is the request the tests make; mixing them up would compile in some
// places and do something quite different.
class Onboarding : public StandInFixture
{
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        const Answer signedIn = passwordGrant(kNewBusinessMobile, kNewBusinessPassword);
        // A fatal failure here keeps GoogleTest from running the test body, so no test goes on
        // with an empty token.
        ASSERT_EQ(signedIn.status, 200);
        m_token = signedIn.body.value("access_token", "");
        m_business = demoBusinessId(m_token, "owner");
    }

    Answer in(const std::string& method, const std::string& path,
              const std::optional<Json>& body = std::nullopt)
    {
        return send(method, path, body, m_token, m_business);
    }

    // The business setup with the given Idempotency-Key.
    Answer setUp(const Json& answers, const std::string& key)
    {
        // A client of its own, so that the request can carry the Idempotency-Key header, which
        // in() has no parameter for.
        httplib::Client client("127.0.0.1", m_server->port());
        const httplib::Headers headers{{"Authorization", "Bearer " + m_token},
                                       {"X-Tenant-Id", m_business},
                                       {"Idempotency-Key", key}};
        const auto result = client.Post("/api/onboarding/business-setup", headers, answers.dump(),
                                        "application/json");
        // The result is empty only when no response arrived at all. A 422 or 500 is still a result
        // and goes back to the caller to be checked.
        if (!result) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded and an empty Answer returned.
            ADD_FAILURE() << "no answer";
            return {};
        }
        // With exceptions switched off, a body that is not JSON becomes a discarded value instead
        // of throwing out of the test.
        return {result->status, Json::parse(result->body, nullptr, false)};
    }

    // Gives the names in the order of the list. The tests compare them as vectors, so a changed
    // order fails just as a missing or doubled account does.
    std::vector<std::string> accountNames()
    {
        std::vector<std::string> names;
        // The answer is held in a variable so that its body outlives the loop that walks through
        // it.
        const Answer list = in("GET", "/api/treasury-accounts");
        for (const Json& account : list.body["data"])
            names.push_back(account.value("name", ""));
        return names;
    }

    std::string m_token, m_business;
};

// Json::array makes a list whatever the braces hold; with plain braces the library decides between
// a list and an object from their contents.
const Json kAnswers{{"business_category", "supermarket"},
                    {"treasury_accounts", Json::array({{{"type", "cash"}, {"name", "صندوق اصلی"}},
                                                       {{"type", "bank"},
                                                        {"name", "بانک ملت — جاری"},
                                                        {"bank_name", "بانک ملت"},
                                                        {"opening_balance", 2500000}}})}};

TEST_F(Onboarding, TheNewBusinessWaitsForItsWelcomeWithNothingSetUp)
{
    const Json tenants = get("/api/tenants", m_token).body["data"];
    // Fatal, because the first element is read on the next line.
    ASSERT_EQ(tenants.size(), 1u);
    EXPECT_EQ(tenants[0]["name"], kNewBusiness);

    const Json preferences = in("GET", "/api/me/preferences").body["data"];
    EXPECT_EQ(preferences["welcome_completed"], false);
    EXPECT_EQ(preferences["business_setup_required"], true);
    const Json& permissions = preferences["permissions"];
    EXPECT_NE(std::find(permissions.begin(), permissions.end(), "setup.manage"), permissions.end());

    const Json setup = in("GET", "/api/onboarding/business-setup").body["data"];
    EXPECT_EQ(setup["chart_seeded"], false);
    EXPECT_EQ(setup["completed"], false);
    EXPECT_TRUE(setup["treasury_accounts"].empty());
    EXPECT_TRUE(accountNames().empty());
}

TEST_F(Onboarding, ARepeatUnderTheSameKeyCreatesNothingMore)
{
    // The names in kAnswers, in the same order, as the account list should show them after one
    // setup.
    const std::vector<std::string> typed{"صندوق اصلی", "بانک ملت — جاری"};
    // Kept whole, since the repeat under this key must return the very same body.
    const Answer first = setUp(kAnswers, "a1b2c3d4e5f60718");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(accountNames(), typed);

    struct Case
    {
        const char* name;
        Json answers;
        std::string key;
        int status;
        std::vector<std::string> accountsAfter;
    };
    // The cases run in order on one business, so each builds on the accounts left by the one
    // before. The first two leave two accounts, the second being refused because its key already
    // belongs to other answers; the third adds one under a fresh key, which makes three.
    const std::vector<Case> cases{
        {"the same answers again", kAnswers, "a1b2c3d4e5f60718", 200, typed},
        {"other answers under the used key",
         Json{{"treasury_accounts", Json::array({{{"type", "cash"}, {"name", "صندوق دوم"}}})}},
         "a1b2c3d4e5f60718", 422, typed},
        {"a new key is a new setup",
         Json{{"treasury_accounts", Json::array({{{"type", "cash"}, {"name", "صندوق دوم"}}})}},
         "0000000000000001",
         200,
         {"صندوق اصلی", "بانک ملت — جاری", "صندوق دوم"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = setUp(c.answers, c.key);
        EXPECT_EQ(answer.status, c.status);
        // Only the first case meets both conditions: the second has the used key but gets 422, and
        // the third gets 200 under another key.
        if (c.status == 200 && c.key == "a1b2c3d4e5f60718")
            EXPECT_EQ(answer.body, first.body) << "the first answer comes back";
        // Read after refusals too, since a 422 must not have added an account.
        EXPECT_EQ(accountNames(), c.accountsAfter);
    }
    // The chart was built with the chosen template, the cash box and the bank under it.
    const Json setup = in("GET", "/api/onboarding/business-setup").body["data"];
    // The third setup named no category, so the one chosen in the first still stands.
    EXPECT_EQ(setup["chart_seeded"], true);
    EXPECT_EQ(setup["business_category"], "supermarket");
    EXPECT_FALSE(in("GET", "/api/accounts").body["data"].empty());
}

TEST_F(Onboarding, ARequestMadeToFailOnceFailsOnceAndChangesNothing)
{
    struct Case
    {
        const char* method;
        const char* path;
        std::optional<Json> body;
    };
    const std::vector<Case> cases{
        {"PATCH", "/api/me/preferences", Json{{"welcome_completed", true}}},
        {"GET", "/api/me/preferences", std::nullopt},
        {"POST", "/api/onboarding/business-setup", kAnswers},
    };
    // State carries over from case to case: each request fails once and then succeeds, and the
    // checks after the loop read what the successful ones left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + ' ' + c.path);
        // Armed before the state is read, so those reads must not use the failure up. For the
        // setup case the read has the same path and differs only in its method, which means a
        // failure has to match on both.
        m_server->failOnce(c.method, c.path);
        const Json before = in("GET", "/api/onboarding/business-setup").body;
        // When the armed request is itself the GET of the preferences, reading them here would
        // spend the failure too early. A null value stands for "not read" and skips the comparison
        // below.
        const Json preferencesBefore =
            c.method == std::string("GET") ? Json() : in("GET", "/api/me/preferences").body;
        const Answer failed = in(c.method, c.path, c.body);
        EXPECT_EQ(failed.status, 500);
        EXPECT_TRUE(failed.body["message"].is_string());
        EXPECT_EQ(in("GET", "/api/onboarding/business-setup").body, before);
        if (!preferencesBefore.is_null())
            EXPECT_EQ(in("GET", "/api/me/preferences").body, preferencesBefore);
        EXPECT_EQ(in(c.method, c.path, c.body).status, 200) << "only once";
    }
    EXPECT_EQ(in("GET", "/api/me/preferences").body["data"]["welcome_completed"], true);
    // The two accounts of kAnswers, once each, although the setup was requested twice: the failed
    // request left none behind.
    EXPECT_EQ(accountNames().size(), 2u);
}

TEST_F(Onboarding, TheDemoRunSwitchesAFailureOnOverHttp)
{
    // A path of "me" is refused with 422, so a mistyped request to arm a failure shows at once.
    // Neither call here passes a token or a business.
    EXPECT_EQ(
        send("POST", "/_stand-in/fail-once", Json{{"method", "PATCH"}, {"path", "me"}}).status,
        422);
    ASSERT_EQ(send("POST", "/_stand-in/fail-once",
                   Json{{"method", "PATCH"}, {"path", "/api/me/preferences"}})
                  .status,
              200);
    // The same request twice, and the order matters: the first uses up the failure, the second
    // goes through.
    EXPECT_EQ(in("PATCH", "/api/me/preferences", Json{{"welcome_completed", true}}).status, 500);
    EXPECT_EQ(in("PATCH", "/api/me/preferences", Json{{"welcome_completed", true}}).status, 200);
}

} // namespace
} // namespace orvane::standin::testing
