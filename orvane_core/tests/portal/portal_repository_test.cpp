// The portal's account list as the account menu counts it: what the answer must hold and the
// message a refusal carries.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "portal/portal_providers.h"
#include "portal/portal_repository.h"
#include "support/session_fixture.h"
#include "support/test_answers.h"

namespace orvane::portal_test {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;
using testing::TestResponse;

class PortalAccountsTest : public testing::SessionFixture
{
protected:
    PortalAccountsTest()
    {
        container =
            makeContainer(server.baseUrl(), {sharedPreferencesProvider.overrideWithValue(
                                                std::shared_ptr<PreferencesStore>(preferences))});
    }

    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();

    std::vector<PortalAccountSummary> list(TestResponse answer)
    {
        server.enqueue(std::move(answer));
        return syncAwait(container->read(portalRepositoryProvider)->listAccounts());
    }
};

TEST_F(PortalAccountsTest, ReadsTheListInTheServersOrder)
{
    const auto accounts = list(TestResponse(200, R"({"data":[
        {"id":"a1","shop_name":"کافه","balance":{"net":-1500.9,"direction":"business_owes"},
         "confirmation":{"status":"confirmed","at":"2025-01-02T10:00:00Z"}},
        {"id":"a2","shop_name":"نانوایی","balance":{"net":7},"confirmation":null},
        {"id":"a3","shop_name":"قنادی","balance":{"net":0,"direction":"owed"},"confirmation":"yes"}
    ]})"));
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(server.requests().front().path, "/api/portal/accounts");

    EXPECT_EQ(accounts[0].id, "a1");
    EXPECT_EQ(accounts[0].balance.net, -1500); // truncated toward zero
    EXPECT_EQ(accounts[0].balance.absolute(), 1500);
    EXPECT_EQ(accounts[0].balance.direction, PortalBalanceDirection::businessOwes);
    ASSERT_TRUE(accounts[0].answer.has_value());
    EXPECT_TRUE(accounts[0].answer->isConfirmed());
    EXPECT_FALSE(accounts[0].answer->stale);
    // No direction, or one nobody knows, is settled; a confirmation that is no object is none.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(accounts[i].balance.direction, PortalBalanceDirection::settled) << i;
        EXPECT_FALSE(accounts[i].answer.has_value()) << i;
    }
}

TEST_F(PortalAccountsTest, AnAnswerOfTheWrongShapeIsNoCount)
{
    const std::vector<std::string> bodies{
        R"({"items":[]})",
        R"({"data":[{"shop_name":"بی‌شناسه","balance":{"net":1}}]})",
        R"({"data":[{"id":"a","shop_name":"s","balance":{"net":"1"}}]})",
        R"({"data":[{"id":"a","shop_name":"s","balance":{"net":1},
                     "confirmation":{"status":"confirmed","at":"دیروز"}}]})",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        server.enqueue(TestResponse(200, body));
        EXPECT_THROW(syncAwait(container->read(portalRepositoryProvider)->listAccounts()),
                     MalformedAnswer);
    }
}

struct RefusalCase
{
    const char* name;
    TestResponse answer;
    QString message;
    std::optional<QString> error;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortalRefusals : public PortalAccountsTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(PortalRefusals, CarryOneMessage)
{
    const RefusalCase& c = GetParam();
    try {
        list(c.answer);
        FAIL() << "no refusal";
    } catch (const PortalException& refusal) {
        EXPECT_EQ(refusal.message(), c.message);
        EXPECT_EQ(refusal.error(), c.error);
        EXPECT_EQ(
            QString::fromStdString(refusal.what()),
            QStringLiteral("PortalException(%1): %2").arg(c.error.value_or(QString()), c.message));
    }
}

using testing::kGenericError;

INSTANTIATE_TEST_SUITE_P(
    Bodies, PortalRefusals,
    ::testing::Values(
        RefusalCase{"firstFieldWinsOverCode",
                    {422, R"({"message":"m","error":"bad","errors":{"b":["اول"],"a":["دوم"]}})"},
                    QStringLiteral("اول"),
                    std::nullopt},
        RefusalCase{"emptyFirstListFallsThrough",
                    {422, R"({"message":"پیام","errors":{"b":[],"a":["دوم"]}})"},
                    QStringLiteral("پیام"),
                    std::nullopt},
        RefusalCase{"messageAndCode",
                    {403, R"({"message":"دسترسی ندارید.","error":"portal_disabled"})"},
                    QStringLiteral("دسترسی ندارید."),
                    QStringLiteral("portal_disabled")},
        RefusalCase{"bodyNotAnObject", {500, "oops", "text/plain"}, kGenericError, std::nullopt},
        RefusalCase{
            "objectWithoutMessage", {500, R"({"error":"x"})"}, kGenericError, QStringLiteral("x")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortalAccountsTest, TheCountFollowsTheSession)
{
    server.setHandler([](const testing::TestRequest&) {
        return TestResponse(200, R"({"data":[{"id":"a","shop_name":"s","balance":{"net":1}},
                                             {"id":"b","shop_name":"t","balance":{"net":2}}]})");
    });
    const auto settled = [&] { return !container->read(portalAccountCountProvider).isLoading(); };
    const Subscription keep =
        container->listen(portalAccountCountProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(driveUntil(settled));
    EXPECT_EQ(container->read(portalAccountCountProvider).value(), 0);
    EXPECT_EQ(server.requestCount(), 0);

    auto& session = container->read(authControllerProvider.notifier());
    session.setState(AuthAuthenticated{{}, std::nullopt});
    processEvents();
    ASSERT_TRUE(driveUntil(settled));
    EXPECT_EQ(container->read(portalAccountCountProvider).value(), 2);
    EXPECT_EQ(server.requestCount(), 1);

    // Another signed-in state (a business switch) does not count again.
    session.setState(AuthAuthenticated{{}, 5});
    processEvents();
    EXPECT_EQ(server.requestCount(), 1);

    session.setState(AuthUnauthenticated{});
    processEvents();
    ASSERT_TRUE(driveUntil(settled));
    EXPECT_EQ(container->read(portalAccountCountProvider).value(), 0);
    EXPECT_EQ(server.requestCount(), 1);
}

} // namespace
} // namespace orvane::portal_test
