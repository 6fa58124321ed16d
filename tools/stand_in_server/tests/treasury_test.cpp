// Treasury, cheques and card terminals over HTTP: what each write refuses, and that a refused
// write changes nothing.
#include "tools/stand_in_server/tests/invoicing_fixture.h"

namespace orvane::standin::testing {
namespace {

// Exercises the money side of one issued sale: a cheque held against it, a bank account and a cash
// account. Setup leaves 700 owed on the sale and 5,000 in the bank, and the expected figures in
// the tests follow from those two. The tests send writes through the API and read the invoice,
// cheque and account back, so a write is judged by its effect as well as its status. Writes that
// carry a key are also repeated to show that they count once.
class Treasury : public InvoicingFixture
{
protected:
    void SetUp() override
    {
        // The base setup provides the server and m_shop, so it has to run before any call.
        InvoicingFixture::SetUp();
        party = call(m_shop, "POST", "/api/parties", Json{{"type", "customer"}, {"name", "خریدار"}})
                    .body["data"]["id"];
        const std::int64_t stick = productId(m_shop, "D-2103");
        // The line is one unit at 1,000, and the total comes to 1,100, so 100 is added on top of
        // the price.
        sale = createDraft(m_shop, draftBody(party, {line(stick, 1, 1'000)}));
        ASSERT_EQ(issue(m_shop, sale).status, 200); // 1,100 owed
        for (const Json& account : data(m_shop, "/api/treasury-accounts"))
            if (account["type"] == "cash")
                cash = account["id"];
        // The opening balance is the starting point for the later balance check: 5,000 plus a
        // cleared 400.
        bank = call(m_shop, "POST", "/api/treasury-accounts",
                    Json{{"type", "bank"}, {"name", "ملت"}, {"opening_balance", 5000}})
                   .body["data"]["id"];
        // The whole 400 is allocated to the sale at once, which takes what is owed from 1,100 to
        // 700 while the cheque is still in hand.
        cheque = call(m_shop, "POST", "/api/cheques",
                      Json{{"direction", "receivable"},
                           {"party_id", party},
                           {"cheque_number", "11"},
                           {"bank_name", "ملت"},
                           {"due_date", "2030-01-01"},
                           {"amount", 400},
                           {"account_id", 1103},
                           {"invoice_allocations",
                            Json::array({Json{{"invoice_id", sale}, {"amount", 400}}})}})
                     .body["data"]["id"];
    }

    // Filled by SetUp for each test anew, so the changes one test makes to the sale or the cheque
    // do not reach another.
    std::int64_t party = 0, sale = 0, cash = 0, bank = 0, cheque = 0;
};

TEST_F(Treasury, RefusedWritesChangeNothing)
{
    const std::string chequePath = "/api/cheques/" + std::to_string(cheque);
    const std::string bankPath = "/api/treasury-accounts/" + std::to_string(bank);
    // A receipt of 100 against the 700 owed, used as a template. Each transaction case below
    // changes one field of it, so the refusal points to that field.
    const Json transaction = Json{{"type", "receipt"}, {"reason", "party_settlement"},
                                  {"party_id", party}, {"invoice_id", sale},
                                  {"amount", 100},     {"date", "2030-01-01T10:00:00.000"}};
    // Takes the template by value, so a change made for one case does not leak into the next.
    const auto with = [](Json json, const char* key, Json value) {
        json[key] = std::move(value);
        return json;
    };
    // The amounts are chosen against the 700 still owed: a settlement of 5,000 is too much, and so
    // is a second cheque allocating 800 of its 900. The bounce is refused because the fixture's
    // cheque has not been deposited. The name is what a failed check prints.
    const struct
    {
        const char* name;
        const char* method;
        std::string path;
        Json body;
        int status;
    } cases[] = {
        {"a settlement above what is owed", "POST", bankPath + "/transactions",
         with(transaction, "amount", 5000), 422},
        {"a payment against a sale", "POST", bankPath + "/transactions",
         with(transaction, "type", "payment"), 422},
        {"an amount as text", "POST", bankPath + "/transactions",
         with(transaction, "amount", "100"), 422},
        {"an unknown reason", "POST", bankPath + "/transactions",
         with(transaction, "reason", "gift"), 422},
        {"another party's invoice", "POST", bankPath + "/transactions",
         with(transaction, "party_id", 999999), 422},
        {"a transfer to itself", "POST", bankPath + "/transfers",
         Json{{"target_treasury_account_id", bank}, {"amount", 10}, {"date", "2030-01-01"}}, 422},
        {"a transfer of nothing", "POST", bankPath + "/transfers",
         Json{{"target_treasury_account_id", cash}, {"amount", 0}, {"date", "2030-01-01"}}, 422},
        {"a bounce of a cheque in hand", "POST", chequePath + "/bounce",
         Json{{"date", "2030-01-02"}}, 422},
        {"a clear into no account", "POST", chequePath + "/clear",
         Json{{"treasury_account_id", 999999}, {"date", "2030-01-02"}}, 422},
        {"a second cheque above the invoice", "POST", "/api/cheques",
         Json{{"direction", "receivable"},
              {"party_id", party},
              {"cheque_number", "12"},
              {"bank_name", "ملی"},
              {"due_date", "2030-01-01"},
              {"amount", 900},
              {"account_id", 1103},
              {"invoice_allocations", Json::array({Json{{"invoice_id", sale}, {"amount", 800}}})}},
         422},
        {"an erase of no transaction", "POST", "/api/treasury-transactions/999999/erase",
         Json::object(), 404},
    };
    // Reads everything from the server again at each call: the debt, the balances, the number of
    // cheques and the cheque's status. A partly applied write would show up in one of them.
    const auto snapshot = [&] {
        return Json{{"invoice", invoice(m_shop, sale)["outstanding_total"]},
                    {"summary", data(m_shop, "/api/treasury-accounts/balance-summary")},
                    {"cheques", call(m_shop, "GET", "/api/cheques").body["data"].size()},
                    {"cheque", data(m_shop, chequePath)["status"]}};
    };
    const Json before = snapshot();
    // 1,100 less the cheque's 400. It also shows that the snapshot holds real figures before it is
    // used for comparison.
    EXPECT_EQ(before["invoice"], 700);
    for (const auto& c : cases) {
        EXPECT_EQ(call(m_shop, c.method, c.path, c.body).status, c.status) << c.name;
        // Compared after each case, not once at the end, so the failure names the write that
        // changed something.
        EXPECT_EQ(snapshot(), before) << c.name;
    }
}

TEST_F(Treasury, ChequeActionsFollowTheStatusAndMoveTheMoney)
{
    const std::string path = "/api/cheques/" + std::to_string(cheque);
    const auto bankBalance = [&] {
        for (const Json& account : data(m_shop, "/api/treasury-accounts"))
            if (account["id"] == bank)
                return account["balance"].get<std::int64_t>();
        // Typed as int64_t because both returns of the lambda must have the same type. The value
        // matches no balance expected here, so a missing account fails the check.
        return std::int64_t{-1};
    };
    EXPECT_EQ(bankBalance(), 5000);
    EXPECT_EQ(call(m_shop, "POST", path + "/deposit").body["data"]["status"], "deposited");
    // The first deposit has moved the status on, so the same action is no longer allowed.
    EXPECT_EQ(call(m_shop, "POST", path + "/deposit").status, 422);
    EXPECT_EQ(call(m_shop, "POST", path + "/clear",
                   Json{{"treasury_account_id", bank}, {"date", "2030-01-02"}})
                  .body["data"]["status"],
              "cleared");
    // Clearing brings the cheque's 400 into the chosen account: 5,000 + 400. The invoice below
    // stays at 700, because the cheque was already counted when it was allocated.
    EXPECT_EQ(bankBalance(), 5400);
    EXPECT_EQ(invoice(m_shop, sale)["outstanding_total"], 700);

    // A bounced cheque pays nothing: its invoice owes the whole amount again.
    const std::int64_t second =
        call(m_shop, "POST", "/api/cheques",
             Json{{"direction", "receivable"},
                  {"party_id", party},
                  {"cheque_number", "13"},
                  {"bank_name", "ملی"},
                  {"due_date", "2030-02-01"},
                  {"amount", 700},
                  {"account_id", 1103},
                  {"invoice_allocations",
                   Json::array({Json{{"invoice_id", sale}, {"amount", 700}}})}})
            .body["data"]["id"];
    // The second cheque covers the remaining 700 as soon as it is recorded, before any deposit.
    EXPECT_EQ(invoice(m_shop, sale)["outstanding_total"], 0);
    const std::string secondPath = "/api/cheques/" + std::to_string(second);
    // A cheque has to be deposited before it can bounce.
    call(m_shop, "POST", secondPath + "/deposit");
    EXPECT_EQ(call(m_shop, "POST", secondPath + "/bounce", Json{{"date", "2030-02-02"}})
                  .body["data"]["status"],
              "bounced");
    // Only the second cheque's 700 comes back; the 400 of the cleared one stays paid.
    EXPECT_EQ(invoice(m_shop, sale)["outstanding_total"], 700);

    // The list's filters.
    const auto ids = [&](const std::string& query) {
        std::vector<std::int64_t> found;
        // The answer is kept in a variable because looping straight over a member of the temporary
        // could leave the loop with a dangling reference.
        const Answer page = call(m_shop, "GET", "/api/cheques?" + query);
        for (const Json& item : page.body["data"])
            found.push_back(item["id"]);
        return found;
    };
    // This query does not name a party, so it also relies on the shop having no other cleared
    // cheque.
    EXPECT_EQ(ids("status=cleared"), std::vector<std::int64_t>{cheque});
    // Vectors compare in order, so the earlier cheque has to come first.
    EXPECT_EQ(ids("party_id=" + std::to_string(party)),
              (std::vector<std::int64_t>{cheque, second}));
    // The bound is exclusive: the first cheque is due on exactly 2030-01-01 and is left out.
    EXPECT_EQ(ids("due_before=2030-01-01&party_id=" + std::to_string(party)),
              std::vector<std::int64_t>{});
    EXPECT_EQ(ids("due_after=2030-01-02&party_id=" + std::to_string(party)),
              std::vector<std::int64_t>{second});
    // The text search finds the cheque numbered "13" and not the one numbered "11".
    EXPECT_EQ(ids("q=13&party_id=" + std::to_string(party)), std::vector<std::int64_t>{second});
}

// A cheque attached and the payment it made removed, each sent twice with one key as a client
// does after a lost answer: the second gets the first answer and changes nothing.
TEST_F(Treasury, AnAttachOrARemovalRepeatedWithItsKeyActsOnce)
{
    // Recorded without allocations, so its whole 500 is unapplied and the invoice still owes 700.
    const std::int64_t second = call(m_shop, "POST", "/api/cheques",
                                     Json{{"direction", "receivable"},
                                          {"party_id", party},
                                          {"cheque_number", "12"},
                                          {"bank_name", "ملت"},
                                          {"due_date", "2030-01-05"},
                                          {"amount", 500},
                                          {"account_id", 1103}})
                                    .body["data"]["id"];
    const std::string attachPath = "/api/cheques/" + std::to_string(second) + "/invoices";
    const Json attach{{"invoice_id", sale}, {"amount", 300}};
    std::int64_t paymentId = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Preset to the opposite of what is expected, so the check passes only if the call writes
        // the flag on both attempts.
        bool replayed = attempt == 0;
        const Answer answer =
            call(m_shop, "POST", attachPath, attach, "a77ac4ed00000001", &replayed);
        EXPECT_EQ(answer.status, 200) << attempt << answer.body.dump();
        EXPECT_EQ(replayed, attempt == 1);
        // 700 - 300 = 400. Had the repeat attached again, it would be 100 here, and the cheque's
        // unapplied part would no longer be 500 - 300 = 200.
        EXPECT_EQ(invoice(m_shop, sale)["outstanding_total"], 400) << attempt;
        EXPECT_EQ(answer.body["data"]["unapplied_amount"], 200) << attempt;
        EXPECT_EQ(answer.body["data"]["invoice_applications"].size(), 1u) << attempt;
        // The payment made by the attachment is what the removal below addresses.
        paymentId = answer.body["data"]["invoice_applications"][0]["payment_id"];
    }

    const std::string removePath =
        "/api/invoices/" + std::to_string(sale) + "/payments/" + std::to_string(paymentId);
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool replayed = attempt == 0;
        const Answer answer =
            call(m_shop, "DELETE", removePath, std::nullopt, "4e30fe0000000001", &replayed);
        // The payment is already gone at the second attempt, yet the key brings back the first
        // answer with its 200.
        EXPECT_EQ(answer.status, 200) << attempt << answer.body.dump();
        EXPECT_EQ(replayed, attempt == 1);
        EXPECT_EQ(answer.body["data"]["outstanding_total"], 700) << attempt;
        EXPECT_EQ(invoice(m_shop, sale)["outstanding_total"], 700) << attempt;
    }
    // The removal also gives the 300 back to the cheque: 200 + 300 = 500.
    EXPECT_EQ(data(m_shop, "/api/cheques/" + std::to_string(second))["unapplied_amount"], 500);
}

TEST_F(Treasury, ASettlementRepeatedWithItsKeyLowersTheInvoiceOnce)
{
    const std::string path = "/api/treasury-accounts/" + std::to_string(bank) + "/transactions";
    const Json receipt = Json{{"type", "receipt"}, {"reason", "party_settlement"},
                              {"party_id", party}, {"invoice_id", sale},
                              {"amount", 250},     {"date", "2030-01-01T10:00:00.000"}};
    ASSERT_EQ(invoice(m_shop, sale)["outstanding_total"], 700);
    // The key is what ties the two sends together; the body is the same in both.
    const Answer first = call(m_shop, "POST", path, receipt, "settle-1");
    EXPECT_EQ(first.status, 201);
    bool replayed = false;
    const Answer again = call(m_shop, "POST", path, receipt, "settle-1", &replayed);
    EXPECT_TRUE(replayed);
    EXPECT_EQ(again.body, first.body);
    // 700 - 250 = 450; a repeat that counted would leave 200.
    EXPECT_EQ(invoice(m_shop, sale)["outstanding_total"], 450);
    EXPECT_EQ(invoice(m_shop, sale)["status"], "partially_paid");
}

TEST_F(Treasury, PaymentRequestsNeedATerminalAndAKey)
{
    const std::string requests = "/api/pos-payment-requests";
    // A key is given here, so the missing terminal is the reason for the refusal.
    EXPECT_EQ(call(m_shop, "POST", requests, Json{{"invoice_id", sale}}, "k1").status, 422);
    const Json terminal = call(m_shop, "POST", "/api/pos-terminals",
                               Json{{"name", "پیشخوان"}, {"treasury_account_id", cash}})
                              .body["data"];
    // Now the terminal exists and only the key is missing, which separates the two conditions.
    EXPECT_EQ(call(m_shop, "POST", requests, Json{{"invoice_id", sale}}).status, 422);
    bool replayed = false;
    const Json created =
        call(m_shop, "POST", requests, Json{{"invoice_id", sale}}, "k2").body["data"];
    // The request names no amount; it takes the 700 still owed on the invoice.
    EXPECT_EQ(created["amount"], 700);
    EXPECT_EQ(
        call(m_shop, "POST", requests, Json{{"invoice_id", sale}}, "k2", &replayed).body["data"],
        created);
    EXPECT_TRUE(replayed);
    const std::string one = requests + "/" + created["id"].get<std::string>();
    // An open request cannot be dismissed, and the refusal leaves it open for the cancel that
    // follows.
    EXPECT_EQ(call(m_shop, "POST", one + "/dismiss", Json{{"resolution", "not_charged"}}).status,
              422);
    EXPECT_EQ(call(m_shop, "POST", one + "/cancel").body["data"]["status"], "cancelled");
    EXPECT_EQ(call(m_shop, "GET", requests + "/nope").status, 404);
    // The terminal is removed after its request was cancelled. It was the shop's only one, so the
    // list below ends up empty.
    EXPECT_EQ(
        call(m_shop, "DELETE", "/api/pos-terminals/" + terminal["id"].get<std::string>()).status,
        200);
    EXPECT_TRUE(data(m_shop, "/api/pos-terminals").empty());
}

} // namespace
} // namespace orvane::standin::testing
