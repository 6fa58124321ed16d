// One of the customer's accounts: the statement window asked for, what the answer must hold, and
// the answer on its balance with the reads that follow it.

#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "portal/portal_account_actions.h"
#include "portal/portal_account_key.h"
#include "portal/portal_providers.h"
#include "portal/portal_repository.h"
#include "support/session_fixture.h"

#include <algorithm>
#include <atomic>

namespace orvane::portal_account_test {
namespace {

using testing::driveUntil;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

const std::string kAccount = R"({"data":{"id":"pa-1",
    "shop":{"name":"کافه نارنج","phone":"02188776655","address":null},
    "party":{"name":"سارا"},"unit":"rial","balance":{"net":-250000,"direction":"business_owes"},
    "period":{"days":90},
    "statement":{"rows":[
        {"date":"2025-04-01","number":1041,"description":"فاکتور","debit":300000.7,"credit":0,
         "balance":300000},
        {"date":"2025-04-03T10:00:00Z","number":"R-7","debit":0,"credit":550000,"balance":-250000}
    ],"truncated":true},
    "open_invoices":[{"number":77,"type":"sales","date":"2025-04-01","due_date":"2025-04-15",
                      "outstanding":300000,"days_overdue":12.6}],
    "confirmation":{"status":"disputed","at":"2025-04-05T08:00:00Z","stale":true}}})";

class PortalAccountTest : public testing::SessionFixture
{
protected:
    PortalAccountTest()
    {
        container =
            makeContainer(server.baseUrl(), {sharedPreferencesProvider.overrideWithValue(
                                                std::shared_ptr<PreferencesStore>(preferences))});
    }

    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();

    PortalRepository& repository() { return *container->read(portalRepositoryProvider); }
};

TEST_F(PortalAccountTest, ReadsAnAccountUnderTheWindowAskedFor)
{
    const struct
    {
        std::optional<int> days;
        const char* rawQuery;
    } windows[] = {{std::nullopt, ""}, {0, "days=0"}, {365, "days=365"}};
    for (const auto& window : windows) {
        server.enqueue(TestResponse(200, kAccount));
        const PortalAccountDetail account =
            syncAwait(repository().getAccount(QStringLiteral("pa/1"), window.days));
        EXPECT_EQ(server.requests().back().rawPath, "/api/portal/accounts/pa%2F1");
        EXPECT_EQ(server.requests().back().rawQuery, window.rawQuery);
        EXPECT_EQ(account.shopName, QStringLiteral("کافه نارنج"));
    }

    server.enqueue(TestResponse(200, kAccount));
    const PortalAccountDetail account =
        syncAwait(repository().getAccount(QStringLiteral("pa-1"), std::nullopt));
    EXPECT_EQ(account.shopPhone, QStringLiteral("02188776655"));
    EXPECT_EQ(account.unit, QStringLiteral("rial"));
    EXPECT_EQ(account.balance.absolute(), 250000);
    EXPECT_EQ(account.periodDays, 90);
    EXPECT_TRUE(account.truncated);
    ASSERT_EQ(account.statementRows.size(), 2u);
    EXPECT_EQ(account.statementRows[0].number, QStringLiteral("1041")); // a number, as text
    EXPECT_EQ(account.statementRows[0].debit, 300000);
    EXPECT_FALSE(account.statementRows[1].description.has_value());
    ASSERT_EQ(account.openInvoices.size(), 1u);
    EXPECT_EQ(account.openInvoices[0].number, QStringLiteral("77"));
    EXPECT_EQ(account.openInvoices[0].daysOverdue, 12);
    ASSERT_TRUE(account.answer.has_value());
    EXPECT_TRUE(account.answer->stale);
}

TEST_F(PortalAccountTest, AnAccountWithoutWhatItRequiresIsNoAccount)
{
    const auto without = [](const std::string& key) {
        Json answer = Json::parse(kAccount);
        answer["data"].erase(key);
        return answer.dump();
    };
    const auto with = [](const char* key, Json value) {
        Json answer = Json::parse(kAccount);
        answer["data"][key] = std::move(value);
        return answer.dump();
    };
    const std::vector<std::string> bodies{
        without("id"),
        without("shop"),
        without("party"),
        without("unit"),
        without("balance"),
        without("period"),
        without("statement"),
        without("open_invoices"),
        with("shop", Json::object()),
        with("party", Json{{"name", 3}}),
        with("statement", Json{{"truncated", false}}),
        with("statement", Json{{"rows", Json::array({Json{{"date", "2025-04-01"},
                                                          {"number", Json::array()},
                                                          {"debit", 0},
                                                          {"credit", 0},
                                                          {"balance", 0}}})}}),
        with("open_invoices",
             Json::array({Json{{"number", 1}, {"date", "2025-04-01"}, {"outstanding", 1}}})),
        with("period", Json{{"days", "90"}}),
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        server.enqueue(TestResponse(200, body));
        EXPECT_THROW(syncAwait(repository().getAccount(QStringLiteral("pa-1"), std::nullopt)),
                     MalformedAnswer);
    }
    // The window without days is all time.
    server.enqueue(TestResponse(200, with("period", Json::object())));
    EXPECT_EQ(syncAwait(repository().getAccount(QStringLiteral("pa-1"), std::nullopt)).periodDays,
              0);
}

TEST_F(PortalAccountTest, AnAnswerIsSentAndTheAccountReadAgain)
{
    std::atomic<int> accountReads = 0;
    server.setHandler([&accountReads](const TestRequest& request) {
        if (request.path == "/api/portal/accounts/pa-1") {
            ++accountReads;
            return TestResponse(200, kAccount);
        }
        if (request.path == "/api/portal/accounts")
            return TestResponse(200, R"({"data":[]})");
        if (request.body.find("disputed") != std::string::npos)
            return TestResponse(422, R"({"errors":{"note":["توضیح لازم است."]}})");
        return TestResponse(200, R"({"data":{"ok":true}})");
    });
    const PortalAccountKey key{90, QStringLiteral("pa-1")};
    const Subscription keepAccount =
        container->listen(portalAccountDetailProvider(key), [](const auto&, const auto&) {});
    const Subscription keepList =
        container->listen(portalAccountsProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(driveUntil([&] { return accountReads == 1; }));

    syncAwait(answerPortalAccount(*container, key, QStringLiteral("confirmed"), std::nullopt));
    ASSERT_TRUE(driveUntil([&] { return accountReads == 2; }));
    const std::vector<TestRequest> requests = server.requests();
    const auto sent = std::find_if(requests.begin(), requests.end(),
                                   [](const auto& r) { return r.method == "POST"; });
    ASSERT_NE(sent, requests.end());
    EXPECT_EQ(sent->rawPath, "/api/portal/accounts/pa-1/confirm");
    EXPECT_EQ(testing::bodyOf(*sent), (Json{{"status", "confirmed"}}));
    // The same window again.
    const auto reread = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) {
        return r.path == "/api/portal/accounts/pa-1";
    });
    ASSERT_NE(reread, requests.rend());
    EXPECT_EQ(reread->rawQuery, "days=90");

    try {
        syncAwait(answerPortalAccount(*container, key, QStringLiteral("disputed"),
                                      QStringLiteral("فاکتور ۷۷ پرداخت شده")));
        FAIL() << "no refusal";
    } catch (const PortalException& refusal) {
        EXPECT_EQ(refusal.message(), QStringLiteral("توضیح لازم است."));
    }
    // The list read again after the first answer may reach the server after the second answer.
    const std::vector<TestRequest> after = server.requests();
    const auto disputed = std::find_if(after.rbegin(), after.rend(),
                                       [](const auto& r) { return r.method == "POST"; });
    ASSERT_NE(disputed, after.rend());
    EXPECT_EQ(testing::bodyOf(*disputed),
              (Json{{"status", "disputed"}, {"note", "فاکتور ۷۷ پرداخت شده"}}));
    testing::processEvents();
    EXPECT_EQ(accountReads, 2); // a refused answer reads nothing again
}

} // namespace
} // namespace orvane::portal_account_test
