// The general API: preferences and business setup, per business.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

namespace orvane::standin::testing {
namespace {

// One signed-in user has two businesses here, as owner of one and staff of the other. A test
// changes the role by changing nothing but the business it passes, so differing answers come from
// the business and not from the user.
class General : public StandInFixture
{
protected:
    // The base comes first because signing in relies on what it prepares, and the token has to
    // exist before the two businesses can be looked up with it.
    void SetUp() override
    {
        StandInFixture::SetUp();
        m_token = signInDemo();
        m_owned = demoBusinessId(m_token, "owner");
        m_staffed = demoBusinessId(m_token, "staff");
    }

    // The business leads the arguments so that each call shows whose data it touches; the token
    // stays the same throughout.
    Answer in(const std::string& business, const std::string& method, const std::string& path,
              const std::optional<Json>& body = std::nullopt)
    {
        return send(method, path, body, m_token, business);
    }

    std::string m_token, m_owned, m_staffed;
};

TEST_F(General, PreferencesFollowTheRoleInEachBusiness)
{
    Json owner = in(m_owned, "GET", "/api/me/preferences").body["data"];
    EXPECT_EQ(owner["role"], "owner");
    // The owner's 15 permissions are the measure for the staff role below, which must have fewer.
    // A new permission changes both numbers.
    EXPECT_EQ(owner["permissions"].size(), 15u);
    EXPECT_EQ(owner["welcome_completed"], false);
    EXPECT_EQ(owner["business_setup_required"], true);

    Json staff = in(m_staffed, "GET", "/api/me/preferences").body["data"];
    EXPECT_EQ(staff["role"], "staff");
    EXPECT_EQ(staff["welcome_completed"], true);
    EXPECT_EQ(staff["business_setup_required"], false);
    Json& permissions = staff["permissions"];
    EXPECT_LT(permissions.size(), 15u);
    // A smaller count would not tell which permissions are left out, so the three management ones
    // are looked for by name.
    for (const char* missing : {"setup.manage", "team.manage", "settings.manage"})
        EXPECT_EQ(std::find(permissions.begin(), permissions.end(), missing), permissions.end())
            << missing;
}

TEST_F(General, PreferencesUpdateWritesOnlyWhatIsSentAndOnlyThere)
{
    Answer updated = in(m_owned, "PATCH", "/api/me/preferences",
                        Json{{"app_view", "accounting"}, {"welcome_completed", true}});
    ASSERT_EQ(updated.status, 200);
    Json& written = updated.body["data"];
    EXPECT_EQ(written["app_view"], "accounting");
    // view_chosen was not sent: it turns true because app_view was. overdue_digest, neither sent
    // nor tied to a sent field, reads false.
    EXPECT_EQ(written["view_chosen"], true);
    EXPECT_EQ(written["welcome_completed"], true);
    EXPECT_EQ(written["overdue_digest"], false);
    // Comparing the whole object shows that the PATCH answer is what was stored, not just an echo
    // of the request.
    EXPECT_EQ(in(m_owned, "GET", "/api/me/preferences").body["data"], written);

    // The same user still has the other view in the second business, so preferences are kept per
    // business and not per user.
    Json staff = in(m_staffed, "GET", "/api/me/preferences").body["data"];
    EXPECT_EQ(staff["app_view"], "business");
}

TEST_F(General, PreferencesUpdateRefusesWrongValuesPerField)
{
    // Each value is wrong in its own way: the view differs from an accepted one only in its
    // capital letter, "yes" is text and 1 is a number where booleans belong. All three must be
    // reported in one answer, not just the first.
    Answer refused =
        in(m_owned, "PATCH", "/api/me/preferences",
           Json{{"app_view", "Accounting"}, {"welcome_completed", "yes"}, {"overdue_digest", 1}});
    EXPECT_EQ(refused.status, 422);
    for (const char* field : {"app_view", "welcome_completed", "overdue_digest"})
        EXPECT_TRUE(refused.body["errors"][field][0].is_string()) << field;
    // The refused view has not replaced the earlier one.
    EXPECT_EQ(in(m_owned, "GET", "/api/me/preferences").body["data"]["app_view"], "business");
}

TEST_F(General, FiscalYearsAreWholeJalaliYearsAndClosingOneOpensTheNext)
{
    const Json years = in(m_staffed, "GET", "/api/fiscal-years").body["data"];
    ASSERT_GE(years.size(), 2u);
    // The market's books start on 1 Farvardin 1403, a leap year of 366 days.
    EXPECT_EQ(years[0]["label"], "1403");
    EXPECT_EQ(years[0]["start_date"], "2024-03-20");
    // Both dates belong to the year: 20 March 2024 to 20 March 2025, counted with both ends, is
    // 366 days. The next year begins the day after, so there is neither a gap nor an overlap, and
    // 1404 ends after 365 days.
    EXPECT_EQ(years[0]["end_date"], "2025-03-20");
    EXPECT_EQ(years[1]["label"], "1404");
    EXPECT_EQ(years[1]["start_date"], "2025-03-21");
    EXPECT_EQ(years[1]["end_date"], "2026-03-20");

    // The current year is asked for instead of being taken from a position in the list, so the
    // closing below does not depend on how many years there are.
    const Json current = in(m_staffed, "GET", "/api/fiscal-years/current").body["data"];
    const std::string path = "/api/fiscal-years/" + std::to_string(current["id"].get<int>());
    ASSERT_EQ(in(m_staffed, "POST", path + "/close").status, 200);
    const Json next = in(m_staffed, "GET", "/api/fiscal-years/current").body["data"];
    EXPECT_NE(next["id"], current["id"]);
    EXPECT_NE(next["label"], current["label"]);
    const Json closed = in(m_staffed, "GET", "/api/fiscal-years").body["data"];
    // The year is found by its id, since closing may have changed the list and its position is not
    // what is being tested.
    const auto found = std::find_if(closed.begin(), closed.end(),
                                    [&](const Json& y) { return y["id"] == current["id"]; });
    ASSERT_NE(found, closed.end());
    EXPECT_EQ((*found)["status"], "closed");
    EXPECT_TRUE((*found)["closed_at"].is_string());
    EXPECT_EQ(in(m_staffed, "POST", path + "/close").status, 422) << "closed once";
}

TEST_F(General, SetupDefaultsOfTheOwnedBusiness)
{
    Answer answer = in(m_owned, "GET", "/api/onboarding/business-setup");
    ASSERT_EQ(answer.status, 200);
    Json& setup = answer.body["data"];
    EXPECT_EQ(setup["completed"], false);
    EXPECT_EQ(setup["chart_seeded"], false);
    // Json arrays compare element by element, so the order of the categories counts as well as
    // their names.
    EXPECT_EQ(setup["categories"], Json::array({"computer_store", "game_store", "supermarket"}));
    EXPECT_TRUE(setup["seller_name"].is_string());
    EXPECT_TRUE(setup["vat_rate_percent"].is_number());
    EXPECT_TRUE(setup["fiscal_year_start_date"].is_string());
    // The single cash account exists before any answer is given; accounts sent during the setup
    // are added after it.
    ASSERT_EQ(setup["treasury_accounts"].size(), 1u);
    Json& cash = setup["treasury_accounts"][0];
    EXPECT_EQ(cash["type"], "cash");
    EXPECT_TRUE(cash["account_id"].is_number_integer());
    EXPECT_EQ(cash["is_active"], true);
}

// A body with skip is accepted from the owner, so the 403 on the POST comes from the role and not
// from the content. Reading the setup is closed to staff too.
TEST_F(General, StaffMayNotSetUp)
{
    EXPECT_EQ(in(m_staffed, "GET", "/api/onboarding/business-setup").status, 403);
    EXPECT_EQ(in(m_staffed, "POST", "/api/onboarding/business-setup", Json{{"skip", true}}).status,
              403);
}

// One refused body and the key its error must stand under. The name becomes the end of the test's
// name, so it has to be unique and made of letters, digits or underscores, as GoogleTest requires.
struct BadSetup
{
    const char* name;
    Json body;
    const char* field;
};

// General already derives from the GoogleTest base, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class SetupRefusals : public General, public ::testing::WithParamInterface<BadSetup>
{
};

TEST_P(SetupRefusals, NameTheFieldAndChangeNothing)
{
    Answer answer = in(m_owned, "POST", "/api/onboarding/business-setup", GetParam().body);
    EXPECT_EQ(answer.status, 422);
    // The field is looked up as one flat key, dots included, and not as a path into nested
    // objects. A missing key reads as null here, so the check fails and prints the body.
    EXPECT_TRUE(answer.body["errors"][GetParam().field][0].is_string()) << answer.body.dump();
    EXPECT_EQ(in(m_owned, "GET", "/api/onboarding/business-setup").body["data"]["completed"],
              false);
}

// Each body breaks one rule, so the error can only come from the field named beside it. Entries of
// a list are counted from zero: in the last case the first account is fine and the second has -5,
// which gives treasury_accounts.1.opening_balance.
INSTANTIATE_TEST_SUITE_P(
    Apply, SetupRefusals,
    ::testing::Values(
        BadSetup{"UnofferedCategory", Json{{"business_category", "bakery"}}, "business_category"},
        BadSetup{"RateAboveHundred", Json{{"vat_rate_percent", 101}}, "vat_rate_percent"},
        BadSetup{"RateAsText", Json{{"vat_rate_percent", "9"}}, "vat_rate_percent"},
        BadSetup{"UnknownUnit", Json{{"currency_display_unit", "dollar"}}, "currency_display_unit"},
        BadSetup{"BankWithoutBankName",
                 Json{{"treasury_accounts", Json::array({{{"type", "bank"}, {"name", "جاری"}}})}},
                 "treasury_accounts.0.bank_name"},
        BadSetup{
            "NegativeBalance",
            Json{{"treasury_accounts",
                  Json::array({{{"type", "cash"}, {"name", "صندوق"}},
                               {{"type", "cash"}, {"name", "دوم"}, {"opening_balance", -5}}})}},
            "treasury_accounts.1.opening_balance"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(General, AppliedAnswersAreReadBackAndEndTheSetup)
{
    const Json answers{
        {"business_category", "game_store"},
        {"seller_name", "گیم‌شاپ آرین"},
        {"vat_enabled", true},
        {"vat_rate_percent", 9.5},
        {"currency_display_unit", "rial"},
        {"allow_negative_stock", true},
        {"treasury_accounts", Json::array({{{"type", "bank"},
                                            {"name", "بانک ملی — جاری"},
                                            {"bank_name", "بانک ملی"},
                                            {"opening_balance", 1500000}},
                                           {{"type", "cash"}, {"name", "صندوق دوم"}}})}};
    ASSERT_EQ(in(m_owned, "POST", "/api/onboarding/business-setup", answers).status, 200);

    Json setup = in(m_owned, "GET", "/api/onboarding/business-setup").body["data"];
    EXPECT_EQ(setup["completed"], true);
    // Choosing a category is what builds the chart here; skipping the setup leaves this false.
    EXPECT_EQ(setup["chart_seeded"], true);
    EXPECT_EQ(setup["seller_name"], "گیم‌شاپ آرین");
    EXPECT_EQ(setup["vat_rate_percent"], 9.5);
    EXPECT_EQ(setup["currency_display_unit"], "rial");
    EXPECT_EQ(setup["allow_negative_stock"], true);
    // The default cash account plus the two sent make three. The sent ones are appended in order,
    // the bank at index 1 and the second cash box at index 2, so the default is not replaced.
    ASSERT_EQ(setup["treasury_accounts"].size(), 3u);
    EXPECT_EQ(setup["treasury_accounts"][1]["bank_name"], "بانک ملی");
    EXPECT_EQ(setup["treasury_accounts"][1]["opening_balance"], 1500000);
    EXPECT_TRUE(setup["treasury_accounts"][2]["bank_name"].is_null());
    EXPECT_EQ(in(m_owned, "GET", "/api/me/preferences").body["data"]["business_setup_required"],
              false);
    // With the chart built, choosing a template again is refused.
    EXPECT_EQ(in(m_owned, "POST", "/api/onboarding/business-setup",
                 Json{{"business_category", "supermarket"}})
                  .status,
              422);
}

TEST_F(General, SkipEndsTheSetupAndKeepsTheDefaults)
{
    Json before = in(m_owned, "GET", "/api/onboarding/business-setup").body["data"];
    // A rate is sent along with the skip on purpose: skipping must win and the 5 must be ignored.
    ASSERT_EQ(in(m_owned, "POST", "/api/onboarding/business-setup",
                 Json{{"skip", true}, {"vat_rate_percent", 5}})
                  .status,
              200);
    Json after = in(m_owned, "GET", "/api/onboarding/business-setup").body["data"];
    EXPECT_EQ(after["completed"], true);
    // Only the completed flag may differ. Setting it back in this local copy lets one comparison
    // cover all the other fields, the VAT rate and chart_seeded among them.
    after["completed"] = false;
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace orvane::standin::testing
