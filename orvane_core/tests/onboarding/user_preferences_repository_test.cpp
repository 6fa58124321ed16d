/*
 * Checks how preferences are read from JSON and how the repository fetches and changes them over
 * HTTP. The model tests call the parsing directly and need no server. The repository tests queue
 * answers on the test server, run an operation to its end with settle(), and then look at the
 * parsed result and at the requests the server recorded. Failures are expected to surface as an
 * OnboardingException whose message can be shown to the user, whichever operation was running.
 */
#include "onboarding_test_support.h"
#include "preferences/onboarding_errors.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_repository.h"

#include "api/connection_status.h"

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::settle;
using testing::TestResponse;

// A plain fixture: parsing needs neither a container nor a server.
class UserPreferencesModelTest : public ::testing::Test
{
};

TEST_F(UserPreferencesModelTest, MissingAndNullKeysTakeTheirDefaults)
{
    UserPreferences expected;
    expected.role = QStringLiteral("owner");
    // An absent key and a null one must read the same, so both texts are compared with one
    // expected value.
    for (const char* data : {"{}", R"({"role":null,"role_label":null,"permissions":null,
                                       "app_view":null,"view_chosen":null,"overdue_digest":null})"}) {
        const UserPreferences read = UserPreferences::fromJson(Json::parse(data));
        EXPECT_EQ(read, expected) << data;
        EXPECT_EQ(read.roleLabel, QString());
        EXPECT_TRUE(read.permissions.isEmpty());
        EXPECT_EQ(read.appView, AppView::business);
        // Joined with "or", so a single flag that defaults to true fails the check.
        EXPECT_FALSE(read.viewChosen || read.welcomeCompleted || read.businessSetupRequired ||
                     read.overdueDigest);
    }
}

TEST_F(UserPreferencesModelTest, ReadsEveryFieldAndComparesPermissionsAsASet)
{
    // The values differ from the defaults, so a key that was not read would show up as its
    // default.
    const UserPreferences read = UserPreferences::fromJson(Json::parse(R"({
        "role":"accountant","role_label":"حسابدار","permissions":["reports.view","accounting.view"],
        "app_view":"accounting","view_chosen":true,"welcome_completed":true,
        "business_setup_required":true,"overdue_digest":true})"));
    EXPECT_EQ(read.role, QStringLiteral("accountant"));
    EXPECT_EQ(read.roleLabel, QStringLiteral("حسابدار"));
    EXPECT_EQ(read.appView, AppView::accounting);
    EXPECT_TRUE(read.viewChosen && read.welcomeCompleted && read.businessSetupRequired &&
                read.overdueDigest);
    EXPECT_TRUE(read.can(permissions::kReportsView));
    // Holding accounting.view does not bring the right to manage accounting; a permission has to
    // be listed itself.
    EXPECT_FALSE(read.can(permissions::kAccountingManage));

    // The same object with the two permissions swapped; a comparison by list order would call them
    // different.
    const UserPreferences reordered = UserPreferences::fromJson(Json::parse(R"({
        "role":"accountant","role_label":"حسابدار","permissions":["accounting.view","reports.view"],
        "app_view":"accounting","view_chosen":true,"welcome_completed":true,
        "business_setup_required":true,"overdue_digest":true})"));
    EXPECT_EQ(read, reordered);
}

TEST_F(UserPreferencesModelTest, OnlyTheExactWireValueChoosesTheAccountingView)
{
    EXPECT_EQ(fromWire<AppView>(QStringLiteral("accounting")), AppView::accounting);
    // Matching ignores neither case nor spaces. A null text and no value at all are tried
    // separately, and both end in the business view.
    for (const auto& text : {std::optional<QString>(QStringLiteral("Accounting")),
                             std::optional<QString>(QStringLiteral(" accounting")),
                             std::optional<QString>(QStringLiteral("business")),
                             std::optional<QString>(QString()), std::optional<QString>()})
        EXPECT_EQ(fromWire<AppView>(text), AppView::business)
            << text.value_or("(none)").toStdString();
}

TEST_F(UserPreferencesModelTest, FallbackIsAnOwnerWithEveryPermissionInTheAccountingView)
{
    const UserPreferences fallback = UserPreferences::fallback();
    EXPECT_EQ(fallback.role, QStringLiteral("owner"));
    // The number is fixed here on purpose as a check: adding or removing a permission means
    // changing this line and the next.
    EXPECT_EQ(permissions::all().size(), 15);
    EXPECT_EQ(fallback.permissions.size(), 15);
    for (const QString& permission : permissions::all())
        EXPECT_TRUE(fallback.can(permission)) << permission.toStdString();
    EXPECT_EQ(fallback.appView, AppView::accounting);
    EXPECT_TRUE(fallback.viewChosen);
    EXPECT_TRUE(fallback.welcomeCompleted);
    EXPECT_FALSE(fallback.businessSetupRequired);
    EXPECT_FALSE(fallback.overdueDigest);
}

class UserPreferencesRepositoryTest : public testing::GeneralClientFixture
{
protected:
    // Reads from the current container on every call, so a test that swaps the container gets a
    // repository built on the new one.
    std::shared_ptr<UserPreferencesRepository> repository()
    {
        return container->read(userPreferencesRepositoryProvider);
    }
};

TEST_F(UserPreferencesRepositoryTest, ReadsTheDataOfTheAnswerForTheActiveBusiness)
{
    // Set before the request is made, since the client takes the X-Tenant-Id header from it: 12 is
    // sent as "12".
    activeTenant = 12;
    server.enqueue(dataAnswer(R"({"role":"seller","permissions":["invoices.manage"]})"));
    const auto outcome = settle(clock, repository()->getPreferences());
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->role, QStringLiteral("seller"));
    EXPECT_TRUE(outcome.value->can(permissions::kInvoicesManage));

    const auto requests = server.requests();
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/api/me/preferences");
    EXPECT_EQ(requests[0].header("X-Tenant-Id"), "12");
}

TEST_F(UserPreferencesRepositoryTest, UpdateSendsOnlyTheGivenChangesInOrder)
{
    // The changes to send and the exact body they must produce.
    struct Case
    {
        PreferencesUpdate changes;
        const char* body;
    };
    // The values are given as view, overdue digest, welcome flag, while the body is written as
    // view, welcome flag, overdue digest. The third case shows it: {business, true, nothing}
    // becomes app_view and overdue_digest. An explicit false is sent, an unset value is left out,
    // and no changes at all still send {}.
    const std::vector<Case> cases{
        {PreferencesUpdate{std::nullopt, std::nullopt, true}, R"({"welcome_completed":true})"},
        {PreferencesUpdate{AppView::accounting, false, false},
         R"({"app_view":"accounting","welcome_completed":false,"overdue_digest":false})"},
        {PreferencesUpdate{AppView::business, true, std::nullopt},
         R"({"app_view":"business","overdue_digest":true})"},
        {PreferencesUpdate{}, "{}"},
    };
    // One request per case and in the same order, so request i below belongs to case i.
    for (const Case& c : cases) {
        server.enqueue(dataAnswer(R"({"app_view":"accounting","overdue_digest":true})"));
        const auto outcome = settle(clock, repository()->updatePreferences(c.changes));
        ASSERT_TRUE(outcome.value) << c.body;
        // The answer is the new state, whatever was sent.
        EXPECT_EQ(outcome.value->appView, AppView::accounting);
        // The second case sent false for the digest and still gets true, as answered.
        EXPECT_TRUE(outcome.value->overdueDigest);
    }
    const auto requests = server.requests();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(requests.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(requests[i].method, "PATCH");
        EXPECT_EQ(requests[i].path, "/api/me/preferences");
        // Compared as text, so the order of the keys counts as well as their values.
        EXPECT_EQ(requests[i].body, cases[i].body);
    }
}

// A failing answer, the text it must lead to, and a name that ends up in the test's name.
struct FailureCase
{
    const char* name;
    TestResponse answer;
    QString message;
};

// Adds the parameter to the repository fixture, so the cases share its server, clock and
// repository().
class PreferencesFailureTest : public UserPreferencesRepositoryTest,
                               public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(PreferencesFailureTest, BecomesAnOnboardingExceptionWithTheMessageToShow)
{
    const FailureCase& c = GetParam();
    // Both operations map failures alike.
    server.enqueue(c.answer);
    // Queued a second time because the read below uses up one answer and the update another.
    server.enqueue(c.answer);
    EXPECT_EQ(settle(clock, repository()->getPreferences()).onboardingMessage(), c.message);
    EXPECT_EQ(settle(clock, repository()->updatePreferences(
                                PreferencesUpdate{AppView::business, std::nullopt, std::nullopt}))
                  .onboardingMessage(),
              c.message);
}

// Three rules show in these cases. An error answer gives the first usable field text, so the empty
// app_view list is passed over and "field" wins over the message "m"; without field texts the
// message is used, and without either the generic text. A JSON success of the wrong shape gives
// the invalid-answer text. Types are strict: a role of 5 or a flag of "yes" is refused, although
// null would have taken the default.
INSTANTIATE_TEST_SUITE_P(
    Answers, PreferencesFailureTest,
    ::testing::Values(
        FailureCase{"field_message",
                    TestResponse(422, R"({"message":"m","errors":{"app_view":[],"x":["field"]}})"),
                    QStringLiteral("field")},
        FailureCase{"message_only", TestResponse(403, R"({"message":"no access"})"),
                    QStringLiteral("no access")},
        FailureCase{"html_error_page", TestResponse(500, "<html>oops</html>", "text/html"),
                    genericFallbackText()},
        FailureCase{"empty_error_body", TestResponse(500, ""), genericFallbackText()},
        FailureCase{"no_data", TestResponse(200, R"({"role":"owner"})"), invalidResponseText()},
        FailureCase{"data_not_an_object", TestResponse(200, R"({"data":[]})"),
                    invalidResponseText()},
        FailureCase{"empty_success_body", TestResponse(200, ""), invalidResponseText()},
        // The client itself fails a success it cannot decode.
        FailureCase{"text_success_body", TestResponse(200, "ok", "text/plain"),
                    genericFallbackText()},
        FailureCase{"permission_not_a_text", TestResponse(200, R"({"data":{"permissions":[1]}})"),
                    invalidResponseText()},
        FailureCase{"permissions_not_a_list",
                    TestResponse(200, R"({"data":{"permissions":"catalog.manage"}})"),
                    invalidResponseText()},
        FailureCase{"flag_not_a_boolean",
                    TestResponse(200, R"({"data":{"welcome_completed":"yes"}})"),
                    invalidResponseText()},
        FailureCase{"role_not_a_text", TestResponse(200, R"({"data":{"role":5}})"),
                    invalidResponseText()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserPreferencesRepositoryTest, NoAnswerGivesTheConnectionText)
{
    // Replaced before repository() is called, so the request goes to the dead address. With no
    // answer there is no body to take a message from, and the connection text is expected instead
    // of the generic one.
    container = makeContainer(testing::deadBaseUrl());
    EXPECT_EQ(settle(clock, repository()->getPreferences()).onboardingMessage(),
              connectionFallbackText());
}

} // namespace
} // namespace orvane
