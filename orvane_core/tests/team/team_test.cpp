/*
 * Checks TeamRepository and the two controllers above it against scripted hub answers. Most tests
 * queue answers on the fixture's server, make the call, then look at the result and at the
 * requests the server recorded. Repository calls are run to completion with syncAwait, while
 * controller calls return at once and are followed with driveUntil on their state or signals.
 * Answers are queued before the call that uses them, and for a change followed by a reload in the
 * order of the requests.
 */
#include "preferences/onboarding_exception.h"
#include "support/session_fixture.h"
#include "team/team_controller.h"
#include "team/team_providers.h"
#include "team/team_repository.h"

#include <QSignalSpy>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

const QString kTeamGeneric = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");

// Tests rely on the order: members[0] is the owner, and members[1] has a null role_label, which
// exercises the fallback to the role's value.
const char* const kTeamListBody = R"({"data":[
    {"id":1,"name":"مریم","mobile":"09120000000","role":"owner","role_label":"مالک"},
    {"id":2,"name":"علی","mobile":"09121111111","role":"seller","role_label":null}],
  "assignable_roles":[{"value":"seller","label":"فروشنده"},{"value":"accountant","label":"حسابدار"}]})";

const char* const kTeamMemberBody =
    R"({"data":{"id":3,"name":"سارا","mobile":"09123333333","role":"seller","role_label":"فروشنده"}})";

class TeamTest : public testing::SessionFixture
{
protected:
    std::shared_ptr<TeamRepository> team() { return container->read(teamRepositoryProvider); }

    std::optional<qint64> business = 7;
    bool mayManage = true;
    // The lambdas look at the fields when called, so a test can change business or mayManage
    // before it uses a controller.
    TeamAccess access{[this] { return business; }, [this] { return mayManage; }};
};

TEST_F(TeamTest, ReadsTheListAndTheMemberAnswers)
{
    server.enqueue(TestResponse(200, kTeamListBody));
    const TeamList list = syncAwait(team()->list(7));
    ASSERT_EQ(list.members.size(), 2u);
    EXPECT_TRUE(list.members[0].isOwner());
    // No label: the role's value stands for it.
    EXPECT_EQ(list.members[1].roleLabel, QStringLiteral("seller"));
    EXPECT_EQ(
        list.assignableRoles,
        (std::vector<AssignableRole>{{QStringLiteral("seller"), QStringLiteral("فروشنده")},
                                     {QStringLiteral("accountant"), QStringLiteral("حسابدار")}}));
    EXPECT_EQ(server.requests().back().path, "/api/tenants/7/members");

    // In turn: data that is an object instead of a list, an id given as a string, a member without
    // a name, and a bare array without the outer object.
    for (const char* malformed :
         {R"({"data":{}})", R"({"data":[{"id":"1","name":"a","mobile":"b","role":"c"}]})",
          R"({"data":[{"id":1,"mobile":"b","role":"c"}]})", R"([])"}) {
        server.enqueue(TestResponse(200, malformed));
        EXPECT_THROW(syncAwait(team()->list(7)), MalformedAnswer) << malformed;
    }
}

// Runs one table row per request: the answer is queued, the call is awaited, and the last recorded
// request must match in method, path and exact body.
TEST_F(TeamTest, EachChangeSendsItsRequest)
{
    struct Case
    {
        const char* name;
        std::function<QCoro::Task<>(TeamRepository&)> call;
        const char* answer;
        const char* method;
        const char* path;
        const char* body; // exactly as sent
    };
    const std::vector<Case> cases = {
        {"add, new user",
         [](TeamRepository& t) -> QCoro::Task<> {
             co_await t.add(7, QStringLiteral("09123333333"), QStringLiteral("سارا"),
                            QStringLiteral("secret-12"), QStringLiteral("seller"));
         },
         kTeamMemberBody, "POST", "/api/tenants/7/members",
         R"({"mobile":"09123333333","role":"seller","name":"سارا","password":"secret-12"})"},
        {"add, known user",
         [](TeamRepository& t) -> QCoro::Task<> {
             // No name and no password: both keys are left out of the body instead of being sent
             // as null.
             co_await t.add(7, QStringLiteral("09123333333"), std::nullopt, std::nullopt,
                            QStringLiteral("accountant"));
         },
         kTeamMemberBody, "POST", "/api/tenants/7/members",
         R"({"mobile":"09123333333","role":"accountant"})"},
        {"role",
         [](TeamRepository& t) -> QCoro::Task<> {
             co_await t.changeRole(7, 3, QStringLiteral("accountant"));
         },
         kTeamMemberBody, "PATCH", "/api/tenants/7/members/3", R"({"role":"accountant"})"},
        {"remove", [](TeamRepository& t) -> QCoro::Task<> { co_await t.remove(7, 3); }, "",
         "DELETE", "/api/tenants/7/members/3", ""},
    };
    for (const auto& c : cases) {
        server.enqueue(TestResponse(200, c.answer));
        // The shared_ptr returned by team() lives until this statement ends, so the reference the
        // coroutine holds stays valid across its suspensions.
        syncAwait(c.call(*team()));
        const TestRequest request = server.requests().back();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.path, c.path) << c.name;
        EXPECT_EQ(request.body, c.body) << c.name;
        // The hub names the business in the path, never in a header.
        EXPECT_FALSE(request.hasHeader("X-Tenant-Id")) << c.name;
    }
}

TEST_F(TeamTest, RefusalsCarryTheServersFirstMessage)
{
    struct Case
    {
        int status;
        const char* body;
        QString expected;
    };
    // In order of precedence: a field error beats the general message, the message serves when
    // there are no field errors, and text that is not JSON or an object with neither gives the
    // generic text.
    const std::vector<Case> cases = {
        {422,
         R"({"message":"کلی","errors":{"mobile":["این شماره از قبل عضو است."],"role":["دیگر"]}})",
         QStringLiteral("این شماره از قبل عضو است.")},
        {422, R"({"message":"مالک را نمی‌توان حذف کرد."})",
         QStringLiteral("مالک را نمی‌توان حذف کرد.")},
        {500, "upstream broke", kTeamGeneric},
        {403, R"({"errors":{}})", kTeamGeneric},
    };
    for (const auto& c : cases) {
        server.enqueue(TestResponse(c.status, c.body));
        try {
            syncAwait(team()->remove(7, 3));
            ADD_FAILURE() << c.body;
        } catch (const OnboardingException& refused) {
            EXPECT_EQ(refused.message(), c.expected) << c.body;
        }
    }
    // No answer at all reads the same as a refusal without a message.
    useDeadHub();
    try {
        syncAwait(team()->list(7));
        ADD_FAILURE() << "no answer";
    } catch (const OnboardingException& refused) {
        EXPECT_EQ(refused.message(), kTeamGeneric);
    }
}

TEST_F(TeamTest, ALaterFailedLoadKeepsTheListAndAChangeReloads)
{
    TeamController controller(team(), access);
    server.enqueue(TestResponse(200, kTeamListBody));
    controller.load();
    EXPECT_TRUE(controller.state().loading);
    ASSERT_TRUE(driveUntil([&] { return !controller.state().loading; }));
    ASSERT_TRUE(controller.state().list);

    server.enqueue(TestResponse(403, R"({"message":"دسترسی ندارید."})"));
    controller.load();
    ASSERT_TRUE(driveUntil([&] { return !controller.state().loading; }));
    EXPECT_EQ(controller.state().error, QStringLiteral("دسترسی ندارید."));
    // The failed load sets error but must leave the two members from the first load in place.
    EXPECT_EQ(controller.state().list->members.size(), 2u);

    QSignalSpy messages(&controller, &TeamController::message);
    server.enqueue(TestResponse(200, kTeamMemberBody));
    // Answers the reload that follows the change; the change itself takes the one queued above.
    server.enqueue(TestResponse(200, kTeamListBody));
    controller.changeRole(controller.state().list->members[1], QStringLiteral("accountant"));
    // Both conditions are needed: the message tells of the change, but the last request and the
    // cleared error belong to the reload, which may still be running.
    ASSERT_TRUE(driveUntil([&] { return messages.size() == 1 && !controller.state().loading; }));
    EXPECT_EQ(messages[0][0].toString(), TeamController::kRoleChangedText);
    EXPECT_EQ(server.requests().back().method, "GET");
    EXPECT_FALSE(controller.state().error);

    const size_t sent = server.requests().size();
    server.enqueue(
        TestResponse(422, R"({"message":"مالک را نمی‌توان حذف کرد."})"));
    controller.remove(controller.state().list->members[0]);
    // The refusal arrives through the same message signal as a success, carrying the server's own
    // text.
    ASSERT_TRUE(driveUntil([&] { return messages.size() == 2; }));
    EXPECT_EQ(messages[1][0].toString(),
              QStringLiteral("مالک را نمی‌توان حذف کرد."));
    // A refusal does not reload.
    testing::processEvents();
    EXPECT_EQ(server.requests().size(), sent + 1);
}

// Covers each missing half of the access check: a manager without a business, then business 7
// without the right to manage. Nothing is queued, as no request may go out.
TEST_F(TeamTest, NothingLoadsWithoutABusinessOrLeave)
{
    for (const auto& [hasBusiness, may] : {std::pair{false, true}, std::pair{true, false}}) {
        business = hasBusiness ? std::optional<qint64>(7) : std::nullopt;
        mayManage = may;
        TeamController controller(team(), access);
        controller.load();
        // Lets the event loop run so that a request sent by mistake could show up before the
        // checks.
        testing::processEvents();
        EXPECT_FALSE(controller.state().loading);
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST_F(TeamTest, TheAddFormChecksTheMobileAndSendsWhatWasTyped)
{
    struct MobileCase
    {
        QString typed;
        std::optional<QString> sent;
    };
    // Persian and Arabic-Indic digits become ASCII and outer spaces are dropped; the accepted rows
    // then have 11 digits starting with 09. The failing rows have 10 digits, 12 digits, the prefix
    // 08, and nothing at all.
    const std::vector<MobileCase> mobiles = {
        {QStringLiteral("۰۹۱۲۳۳۳۳۳۳۳"), QStringLiteral("09123333333")},
        {QStringLiteral("٠٩١٢٣٣٣٣٣٣٣"), QStringLiteral("09123333333")},
        {QStringLiteral("  09123333333 "), QStringLiteral("09123333333")},
        {QStringLiteral("0912333333"), std::nullopt},
        {QStringLiteral("091233333333"), std::nullopt},
        {QStringLiteral("08123333333"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : mobiles)
        EXPECT_EQ(TeamAddController::validMobile(c.typed), c.sent) << c.typed.toStdString();

    TeamAddController form(team(), 7);
    // A mobile of 4 digits must leave the form idle with no request sent.
    form.save(QStringLiteral("0912"), {}, {}, QStringLiteral("seller"));
    testing::processEvents();
    EXPECT_FALSE(form.isSaving());
    EXPECT_TRUE(server.requests().empty());

    // A refusal stays in the form; the next save sends again.
    server.enqueue(TestResponse(422, R"({"errors":{"mobile":["این شماره از قبل عضو است."]}})"));
    form.save(QStringLiteral("۰۹۱۲۳۳۳۳۳۳۳"), QStringLiteral("   "), QStringLiteral("  "),
              QStringLiteral("seller"));
    EXPECT_TRUE(form.isSaving());
    // A second press while saving sends nothing more.
    form.save(QStringLiteral("09123333333"), {}, {}, QStringLiteral("seller"));
    ASSERT_TRUE(driveUntil([&] { return !form.isSaving(); }));
    EXPECT_EQ(form.error(), QStringLiteral("این شماره از قبل عضو است."));
    // One request shows that the second press was dropped, not sent alongside the first.
    ASSERT_EQ(server.requests().size(), 1u);
    // Spaces alone are no name; a password of spaces is sent as typed.
    EXPECT_EQ(server.requests()[0].body,
              R"({"mobile":"09123333333","role":"seller","password":"  "})");

    QSignalSpy saved(&form, &TeamAddController::saved);
    server.enqueue(TestResponse(201, kTeamMemberBody));
    form.save(QStringLiteral("09123333333"), QStringLiteral(" سارا "), {},
              QStringLiteral("seller"));
    ASSERT_TRUE(driveUntil([&] { return saved.size() == 1; }));
    EXPECT_EQ(server.requests().back().body,
              R"({"mobile":"09123333333","role":"seller","name":"سارا"})");
    // The success must also clear the refusal left by the earlier save.
    EXPECT_FALSE(form.error());
}

} // namespace
} // namespace orvane
