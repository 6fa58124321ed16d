/*
 * Checks how a tenant is read from JSON and how the tenant repository turns server answers into
 * values or exceptions. The parsing tests call Tenant::fromJson directly. The repository tests
 * prepare an answer on the fixture's server, run the returned task to its end with syncAwait, and
 * then inspect either the result or the recorded request. Answers have to be in place before the
 * call that uses them. A parameterized test at the end puts the list, activate and create
 * operations through the same failures and compares the resulting TenantException.
 */
#include "api/json_read.h"
#include "support/session_fixture.h"
#include "support/test_answers.h"
#include "tenant/tenant_exception.h"
#include "tenant/tenant_repository.h"

namespace orvane {
namespace {

using testing::bodyOf;
using testing::syncAwait;
using testing::TestResponse;

using testing::kGenericError;

TEST(TenantJson, ReadsRolesAndStatusesWithUnknownForTheRest)
{
    struct Case
    {
        const char* role;
        TenantRole expected;
        QString label;
    };
    // Roles are matched by exact text, capitals included, so "Owner" reads as unknown just like
    // "admin". A role that is not recognised does not fail the read; it gets a label of its own.
    for (const Case& c : {Case{"owner", TenantRole::owner, QStringLiteral("مالک")},
                          Case{"staff", TenantRole::staff, QStringLiteral("کارمند")},
                          Case{"accountant", TenantRole::accountant, QStringLiteral("حسابدار")},
                          Case{"seller", TenantRole::seller, QStringLiteral("فروشنده")},
                          Case{"admin", TenantRole::unknown, QStringLiteral("نامشخص")},
                          Case{"Owner", TenantRole::unknown, QStringLiteral("نامشخص")}}) {
        const Tenant tenant = Tenant::fromJson(
            Json{{"id", 4}, {"name", "n"}, {"status", "active"}, {"role", c.role}});
        EXPECT_EQ(tenant.role, c.expected) << c.role;
        EXPECT_EQ(tenantRoleLabel(tenant.role), c.label) << c.role;
    }
    struct StatusCase
    {
        const char* status;
        TenantStatus expected;
    };
    // An empty status is still a text, so it reads as unknown and does not throw. Only a missing
    // or mistyped field is refused, as the next test shows.
    for (const StatusCase& c :
         {StatusCase{"active", TenantStatus::active},
          StatusCase{"suspended", TenantStatus::suspended},
          StatusCase{"archived", TenantStatus::unknown}, StatusCase{"", TenantStatus::unknown}}) {
        EXPECT_EQ(Tenant::fromJson(
                      Json{{"id", 4}, {"name", "n"}, {"status", c.status}, {"role", "owner"}})
                      .status,
                  c.expected)
            << c.status;
    }
}

TEST(TenantJson, RefusesMissingOrMistypedFields)
{
    // Each text breaks one thing: id missing, id as text, id with a fraction, name missing, status
    // as a number, role null, role missing, and a list in place of the object. The role is
    // required here, although createBusiness accepts an answer without one.
    for (const char* text : {
             R"({"name":"n","status":"active","role":"owner"})",
             R"({"id":"4","name":"n","status":"active","role":"owner"})",
             R"({"id":4.5,"name":"n","status":"active","role":"owner"})",
             R"({"id":4,"status":"active","role":"owner"})",
             R"({"id":4,"name":"n","status":1,"role":"owner"})",
             R"({"id":4,"name":"n","status":"active","role":null})",
             R"({"id":4,"name":"n","status":"active"})",
             R"([4,"n","active","owner"])",
         }) {
        EXPECT_THROW(Tenant::fromJson(Json::parse(text)), MalformedAnswer) << text;
    }
}

class TenantRepositoryTest : public testing::SessionFixture
{
};

TEST_F(TenantRepositoryTest, ListsBusinessesInTheServersOrder)
{
    storeSession(QStringLiteral("access-1"), QStringLiteral("r"));
    // The ids 9, 3, 4 follow neither number nor name order, so sorting in the repository would
    // show up. The extra key must be ignored, and the unrecognised "closed" and "auditor" must
    // come back as unknown without costing the list that entry.
    server.enqueue(TestResponse(200, R"({"data":[
        {"id":9,"name":"ب","status":"suspended","role":"staff"},
        {"id":3,"name":"الف","status":"active","role":"owner","extra":true},
        {"id":4,"name":"ج","status":"closed","role":"auditor"}]})"));

    const auto tenants = syncAwait(this->tenants().listTenants());

    EXPECT_EQ(tenants, (std::vector<Tenant>{
                           {9, QStringLiteral("ب"), TenantStatus::suspended, TenantRole::staff},
                           {3, QStringLiteral("الف"), TenantStatus::active, TenantRole::owner},
                           {4, QStringLiteral("ج"), TenantStatus::unknown, TenantRole::unknown}}));
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/tenants");
    EXPECT_EQ(request.header("Authorization"), "Bearer access-1");
    // The list is asked for with the access token alone, not on behalf of one business.
    EXPECT_FALSE(request.hasHeader("X-Tenant-Id"));
}

// A successful answer that is not a business list is no HTTP failure: it passes through.
TEST_F(TenantRepositoryTest, MalformedListsPassThrough)
{
    // The last body has a proper data list whose single entry lacks a role: one bad entry fails
    // the whole list and is not skipped. The empty body counts as malformed too, not as an empty
    // list.
    for (const char* body : {R"({"tenants":[]})", R"({"data":{"id":1}})", R"([])", "",
                             R"({"data":[{"id":1,"name":"n","status":"active"}]})"}) {
        server.enqueue(TestResponse(200, body));
        EXPECT_THROW(syncAwait(tenants().listTenants()), MalformedAnswer) << body;
    }
}

TEST_F(TenantRepositoryTest, ActivationPostsWithoutBodyAndIgnoresTheAnswer)
{
    // No tenant could be read from this list, so finishing without an exception shows that the
    // answer body is not interpreted.
    server.enqueue(TestResponse(200, R"(["anything"])"));
    // This id is 2^53 + 1, the first whole number a double cannot hold. If it passed through a
    // double on its way into the path, it would end in 992 instead of 993.
    syncAwait(tenants().activateTenant(9007199254740993LL));

    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/tenants/9007199254740993/activate");
    EXPECT_EQ(request.body, "");
}

TEST_F(TenantRepositoryTest, CreatedBusinessIsOwnedUnlessTheAnswerSaysOtherwise)
{
    // Queued in the order of the three calls below: no role, which becomes owner; an explicit
    // role, which wins over that default; and a business without the "tenant" wrapper, which is
    // refused.
    server.enqueue(TestResponse(201, R"({"tenant":{"id":5,"name":"نو","status":"active"}})"));
    server.enqueue(
        TestResponse(201, R"({"tenant":{"id":6,"name":"x","status":"active","role":"seller"}})"));
    server.enqueue(TestResponse(201, R"({"id":7,"name":"x","status":"active"})"));

    EXPECT_EQ(syncAwait(tenants().createBusiness(QStringLiteral("نو"))),
              (Tenant{5, QStringLiteral("نو"), TenantStatus::active, TenantRole::owner}));
    EXPECT_EQ(syncAwait(tenants().createBusiness(QStringLiteral("x"))).role, TenantRole::seller);
    EXPECT_THROW(syncAwait(tenants().createBusiness(QStringLiteral("x"))), MalformedAnswer);

    // Index 0 is the first of three requests, so the expected name is the one from the first call.
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/auth/business");
    EXPECT_EQ(bodyOf(request), (Json{{"business_name", "نو"}}));
}

// One failure and the exception it must become. When dead is true no server answers, so status and
// body play no part.
struct TenantFailureCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool dead;
    int status;
    const char* body;
    QString message;
    std::optional<QString> code;
};

class TenantFailureTest : public TenantRepositoryTest,
                          public ::testing::WithParamInterface<TenantFailureCase>
{
};

TEST_P(TenantFailureTest, EveryOperationMapsTheFailure)
{
    const auto& c = GetParam();
    // A handler is used instead of a queued answer because the same reply is needed for three
    // requests in a row.
    if (c.dead)
        useDeadHub();
    else
        server.setHandler([&c](const auto&) { return TestResponse(c.status, c.body); });

    // Generic because the operations return different task types; the task is taken by value so
    // that it can be moved into syncAwait. An exception of another type is not caught here and
    // fails the test.
    const auto check = [&](auto task, const char* operation) {
        try {
            syncAwait(std::move(task));
            ADD_FAILURE() << operation << " succeeded";
        } catch (const TenantException& failure) {
            EXPECT_EQ(failure.message(), c.message) << operation;
            EXPECT_EQ(failure.code(), c.code) << operation;
            // Comparing an empty optional with a text gives false, so the cases without a code
            // also require the flag to be off.
            EXPECT_EQ(failure.alreadyHasBusiness(), c.code == u"already_has_business") << operation;
        }
    };
    check(tenants().listTenants(), "list");
    check(tenants().activateTenant(3), "activate");
    check(tenants().createBusiness(QStringLiteral("x")), "create");
}

// The message is the first item of the first field, else "message", else the generic text. A field
// message drops the code: "validation" is sent, yet none is expected. If the first field is empty,
// later fields are not searched: with "a" empty and "b" holding "later", the result is "m" with
// code "e". A number as message or code counts as absent.
INSTANTIATE_TEST_SUITE_P(
    Mapping, TenantFailureTest,
    ::testing::Values(
        TenantFailureCase{"NoAnswer", true, 0, "", kGenericError, std::nullopt},
        TenantFailureCase{"FirstFieldOnlyAndNoCode", false, 422,
                          R"({"errors":{"business_name":["اول","دوم"],"other":["سوم"]},)"
                          R"("message":"m","error":"validation"})",
                          QStringLiteral("اول"), std::nullopt},
        TenantFailureCase{"AlreadyHasBusiness", false, 409,
                          R"({"error":"already_has_business","message":"یک کسب و کار دارید"})",
                          QStringLiteral("یک کسب و کار دارید"),
                          QStringLiteral("already_has_business")},
        TenantFailureCase{"EmptyFirstFieldFallsToMessage", false, 422,
                          R"({"errors":{"a":[],"b":["later"]},"message":"m","error":"e"})",
                          QStringLiteral("m"), QStringLiteral("e")},
        TenantFailureCase{"MistypedMessageAndCode", false, 403, R"({"message":5,"error":7})",
                          kGenericError, std::nullopt},
        TenantFailureCase{"PlainTextBody", false, 500, "Server Error", kGenericError,
                          std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane
