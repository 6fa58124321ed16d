// The books as the stand-in keeps them: who may read and write them, and figures that come from
// the seeded invoices, the treasury's movements, the cheques and the manual entries, so the trial
// balance always balances and holds the cash and bank balances the treasury shows.

#include "tools/stand_in_server/invoicing_rules.h"
#include "tools/stand_in_server/tests/invoicing_fixture.h"

#include <map>
#include <set>
#include <tuple>

namespace orvane::standin::testing {
namespace {

// Every request goes out as the user behind m_token. The two as…() helpers replace that token and
// choose m_books, so a test calls one of them before it uses the helpers that read m_books.
class Books : public InvoicingFixture
{
protected:
    // A wrong status is recorded with EXPECT, so the caller carries on with whatever the body
    // holds and may report further failures after the first.
    Json data(const std::string& business, const std::string& path)
    {
        Answer answer = call(business, "GET", path);
        EXPECT_EQ(answer.status, 200) << path;
        return answer.body["data"];
    }

    // The first postable detail account of that type.
    std::int64_t postable(const std::string& type)
    {
        // The result depends on the order in which the chart is listed. Callers should rely only
        // on the account's type, not on which account it is.
        for (const Json& account : data(m_books, "/api/accounts"))
            if (account["type"] == type && account["level"] == "detail" &&
                account["is_postable"] == true)
                return account["id"];
        // ASSERT and FAIL need a function returning void, so the failure is recorded by hand and 0
        // is returned as an id to carry on with.
        ADD_FAILURE() << "no postable " << type << " account";
        return 0;
    }

    // The market, as its owner, who may read and write its books.
    void asTheMarketsOwner()
    {
        const Answer owner = passwordGrant(kMarketOwnerMobile, kMarketOwnerPassword);
        // A failed ASSERT leaves only this helper. The test that called it goes on with the
        // fixture's earlier token and an empty m_books.
        ASSERT_EQ(owner.status, 200);
        m_token = owner.body.value("access_token", "");
        m_books = m_market;
    }

    // The business just opened, as its owner, set up with a cash box and a bank account that
    // start with money.
    void asTheNewBusinessSetUp()
    {
        const Answer owner = passwordGrant(kNewBusinessMobile, kNewBusinessPassword);
        ASSERT_EQ(owner.status, 200);
        m_token = owner.body.value("access_token", "");
        // The business is looked up with the new token, so m_token has to be replaced first.
        m_books = demoBusinessId(m_token, "owner");
        // The treasury test builds its expected balances on these two opening amounts, so a change
        // here has to be made there too.
        const Json accounts = Json::array(
            {Json{{"type", "cash"}, {"name", "صندوق کارگاه"}, {"opening_balance", 150'000}},
             Json{{"type", "bank"},
                  {"name", "بانک ملت — جاری"},
                  {"bank_name", "بانک ملت"},
                  {"opening_balance", 5'000'000}}});
        const Answer setUp = call(
            m_books, "POST", "/api/onboarding/business-setup",
            Json{{"business_category", "supermarket"}, {"treasury_accounts", accounts}}, "setup-1");
        ASSERT_EQ(setUp.status, 200) << setUp.body.dump();
    }

    // Each treasury account's balance by its ledger account.
    std::map<std::int64_t, std::int64_t> treasuryByLedger()
    {
        // Keyed by the ledger account and not by the treasury account's own id, so the map
        // compares directly with the ones read from the reports. Two treasury accounts sharing a
        // ledger account would collapse into one entry, which is why the tests also check the
        // size.
        std::map<std::int64_t, std::int64_t> balances;
        for (const Json& account : data(m_books, "/api/treasury-accounts"))
            balances[account["account_id"].get<std::int64_t>()] = account["balance"];
        return balances;
    }

    // The net debit of those accounts in the trial balance, or in the balance sheet's assets.
    std::map<std::int64_t, std::int64_t>
    inTrialBalance(const std::map<std::int64_t, std::int64_t>& of)
    {
        std::map<std::int64_t, std::int64_t> net;
        // Kept in a local because the loop runs over a part of it: iterating over
        // data(...)["rows"] directly would refer into a temporary that is already destroyed.
        const Json trial = data(m_books, "/api/reports/trial-balance");
        // Accounts outside the given map are skipped, and one missing from the report gets no
        // entry, so comparing the two maps also catches a missing row. Debits of 220,000 and
        // credits of 40,000 give a net of 180,000.
        for (const Json& row : trial["rows"])
            if (const auto id = row["account_id"].get<std::int64_t>(); of.contains(id))
                net[id] = row["debit"].get<std::int64_t>() - row["credit"].get<std::int64_t>();
        return net;
    }
    std::map<std::int64_t, std::int64_t>
    inBalanceSheet(const std::map<std::int64_t, std::int64_t>& of)
    {
        // The sheet gives one amount per line, so nothing is subtracted. Only the assets are
        // searched: a treasury account listed in another section would be missing from the result
        // and fail the comparison.
        std::map<std::int64_t, std::int64_t> net;
        const Json sheet = data(m_books, "/api/reports/balance-sheet");
        for (const Json& line : sheet["assets"])
            if (const auto id = line["account_id"].get<std::int64_t>(); of.contains(id))
                net[id] = line["amount"];
        return net;
    }

    std::string m_books;
};

TEST_F(Books, AStaffMemberWithoutTheBooksPermissionsIsRefusedAndTheChartStaysReadable)
{
    // A null Json marks a request without a body. Some bodies could not succeed anyway, such as an
    // entry with no lines, so a 403 for them means that the permission is checked before the
    // content.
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
    // Read as the same user who is refused below, and data() expects a 200, so this line also
    // proves that the chart stays readable.
    const std::size_t before = data(m_market, "/api/accounts").size();
    for (const auto& [method, path, body] : refused) {
        SCOPED_TRACE(method + " " + path);
        const Answer answer = call(m_market, method, path,
                                   body.is_null() ? std::nullopt : std::optional<Json>(body), "k1");
        EXPECT_EQ(answer.status, 403);
        EXPECT_EQ(answer.body["error"], "forbidden");
    }
    // An unchanged count shows that the refused create, delete and bootstrap requests neither
    // added nor removed accounts. It would not notice a renamed one.
    EXPECT_EQ(data(m_market, "/api/accounts").size(), before);
}

TEST_F(Books, APostedEntryAndItsReversalMoveTheLedgerAndKeepTheTrialBalanceBalanced)
{
    asTheMarketsOwner();
    // Taken before anything is posted, because the totals at the end are compared with it.
    const Json opening = data(m_books, "/api/reports/trial-balance");
    EXPECT_EQ(opening["total_debit"], opening["total_credit"]);
    EXPECT_FALSE(opening["rows"].empty()) << "the seeded invoices are on the books";
    const Json statement = data(m_books, "/api/reports/income-statement");
    EXPECT_EQ(statement["net_income"].get<std::int64_t>(),
              statement["total_revenue"].get<std::int64_t>() -
                  statement["total_expense"].get<std::int64_t>());

    // Simply the first postable asset account, which need not be a cash account. The test only
    // needs one account for each side.
    const std::int64_t cash = postable("asset");
    const std::int64_t expense = postable("expense");
    // The first day of the current fiscal year keeps the entry inside that year whatever day the
    // test runs.
    const std::string day = data(m_books, "/api/fiscal-years/current")["start_date"];
    // Each line fills one side only, and the two sides are equal at 70,000, so the entry balances.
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
    // The expense account should show the entry as (70,000, 0) and its reversal as (0, 70,000).
    // The pairs are searched for instead of comparing the whole list, so other rows may stand
    // beside them.
    for (const Json& row : ledger["rows"])
        sides.emplace_back(row["debit"], row["credit"]);
    EXPECT_NE(
        std::find(sides.begin(), sides.end(), std::pair<std::int64_t, std::int64_t>(70'000, 0)),
        sides.end());
    EXPECT_NE(
        std::find(sides.begin(), sides.end(), std::pair<std::int64_t, std::int64_t>(0, 70'000)),
        sides.end());
    // 70,000 debited and then credited leaves the balance where it began. This holds only while
    // the account has no other net movement in the period the ledger covers.
    EXPECT_EQ(ledger["closing"], ledger["opening"]) << "the reversal undid the entry";

    const Json after = data(m_books, "/api/reports/trial-balance");
    // The totals add up gross movements, not net balances: the entry debits the expense account by
    // 70,000 and the reversal debits the asset account by 70,000, so they grow by 140,000 although
    // each account ends where it was.
    EXPECT_EQ(after["total_debit"].get<std::int64_t>(),
              opening["total_debit"].get<std::int64_t>() + 140'000);
    EXPECT_EQ(after["total_debit"], after["total_credit"]);
}

TEST_F(Books, TheTreasurysMovementsAndChequesPostAsTheBalancesTheTreasuryShows)
{
    asTheNewBusinessSetUp();
    std::int64_t cash = 0, bank = 0;
    // The conditional picks which variable is assigned. Any type other than cash lands in bank,
    // which works because the setup made exactly one account of each kind.
    for (const Json& account : data(m_books, "/api/treasury-accounts"))
        (account["type"] == "cash" ? cash : bank) = account["id"];
    // All movements share today's local date.
    const std::string day = dayText(localDay(std::chrono::system_clock::now()));
    const std::string cashPath = "/api/treasury-accounts/" + std::to_string(cash);
    // Money from the owner raises the cash box from 150,000 to 220,000.
    const Answer receipt = call(
        m_books, "POST", cashPath + "/transactions",
        Json{{"type", "receipt"}, {"reason", "owner"}, {"amount", 70'000}, {"date", day}}, "r-1");
    ASSERT_EQ(receipt.status, 201) << receipt.body.dump();
    // The transfer takes the cash box down to 180,000 and the bank up to 5,040,000. It moves money
    // between two assets, so both ledger accounts have to follow.
    const Answer transfer =
        call(m_books, "POST", cashPath + "/transfers",
             Json{{"target_treasury_account_id", bank}, {"amount", 40'000}, {"date", day}}, "t-1");
    ASSERT_EQ(transfer.status, 201) << transfer.body.dump();
    // A customer's cheque, received and cleared into the bank.
    const std::int64_t party =
        call(m_books, "POST", "/api/parties", Json{{"type", "customer"}, {"name", "خریدار"}})
            .body["data"]["id"];
    const Answer cheque = call(m_books, "POST", "/api/cheques",
                               Json{{"direction", "receivable"},
                                    {"party_id", party},
                                    {"cheque_number", "11"},
                                    {"bank_name", "ملت"},
                                    {"due_date", day},
                                    {"amount", 30'000},
                                    {"account_id", 1103}},
                               "c-1");
    ASSERT_EQ(cheque.status, 201) << cheque.body.dump();
    // Clearing brings the cheque's 30,000 into the bank, which ends at 5,070,000. The expected sum
    // counts the cheque once, so receiving it must not have raised the bank already.
    const Answer cleared = call(
        m_books, "POST",
        "/api/cheques/" + std::to_string(cheque.body["data"]["id"].get<std::int64_t>()) + "/clear",
        Json{{"treasury_account_id", bank}, {"date", day}}, "c-2");
    ASSERT_EQ(cleared.status, 200) << cleared.body.dump();

    const std::map<std::int64_t, std::int64_t> treasury = treasuryByLedger();
    ASSERT_EQ(treasury.size(), 2u) << "each account has a ledger account of its own";
    // A set, because the map is ordered by ledger id and does not say which balance is the cash
    // box's. The two expected amounts differ, so neither can hide the other.
    std::set<std::int64_t> balances;
    for (const auto& [ledger, balance] : treasury)
        balances.insert(balance);
    EXPECT_EQ(balances,
              (std::set<std::int64_t>{150'000 + 70'000 - 40'000, 5'000'000 + 40'000 + 30'000}));
    // The maps have to match in both ids and amounts, so the treasury, the trial balance and the
    // balance sheet must agree on each account.
    EXPECT_EQ(inTrialBalance(treasury), treasury);
    EXPECT_EQ(inBalanceSheet(treasury), treasury);
    const Json trial = data(m_books, "/api/reports/trial-balance");
    EXPECT_EQ(trial["total_debit"], trial["total_credit"]);
}

TEST_F(Books, TheDemoBankHasALedgerAccountOfItsOwnHoldingItsBalance)
{
    asTheMarketsOwner();
    const std::map<std::int64_t, std::int64_t> treasury = treasuryByLedger();
    // Ledger account names by id, to be matched with the treasury's names.
    std::map<std::int64_t, std::string> names;
    for (const Json& account : data(m_books, "/api/accounts"))
        names[account["id"]] = account["name"];
    for (const Json& account : data(m_books, "/api/treasury-accounts")) {
        SCOPED_TRACE(account["name"].get<std::string>());
        // An account_id that is not in the chart yields an empty name here, so a dangling link
        // fails the comparison as a wrong name does.
        EXPECT_EQ(names[account["account_id"]], account["name"].get<std::string>());
    }
    // Two entries mean two distinct ledger accounts, since a shared one would have left a single
    // key.
    EXPECT_EQ(treasury.size(), 2u);
    EXPECT_EQ(inBalanceSheet(treasury), treasury);
}

} // namespace
} // namespace orvane::standin::testing
