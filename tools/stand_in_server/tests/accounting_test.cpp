// The books as the stand-in keeps them: who may read and write them, and figures that come from
// the seeded invoices and the manual entries, so the trial balance always balances.

#include "tools/stand_in_server/tests/invoicing_fixture.h"

#include <tuple>

namespace orvane::standin::testing {
namespace {

class Books : public InvoicingFixture
{
protected:
    Json data(const std::string& business, const std::string& path)
    {
        Answer answer = call(business, "GET", path);
        EXPECT_EQ(answer.status, 200) << path;
        return answer.body["data"];
    }

    // The first postable detail account of that type.
    std::int64_t postable(const std::string& type)
    {
        for (const Json& account : data(m_books, "/api/accounts"))
            if (account["type"] == type && account["level"] == "detail" &&
                account["is_postable"] == true)
                return account["id"];
        ADD_FAILURE() << "no postable " << type << " account";
        return 0;
    }

    // The market, as its owner, who may read and write its books.
    void asTheMarketsOwner()
    {
        const Answer owner = passwordGrant(kMarketOwnerMobile, kMarketOwnerPassword);
        ASSERT_EQ(owner.status, 200);
        m_token = owner.body.value("access_token", "");
        m_books = m_market;
    }

    std::string m_books;
};

TEST_F(Books, AStaffMemberWithoutTheBooksPermissionsIsRefusedAndTheChartStaysReadable)
{
    const std::vector<std::tuple<std::string, std::string, Json>> refused{
        {"GET", "/api/journal-entries?page=1", Json()},
        {"GET", "/api/accounts/1/ledger", Json()},
        {"GET", "/api/reports/trial-balance", Json()},
        {"GET", "/api/reports/income-statement", Json()},
        {"GET", "/api/reports/balance-sheet", Json()},
        {"POST", "/api/journal-entries", Json{{"date", "2025-04-01"}, {"lines", Json::array()}}},
        {"POST", "/api/journal-entries/1/reverse", Json::object()},
        {"POST", "/api/accounts", Json{{"parent_id", nullptr}, {"code", "9"}, {"name", "x"}}},
        {"PATCH", "/api/accounts/1", Json{{"name", "x"}}},
        {"DELETE", "/api/accounts/1", Json::object()},
        {"POST", "/api/accounts/bootstrap", Json::object()},
    };
    const std::size_t before = data(m_market, "/api/accounts").size();
    for (const auto& [method, path, body] : refused) {
        SCOPED_TRACE(method + " " + path);
        const Answer answer = call(m_market, method, path,
                                   body.is_null() ? std::nullopt : std::optional<Json>(body), "k1");
        EXPECT_EQ(answer.status, 403);
        EXPECT_EQ(answer.body["error"], "forbidden");
    }
    EXPECT_EQ(data(m_market, "/api/accounts").size(), before);
}

TEST_F(Books, APostedEntryAndItsReversalMoveTheLedgerAndKeepTheTrialBalanceBalanced)
{
    asTheMarketsOwner();
    const Json opening = data(m_books, "/api/reports/trial-balance");
    EXPECT_EQ(opening["total_debit"], opening["total_credit"]);
    EXPECT_FALSE(opening["rows"].empty()) << "the seeded invoices are on the books";
    const Json statement = data(m_books, "/api/reports/income-statement");
    EXPECT_EQ(statement["net_income"].get<std::int64_t>(),
              statement["total_revenue"].get<std::int64_t>() -
                  statement["total_expense"].get<std::int64_t>());

    const std::int64_t cash = postable("asset");
    const std::int64_t expense = postable("expense");
    const std::string day = data(m_books, "/api/fiscal-years/current")["start_date"];
    const Json entry{{"date", day},
                     {"description", "اجاره"},
                     {"lines", Json::array({Json{{"account_id", expense}, {"debit", 70'000}},
                                            Json{{"account_id", cash}, {"credit", 70'000}}})}};
    const Answer posted = call(m_books, "POST", "/api/journal-entries", entry, "post-1");
    ASSERT_EQ(posted.status, 201) << posted.body.dump();
    const std::int64_t id = posted.body["data"]["id"];
    const Answer reversed =
        call(m_books, "POST", "/api/journal-entries/" + std::to_string(id) + "/reverse",
             Json::object(), "reverse-1");
    ASSERT_EQ(reversed.status, 200) << reversed.body.dump();
    EXPECT_EQ(reversed.body["data"]["is_reversal"], true);

    const Json ledger = data(m_books, "/api/accounts/" + std::to_string(expense) + "/ledger");
    std::vector<std::pair<std::int64_t, std::int64_t>> sides;
    for (const Json& row : ledger["rows"])
        sides.emplace_back(row["debit"], row["credit"]);
    EXPECT_NE(
        std::find(sides.begin(), sides.end(), std::pair<std::int64_t, std::int64_t>(70'000, 0)),
        sides.end());
    EXPECT_NE(
        std::find(sides.begin(), sides.end(), std::pair<std::int64_t, std::int64_t>(0, 70'000)),
        sides.end());
    EXPECT_EQ(ledger["closing"], ledger["opening"]) << "the reversal undid the entry";

    const Json after = data(m_books, "/api/reports/trial-balance");
    EXPECT_EQ(after["total_debit"].get<std::int64_t>(),
              opening["total_debit"].get<std::int64_t>() + 140'000);
    EXPECT_EQ(after["total_debit"], after["total_credit"]);
}

} // namespace
} // namespace orvane::standin::testing
