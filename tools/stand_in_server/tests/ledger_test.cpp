// One ledger behind every figure: the market's owner walks through what a new user does (a sale
// part-paid, money received and paid on account, a customer's cheque deposited and cleared, a
// transfer and a manual entry), and home, the parties, their statements, the cheques, the journal
// and the trial balance then tell the same story.

#include "tools/stand_in_server/invoicing_rules.h"
#include "tools/stand_in_server/tests/invoicing_fixture.h"

#include <map>
#include <set>

namespace orvane::standin::testing {
namespace {

// Signs in as the market's owner, then drives the server only through its API and checks that
// different endpoints give matching amounts. The setup looks up the ids of the treasury accounts
// and parties, which the helpers and tests then share. Helpers post receipts, cheques and manual
// entries or read figures back. The tests compare a figure before and after a step, or the same
// figure taken from two places, so few of them depend on the seeded amounts. Amounts are whole
// integers, compared exactly.
constexpr std::int64_t kReceivables = 1103;
constexpr std::int64_t kPayables = 2101;

class OneLedger : public InvoicingFixture
{
protected:
    void SetUp() override
    {
        InvoicingFixture::SetUp();
        const Answer owner = passwordGrant(kMarketOwnerMobile, kMarketOwnerPassword);
        ASSERT_EQ(owner.status, 200);
        m_token = owner.body.value("access_token", "");
        // Taken once per test, so everything a test posts carries the same date text.
        m_day = dayText(localDay(std::chrono::system_clock::now()));
        // Whatever is not of type "cash" lands in m_bank, and if several accounts share a kind the
        // last one listed wins.
        for (const Json& account : data(m_market, "/api/treasury-accounts"))
            (account["type"] == "cash" ? m_cash : m_bank) = account["id"];
        m_restaurant = partyId(m_market, "رستوران شب‌های تهران");
        m_drinks = partyId(m_market, "پخش سراسری نوشیدنی زمزم");
    }

    // Every item of a paged list.
    std::vector<Json> everything(const std::string& path, const char* under = nullptr)
    {
        std::vector<Json> items;
        // A path may already carry a query, such as "?is_active=all", and the page number must
        // then be joined with "&".
        const std::string joiner = path.find('?') == std::string::npos ? "?" : "&";
        for (std::int64_t page = 1;; ++page) {
            const Answer answer =
                call(m_market, "GET", path + joiner + "page=" + std::to_string(page));
            EXPECT_EQ(answer.status, 200) << path << ": " << answer.body.dump();
            // Most lists sit directly in "data"; a statement keeps its rows one level deeper,
            // which is what under names.
            const Json& list = under ? answer.body["data"][under] : answer.body["data"];
            for (const Json& item : list)
                items.push_back(item);
            // The status is tested first, so a failed answer ends the loop without its page count
            // being read.
            if (answer.status != 200 ||
                page >= answer.body["meta"]["last_page"].get<std::int64_t>())
                return items;
        }
    }

    Json home() { return data(m_market, "/api/dashboard/receivables-payables"); }
    Json party(std::int64_t id) { return data(m_market, "/api/parties/" + std::to_string(id)); }

    // Money received from or paid to a party, tied to no invoice.
    void onAccount(std::int64_t party, const char* type, std::int64_t treasury, std::int64_t amount)
    {
        const Answer recorded =
            call(m_market, "POST",
                 "/api/treasury-accounts/" + std::to_string(treasury) + "/transactions",
                 Json{{"type", type},
                      {"reason", "party_settlement"},
                      {"party_id", party},
                      {"amount", amount},
                      {"date", m_day}});
        ASSERT_EQ(recorded.status, 201) << recorded.body.dump();
    }

    // A customer's cheque against their receivables, tied to no invoice; answers its id.
    std::int64_t receiveCheque(std::int64_t party, std::int64_t amount)
    {
        // The account_id makes receivables the ledger account the cheque is posted against, which
        // is why the party's balance can fall before any bank is involved.
        const Answer cheque = call(m_market, "POST", "/api/cheques",
                                   Json{{"direction", "receivable"},
                                        {"party_id", party},
                                        {"cheque_number", "770011"},
                                        {"bank_name", "بانک تجارت"},
                                        {"due_date", m_day},
                                        {"amount", amount},
                                        {"account_id", kReceivables}});
        // The non-fatal check is needed because a fatal one can only be used in a function
        // returning void; a refused cheque still fails the test.
        EXPECT_EQ(cheque.status, 201) << cheque.body.dump();
        return cheque.body["data"].value("id", std::int64_t{0});
    }

    void chequeAction(std::int64_t cheque, const char* action, const Json& body = Json::object())
    {
        const Answer answer =
            call(m_market, "POST", "/api/cheques/" + std::to_string(cheque) + "/" + action, body);
        ASSERT_EQ(answer.status, 200) << action << ": " << answer.body.dump();
    }

    // What a new user does in the first days.
    void walkAsANewUser()
    {
        const std::int64_t sale = createDraft(
            m_market, draftBody(m_restaurant, {line(productId(m_market, "M-1001"), 10, 900'000)}));
        // Part of the price is paid into cash at issue, so the party is left owing only the rest.
        ASSERT_EQ(
            issue(m_market, sale, Json{{"paid_amount", 2'000'000}, {"treasury_account_id", m_cash}})
                .status,
            200);
        onAccount(m_restaurant, "receipt", m_cash, 5'000'000);
        onAccount(m_drinks, "payment", m_bank, 8'000'000);
        const std::int64_t cheque = receiveCheque(m_restaurant, 3'000'000);
        chequeAction(cheque, "deposit");
        chequeAction(cheque, "clear", Json{{"treasury_account_id", m_bank}, {"date", m_day}});
        ASSERT_EQ(call(m_market, "POST",
                       "/api/treasury-accounts/" + std::to_string(m_cash) + "/transfers",
                       Json{{"target_treasury_account_id", m_bank},
                            {"amount", 1'000'000},
                            {"date", m_day}})
                      .status,
                  201);
        // A treasury account's own id is not its ledger account: journal lines need the account_id
        // it carries, so that is looked up here.
        std::int64_t cashLedger = 0;
        for (const Json& account : data(m_market, "/api/treasury-accounts"))
            if (account["id"] == m_cash)
                cashLedger = account["account_id"];
        // The two lines balance at 700,000 each and name neither receivables nor payables, so this
        // entry must leave what parties owe and are owed unchanged.
        const Answer manual = call(
            m_market, "POST", "/api/journal-entries",
            Json{{"date", m_day},
                 {"description", "اجاره"},
                 {"lines", Json::array({Json{{"account_id", 5202}, {"debit", 700'000}},
                                        Json{{"account_id", cashLedger}, {"credit", 700'000}}})}});
        ASSERT_EQ(manual.status, 201) << manual.body.dump();
    }

    // The net debit of an account over every fiscal year's trial balance.
    std::int64_t trialNet(std::int64_t account)
    {
        // Debits count as positive, so a row with debit 3,000,000 and credit 5,000,000 adds
        // -2,000,000, and a payables balance comes out negative. Adding up the years is right only
        // while each row holds that year's own movement; an opening balance carried forward would
        // be counted twice.
        std::int64_t net = 0;
        for (const Json& year : data(m_market, "/api/fiscal-years")) {
            const Json trial = data(m_market, "/api/reports/trial-balance?fiscal_year_id=" +
                                                  std::to_string(year["id"].get<std::int64_t>()));
            // Each trial balance read on the way must also balance in itself, so every test that
            // calls this checks that too.
            EXPECT_EQ(trial["total_debit"], trial["total_credit"]);
            for (const Json& row : trial["rows"])
                if (row["account_id"] == account)
                    net += row["debit"].get<std::int64_t>() - row["credit"].get<std::int64_t>();
        }
        return net;
    }

    std::int64_t treasuryBalance(std::int64_t id)
    {
        for (const Json& account : data(m_market, "/api/treasury-accounts"))
            if (account["id"] == id)
                return account["balance"];
        // Records the failure without stopping, since the function has to return a number; the 0
        // is only a filler.
        ADD_FAILURE() << "no treasury account " << id;
        return 0;
    }

    std::string m_day;
    std::int64_t m_cash = 0, m_bank = 0, m_restaurant = 0, m_drinks = 0;
};

// Turns a JSON amount into an integer so that it can be added and subtracted. A null or text
// amount throws, which fails the test instead of passing as zero.
std::int64_t money(const Json& value)
{
    return value.get<std::int64_t>();
}

TEST_F(OneLedger, MoneyOnAccountMovesHomeAsItMovesTheParty)
{
    // Each case points at a member that the setup has filled, and gives the change expected in the
    // home totals for receivables and payables.
    const struct
    {
        const char* name;
        std::int64_t* party;
        const char* type;
        std::int64_t amount, receivables, payables;
    } cases[] = {
        {"a receipt from a customer", &m_restaurant, "receipt", 5'000'000, -5'000'000, 0},
        {"a payment to a supplier", &m_drinks, "payment", 8'000'000, 0, -8'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case runs on the books the first one left, so only differences from this
        // reading are compared.
        const Json before = home();
        const std::int64_t balance = money(party(*c.party)["outstanding_balance"]);
        onAccount(*c.party, c.type, m_cash, c.amount);
        const Json after = home();
        EXPECT_EQ(money(after["receivable_total"]) - money(before["receivable_total"]),
                  c.receivables);
        EXPECT_EQ(money(after["payable_total"]) - money(before["payable_total"]), c.payables);
        // A party's outstanding balance is receivables less payables. The receipt gives -5,000,000
        // - 0, a fall of 5,000,000; the payment gives 0 - (-8,000,000), a rise of 8,000,000.
        EXPECT_EQ(money(party(*c.party)["outstanding_balance"]) - balance,
                  c.receivables - c.payables);
    }
}

TEST_F(OneLedger, HomeThePartiesAndTheTrialBalanceHoldTheSameReceivablesAndPayables)
{
    walkAsANewUser();
    std::int64_t owedByParties = 0, owedToParties = 0;
    // Parties of any active state are asked for, because a balance left on an inactive one still
    // belongs in the totals.
    for (const Json& each : everything("/api/parties?is_active=all")) {
        owedByParties += money(each["balance_breakdown"]["receivable"]);
        owedToParties += money(each["balance_breakdown"]["payable"]);
    }
    const Json figures = home();
    EXPECT_EQ(money(figures["receivable_total"]), owedByParties);
    EXPECT_EQ(money(figures["payable_total"]), owedToParties);
    EXPECT_EQ(trialNet(kReceivables), owedByParties);
    // Payables are a credit balance and trialNet counts debits as positive, so the sign is turned
    // before comparing.
    EXPECT_EQ(-trialNet(kPayables), owedToParties);
}

TEST_F(OneLedger, WhatIsOverdueNeverExceedsWhatIsOwed)
{
    const Json supplier = party(m_drinks);
    const std::int64_t owed = money(supplier["balance_breakdown"]["payable"]);
    // The walk pays this supplier 8,000,000, so more than that must be overdue for a remainder to
    // be left to check.
    ASSERT_GT(money(supplier["overdue_payable_total"]), 8'000'000) << "the demo's overdue purchase";
    // With the whole debt overdue, any payment on account has to reduce the overdue figure by its
    // full amount.
    ASSERT_EQ(money(supplier["overdue_payable_total"]), owed);
    const std::int64_t homeOverdue = money(home()["overdue_payable_total"]);

    walkAsANewUser(); // the supplier is paid 8,000,000 on account
    const Json paid = party(m_drinks);
    // The outstanding balance is negative when the market owes the party, hence the minus sign.
    EXPECT_EQ(money(paid["outstanding_balance"]), -(owed - 8'000'000));
    EXPECT_EQ(money(paid["overdue_payable_total"]), owed - 8'000'000);
    EXPECT_EQ(money(home()["overdue_payable_total"]), homeOverdue - 8'000'000);

    // Paid past everything overdue: nothing is.
    onAccount(m_drinks, "payment", m_bank, owed);
    EXPECT_EQ(money(party(m_drinks)["overdue_payable_total"]), 0);

    for (const Json& each : everything("/api/parties?is_active=all")) {
        SCOPED_TRACE(each["name"].get<std::string>());
        EXPECT_LE(money(each["overdue_total"]), money(each["balance_breakdown"]["receivable"]));
        // For the overpaid supplier the left side is 0, so this also requires that the payable in
        // their breakdown is not negative.
        EXPECT_LE(money(each["overdue_payable_total"]),
                  money(each["balance_breakdown"]["payable"]));
    }
    const Json figures = home();
    // The aging buckets must split the overdue total exactly, with nothing dropped or counted
    // twice.
    std::int64_t aged = 0;
    for (const auto& [bucket, amount] : figures["aging"].items())
        aged += money(amount);
    EXPECT_EQ(aged, money(figures["overdue_total"]));
    EXPECT_LE(money(figures["overdue_total"]), money(figures["receivable_total"]));
}

TEST_F(OneLedger, ACustomersChequeMovesTheirBalanceWhenReceivedAndStandsOnTheirStatement)
{
    const std::int64_t before = money(party(m_restaurant)["outstanding_balance"]);
    const std::int64_t bank = treasuryBalance(m_bank);
    const std::int64_t cheque = receiveCheque(m_restaurant, 3'000'000);
    // The balance falls as soon as the cheque is received, before it is deposited or cleared.
    EXPECT_EQ(money(party(m_restaurant)["outstanding_balance"]), before - 3'000'000);

    chequeAction(cheque, "deposit");
    chequeAction(cheque, "clear", Json{{"treasury_account_id", m_bank}, {"date", m_day}});
    EXPECT_EQ(money(party(m_restaurant)["outstanding_balance"]), before - 3'000'000)
        << "clearing moves the bank, not the customer";
    EXPECT_EQ(treasuryBalance(m_bank), bank + 3'000'000);

    const std::vector<Json> rows =
        everything("/api/parties/" + std::to_string(m_restaurant) + "/statement", "rows");
    // The id is matched together with the source type, because a row from another kind of source
    // could carry the same number as its id.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const Json& r) {
        return r["source_type"] == "App\\Models\\Cheque" && r["source_id"] == cheque;
    });
    // Must be fatal, as the next check dereferences the iterator.
    ASSERT_NE(row, rows.end());
    EXPECT_EQ((*row)["credit"], 3'000'000);
    // The last row of the last page has to end on the party's current balance, so this depends on
    // the pages being gathered in order.
    EXPECT_EQ(rows.back()["running_balance"], before - 3'000'000);
    EXPECT_EQ(trialNet(kReceivables), money(home()["receivable_total"]));
}

TEST_F(OneLedger, EveryChequeAStatementOrAnInvoiceNamesIsInTheChequeList)
{
    walkAsANewUser();
    std::map<std::int64_t, std::string> listed;
    for (const Json& cheque : everything("/api/cheques"))
        listed[cheque["id"]] = cheque["cheque_number"];

    std::map<std::int64_t, std::string> named;
    // Payments that carry no cheque object are passed over; the others give both the id and the
    // number the invoice shows.
    for (const Json& invoice : everything("/api/invoices"))
        for (const Json& payment : invoice["payments"])
            if (payment["cheque"].is_object())
                named[payment["cheque"]["id"]] = payment["cheque"]["cheque_number"];
    for (const Json& each : everything("/api/parties?is_active=all"))
        for (const Json& row : everything(
                 "/api/parties/" + std::to_string(each["id"].get<std::int64_t>()) + "/statement",
                 "rows"))
            if (row["source_type"] == "App\\Models\\Cheque")
                named.try_emplace(row["source_id"], listed[row["source_id"]]);

    std::set<std::string> numbers;
    for (const auto& [id, number] : named) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(listed.contains(id));
        EXPECT_EQ(listed[id], number);
        numbers.insert(number);
    }
    // Without this, the loop above would pass having checked nothing if no invoice or statement
    // named a cheque.
    EXPECT_TRUE(numbers.contains("348921")) << "the demo's cheque in hand";
}

TEST_F(OneLedger, JournalNumbersAreOnePerEntryAndTheStatementsUseThem)
{
    walkAsANewUser();
    std::map<std::string, Json> byNumber;
    for (const Json& entry : everything("/api/journal-entries")) {
        const std::string number = entry["number"];
        // Has to come before the assignment, which would overwrite the earlier entry and hide the
        // duplicate.
        EXPECT_FALSE(byNumber.contains(number)) << "two entries numbered " << number;
        byNumber[number] = entry;
    }
    for (const Json& each : everything("/api/parties?is_active=all")) {
        const std::string name = each["name"];
        for (const Json& row : everything(
                 "/api/parties/" + std::to_string(each["id"].get<std::int64_t>()) + "/statement",
                 "rows")) {
            SCOPED_TRACE(name + ": " + row["description"].get<std::string>());
            const auto entry = byNumber.find(row["entry_number"]);
            ASSERT_NE(entry, byNumber.end());
            EXPECT_EQ(entry->second["date"], row["date"]);
            // One side of a row is normally zero, so the sum is its amount; requiring it to be
            // above zero below keeps an empty row from matching an empty line.
            const std::int64_t amount = money(row["debit"]) + money(row["credit"]);
            // An entry has several lines, and one with the row's exact debit and credit is enough.
            // A row crediting 3,000,000 needs a line with debit 0 and credit 3,000,000; the
            // account is not compared.
            EXPECT_TRUE(std::any_of(
                entry->second["lines"].begin(), entry->second["lines"].end(), [&](const Json& l) {
                    return money(l["debit"]) == money(row["debit"]) &&
                           money(l["credit"]) == money(row["credit"]) && amount > 0;
                }));
        }
    }
}

TEST_F(OneLedger, EveryIssuedInvoicePostsItsTotalAndItsVat)
{
    walkAsANewUser();
    std::map<std::int64_t, Json> entries;
    for (const Json& entry : everything("/api/journal-entries"))
        entries[entry["id"]] = entry;
    std::size_t taxed = 0;
    for (const Json& invoice : everything("/api/invoices")) {
        const std::string status = invoice["status"];
        // Invoices that are not issued are left out, since the checks below require a journal
        // entry.
        if (!isIssuedStatus(status))
            continue;
        SCOPED_TRACE(invoice["type"].get<std::string>() + " " +
                     invoice["number"].get<std::string>());
        ASSERT_TRUE(invoice["journal_entry_id"].is_number_integer());
        const auto entry = entries.find(invoice["journal_entry_id"]);
        ASSERT_NE(entry, entries.end());
        const bool sales = invoice["type"] == "sales" || invoice["type"] == "sales_return";
        // Lines on the same account are netted, and an account without a line reads as 0, so an
        // untaxed invoice passes without a VAT line.
        std::map<std::int64_t, std::int64_t> sides; // account: debit less credit
        for (const Json& l : entry->second["lines"])
            sides[l["account_id"]] += money(l["debit"]) - money(l["credit"]);
        // Returns post the opposite way to the invoices they reverse, so they flip the sign.
        const std::int64_t s = invoice["type"] == "sales" || invoice["type"] == "purchase" ? 1 : -1;
        // For a total of 1,000,000, a sale expects +1,000,000 on receivables and its return
        // -1,000,000; a purchase expects -1,000,000 on payables and its return +1,000,000. The
        // full total is expected even for the sale part-paid at issue, so netting the payment into
        // this entry's receivables would fail here.
        EXPECT_EQ(sides[sales ? kReceivables : kPayables],
                  (sales ? s : -s) * money(invoice["total"]));
        // VAT sits on the opposite side from the total: a credit on 2301 for a sale, a debit on
        // 1401 for a purchase, and the reverse for returns.
        EXPECT_EQ(sides[sales ? 2301 : 1401], (sales ? -s : s) * money(invoice["tax_total"]));
        taxed += money(invoice["tax_total"]) != 0 ? 1 : 0;
    }
    // If every invoice had zero tax, the VAT check would hold trivially, so at least one must be
    // taxed.
    EXPECT_GT(taxed, 0u);
}

} // namespace
} // namespace orvane::standin::testing
