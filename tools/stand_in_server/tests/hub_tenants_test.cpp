// The user's businesses on the hub.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

namespace orvane::standin::testing {
namespace {

using Businesses = StandInFixture;

// The order counts: the owned business comes first and the one where the user is staff second.
TEST_F(Businesses, TheDemoUserOwnsOneAndIsStaffInTheOther)
{
    Answer answer = get("/api/tenants", signInDemo());
    ASSERT_EQ(answer.status, 200);
    Json& tenants = answer.body["data"];
    ASSERT_EQ(tenants.size(), 2u);
    EXPECT_EQ(tenants[0]["role"], "owner");
    EXPECT_EQ(tenants[1]["role"], "staff");
    for (auto& tenant : tenants) {
        EXPECT_TRUE(tenant["id"].is_number_integer());
        EXPECT_FALSE(tenant["name"].get<std::string>().empty());
        EXPECT_EQ(tenant["status"], "active");
    }
}

// Being staff is enough to activate a business; ownership is not needed.
TEST_F(Businesses, ActivateAcceptsOnlyTheUsersOwn)
{
    const std::string token = signInDemo();
    const std::string staff = demoBusinessId(token, "staff");
    Answer activated = send("POST", "/api/tenants/" + staff + "/activate", std::nullopt, token);
    EXPECT_EQ(activated.status, 200);
    // The id is a number in JSON but text in the path, so it is turned into text to compare the
    // two.
    EXPECT_EQ(std::to_string(activated.body["data"]["id"].get<long long>()), staff);

    // A number that is not among the user's businesses, a text without digits, and one that only
    // begins with a digit. The last would pass as 1 if parsing stopped at the first bad character.
    for (const std::string id : {"999", "abc", "1x"}) {
        Answer refused = send("POST", "/api/tenants/" + id + "/activate", std::nullopt, token);
        EXPECT_EQ(refused.status, 404) << id;
        EXPECT_TRUE(refused.body["message"].is_string());
    }
}

TEST_F(Businesses, CreatingASecondBusinessIsAConflict)
{
    Answer answer =
        send("POST", "/api/auth/business", Json{{"business_name", "کافه نارنج"}}, signInDemo());
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(answer.body["error"], "already_has_business");
    EXPECT_TRUE(answer.body["message"].is_string());
}

// Tries a missing name, one of spaces only and one that is not text before the valid one. The
// refused tries must leave nothing behind, or the list compared further down would hold more than
// one business.
TEST_F(Businesses, AUserWithoutOneCreatesItAsOwnerWithTheWizardAhead)
{
    const std::string token = signInWithCode("09127778888");
    for (const Json& body :
         {Json::object(), Json{{"business_name", "   "}}, Json{{"business_name", 12}}}) {
        Answer refused = send("POST", "/api/auth/business", body, token);
        EXPECT_EQ(refused.status, 422) << body.dump();
        EXPECT_TRUE(refused.body["errors"]["business_name"][0].is_string()) << body.dump();
    }

    Answer created =
        send("POST", "/api/auth/business", Json{{"business_name", " کافه نارنج "}}, token);
    ASSERT_EQ(created.status, 201);
    Json& tenant = created.body["tenant"];
    // The name was sent with a space on either side, so this checks that it is trimmed before it
    // is stored.
    EXPECT_EQ(tenant["name"], "کافه نارنج");
    EXPECT_EQ(tenant["role"], "owner");
    // Compares whole objects: the list must describe the business with exactly the fields and
    // values that its creation answered.
    EXPECT_EQ(get("/api/tenants", token).body["data"], Json::array({tenant}));

    const std::string id = std::to_string(tenant["id"].get<long long>());
    Json preferences = get("/api/me/preferences", token, id).body["data"];
    EXPECT_EQ(preferences["welcome_completed"], false);
    EXPECT_EQ(preferences["business_setup_required"], true);
    EXPECT_EQ(send("POST", "/api/auth/business", Json{{"business_name", "دومی"}}, token).status,
              409);
}

} // namespace
} // namespace orvane::standin::testing
