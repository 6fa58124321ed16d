// Invoices over HTTP: totals the server stores, drafts, payment terms at issue, numbering,
// idempotent writes, revisions, cancel, erase, returns, payments, permissions, files.
#include "tools/stand_in_server/tests/invoicing_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <tuple>

namespace orvane::standin::testing {
namespace {

using Invoicing = InvoicingFixture;

// Appends rest exactly as given, so a sub-path must bring its own leading slash: invoicePath(7,
// "/issue") gives /api/invoices/7/issue, and without rest the path is the invoice itself.
std::string invoicePath(std::int64_t id, const std::string& rest = {})
{
    return "/api/invoices/" + std::to_string(id) + rest;
}

// One row of the totals table: a request body and the four sums the server must store for it. All
// sums are whole currency units, so each expected figure already has its rounding done.
struct StoredTotalsCase
{
    std::string name;
    bool market; // else the shop (VAT 10 percent); the market charges 9 percent
    // Takes the fixture as an argument and builds the body when the row runs, because the party
    // and product ids are looked up by name and code in the business under test.
    std::function<Json(Invoicing&)> body;
    std::int64_t subtotal, discountTotal, taxTotal, total;
};

// In the first case the nets are 2'000'000 - 100'000 = 1'900'000 and 500'000. The invoice discount
// of 140'000 leaves 2'260'000 to tax, VAT is 226'000 and the total 2'486'000. The subtotal stays
// the sum before any discount, and discount_total joins both kinds, 100'000 + 140'000.
TEST_F(Invoicing, StoredTotalsFollowTheLinesAndDiscounts)
{
    const std::vector<StoredTotalsCase> cases{
        {"line and invoice discounts, VAT 10", false,
         [](Invoicing& t) {
             Json body = draftBody(t.partyId(t.m_shop, "علی رضایی"),
                                   {line(t.productId(t.m_shop, "D-1302"), 2, 1'000'000, 100'000),
                                    line(t.productId(t.m_shop, "D-2103"), 1, 500'000)});
             body["invoice_discount_type"] = "amount";
             body["invoice_discount_amount"] = 140'000;
             return body;
         },
         2'500'000, 240'000, 226'000, 2'486'000},
        {"percent line discount rounds half up", false,
         [](Invoicing& t) {
             // 12.5 percent of 999 is 124.875, which is stored as 125. The net is then 874, and
             // its 10 percent tax of 87.4 becomes 87, so the total is 874 + 87 = 961.
             Json item = line(t.productId(t.m_shop, "D-2103"), 1, 999);
             // The amount that line() wrote goes out, so that the percent pair below is the only
             // discount on the line.
             item.erase("discount");
             item["discount_type"] = "percent";
             item["discount_percent"] = 12.5;
             return draftBody(t.partyId(t.m_shop, "علی رضایی"), {item});
         },
         999, 125, 87, 961},
        {"an exempt line still carries its share", true,
         [](Invoicing& t) {
             // The 200'000 falls on both lines, 100'000 each, although one of them is exempt. Only
             // the other is taxed: 9 percent of 900'000 is 81'000. Were the whole discount put on
             // the taxed line, the tax would be 72'000.
             Json body = draftBody(t.partyId(t.m_market, "حمید کریمی"),
                                   {line(t.productId(t.m_market, "M-3001"), 1, 1'000'000),
                                    line(t.productId(t.m_market, "M-3201"), 1, 1'000'000)});
             body["invoice_discount_type"] = "amount";
             body["invoice_discount_amount"] = 200'000;
             return body;
         },
         2'000'000, 200'000, 81'000, 1'881'000},
        {"discounts larger than the line and the nets apply as those", false,
         [](Invoicing& t) {
             // The line discount of 800 counts as 500, the value of its line, and the invoice
             // discount of 5'000 as the 1'000 that is left. Hence discount_total is 1'500, and tax
             // and total stop at zero instead of turning negative.
             Json body = draftBody(t.partyId(t.m_shop, "علی رضایی"),
                                   {line(t.productId(t.m_shop, "D-1302"), 1, 500, 800),
                                    line(t.productId(t.m_shop, "D-2103"), 1, 1'000)});
             body["invoice_discount_type"] = "amount";
             body["invoice_discount_amount"] = 5'000;
             return body;
         },
         1'500, 1'500, 0, 0},
    };
    for (const StoredTotalsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& business = c.market ? m_market : m_shop;
        // The body is built inside the loop with this test's own fixture, and the business decides
        // which VAT rate the server applies.
        Answer created = call(business, "POST", "/api/invoices", c.body(*this));
        ASSERT_EQ(created.status, 201) << created.body.dump();
        // A reference into created, which lives until the end of the loop pass.
        const Json& stored = created.body["data"];
        EXPECT_EQ(stored["subtotal"], c.subtotal);
        EXPECT_EQ(stored["discount_total"], c.discountTotal);
        EXPECT_EQ(stored["tax_total"], c.taxTotal);
        EXPECT_EQ(stored["total"], c.total);
        // Line totals include tax and the line's part of the invoice discount. However those were
        // divided and rounded, they must add up to the invoice total with no unit lost or gained.
        std::int64_t lineSum = 0;
        for (const Json& item : stored["lines"])
            lineSum += item["line_total"].get<std::int64_t>();
        EXPECT_EQ(lineSum, c.total);
    }
}

// The freight of 1'000 is spread over the goods by value, not by quantity. The goods are worth
// 3'000 and 1'000, so they take 750 and 250, which gives (3'000 + 750) / 3 = 1'250 and (1'000 +
// 250) / 2 = 625 a unit. By quantity the result would be 1'200 and 700.
TEST_F(Invoicing, PurchaseSideCostsGiveLandedUnitCosts)
{
    Json body = draftBody(partyId(m_market, "شرکت پخش لبنیات پگاه"),
                          {line(productId(m_market, "M-1001"), 3, 1'000),
                           line(productId(m_market, "M-1101"), 2, 500)},
                          "purchase");
    Json freight = line(productId(m_market, "S-0001"), 1, 1'000);
    // This flag turns the service line into a cost to be shared. The line itself then has no
    // landed cost, which is why its field is null below.
    freight["is_side_cost"] = true;
    body["lines"].push_back(freight);
    // Switches tax off for this one invoice although the market has a VAT rate, so the landed
    // costs stay free of tax and tax_total is zero.
    body["apply_vat"] = false;
    Answer created = call(m_market, "POST", "/api/invoices", body);
    ASSERT_EQ(created.status, 201) << created.body.dump();
    const Json& lines = created.body["data"]["lines"];
    EXPECT_EQ(lines[0]["landed_unit_cost"], 1'250);
    EXPECT_EQ(lines[1]["landed_unit_cost"], 625);
    EXPECT_TRUE(lines[2]["landed_unit_cost"].is_null());
    EXPECT_EQ(created.body["data"]["tax_total"], 0);

    // A side cost must be a service of a purchase.
    Json sales = draftBody(partyId(m_market, "حمید کریمی"), {freight});
    // The same freight line is valid in the purchase above, so the refusal comes from the kind of
    // invoice. Its error key counts lines from zero.
    Answer refused = call(m_market, "POST", "/api/invoices", sales);
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body["errors"]["lines.0.is_side_cost"][0].is_string());
}

// Every case starts from one body that would be accepted and spoils a single thing, so the error
// must belong to that field. The total of the list is read before and after to show that no
// refused body left a draft behind.
TEST_F(Invoicing, CreateRefusesBadBodiesFieldByField)
{
    const std::int64_t party = partyId(m_shop, "علی رضایی");
    const std::int64_t cable = productId(m_shop, "D-1302");
    const Json good = draftBody(party, {line(cable, 1, 1'000)});
    struct BadBody
    {
        // The key expected under "errors". Nested fields are written as dotted paths with a
        // zero-based line index.
        std::string field;
        // Changes its own copy of the good body; the cases do not affect one another.
        std::function<void(Json&)> spoil;
    };
    const std::vector<BadBody> cases{
        {"type", [](Json& b) { b["type"] = "gift"; }},
        {"party_id", [](Json& b) { b.erase("party_id"); }},
        {"party_id", [](Json& b) { b["party_id"] = 987654; }},
        {"date", [](Json& b) { b["date"] = "1404-02-30"; }},
        {"due_date", [](Json& b) { b["due_date"] = "2025-05-01"; }},
        {"lines", [](Json& b) { b["lines"] = Json::array(); }},
        {"lines.0.product_id", [](Json& b) { b["lines"][0]["product_id"] = 987654; }},
        {"lines.0.quantity", [](Json& b) { b["lines"][0]["quantity"] = 0; }},
        {"lines.0.quantity", [](Json& b) { b["lines"][0]["quantity"] = "2"; }},
        {"lines.0.unit_price", [](Json& b) { b["lines"][0]["unit_price"] = -5; }},
        {"lines.0.unit_price", [](Json& b) { b["lines"][0]["unit_price"] = 10.5; }},
        {"lines.0.discount_percent",
         [](Json& b) {
             // The percentage is read together with its discount type, so both are set. 150 is
             // refused rather than cut down to the line, unlike an amount that is too large.
             b["lines"][0]["discount_type"] = "percent";
             b["lines"][0]["discount_percent"] = 150;
         }},
        {"lines.0.new_sale_price", [](Json& b) { b["lines"][0]["new_sale_price"] = 5'000; }},
        {"invoice_discount_type", [](Json& b) { b["invoice_discount_type"] = "gift"; }},
        {"original_invoice_id", [](Json& b) { b["original_invoice_id"] = 1; }},
    };
    // auto copies the number out of the temporary answer. A reference here would point into an
    // answer already destroyed by the time it is compared.
    const auto before = call(m_shop, "GET", "/api/invoices").body["meta"]["total"];
    for (const BadBody& c : cases) {
        SCOPED_TRACE(c.field);
        // A fresh copy for each case; spoiling good itself would pile up the faults of earlier
        // cases.
        Json body = good;
        c.spoil(body);
        Answer refused = call(m_shop, "POST", "/api/invoices", body);
        EXPECT_EQ(refused.status, 422);
        EXPECT_TRUE(refused.body["errors"][c.field][0].is_string()) << refused.body.dump();
        EXPECT_FALSE(refused.body["message"].get<std::string>().empty());
    }
    EXPECT_EQ(call(m_shop, "GET", "/api/invoices").body["meta"]["total"], before);
}

// A draft can be changed and deleted outright. It has no number yet, its edits leave no revisions,
// and it cannot be cancelled, since cancelling is for issued invoices.
TEST_F(Invoicing, DraftIsReadUpdatedAndDeletedWithoutRevisions)
{
    const std::int64_t party = partyId(m_shop, "نگار حسینی");
    const std::int64_t cable = productId(m_shop, "D-1302");
    Json body = draftBody(party, {line(cable, 2, 1'000)});
    // The blanks at both ends are trimmed before storing, while the one between the two words
    // stays.
    body["note"] = "  تحویل فردا  ";
    const std::int64_t id = createDraft(m_shop, body);
    Json draft = invoice(m_shop, id);
    EXPECT_EQ(draft["status"], "draft");
    EXPECT_TRUE(draft["number"].is_null());
    EXPECT_EQ(draft["note"], "تحویل فردا");
    EXPECT_EQ(draft["can_edit"], true);
    EXPECT_EQ(draft["can_cancel"], false);
    EXPECT_EQ(draft["party"]["name"], "نگار حسینی");

    Json update = draftBody(party, {line(cable, 3, 1'000)});
    // An explicit null clears the stored note.
    update["note"] = nullptr;
    update["due_date"] = "2025-07-01";
    Answer updated = call(m_shop, "PATCH", invoicePath(id), update);
    ASSERT_EQ(updated.status, 200) << updated.body.dump();
    // The update replaces the lines rather than adding to them: 3 x 1'000 is 3'000, where 2 + 3
    // units would give 5'000.
    EXPECT_EQ(updated.body["data"]["subtotal"], 3'000);
    EXPECT_TRUE(updated.body["data"]["note"].is_null());
    EXPECT_EQ(updated.body["data"]["due_date"], "2025-07-01");
    EXPECT_TRUE(data(m_shop, invoicePath(id, "/revisions")).empty());

    EXPECT_EQ(call(m_shop, "DELETE", invoicePath(id)).status, 200);
    EXPECT_EQ(call(m_shop, "GET", invoicePath(id)).status, 404);
}

// One way of settling an invoice at issue, and the state it must leave. The terms and the expected
// debt are functions of the total because the server works that total out, tax included.
struct IssueTermsCase
{
    std::string name;
    // Without a value the invoice is issued with no terms, that is, wholly on account.
    std::function<std::optional<Json>(std::int64_t total)> terms;
    std::string status;
    // What is still owed after issue. The expected paid_total follows from it as total minus this.
    std::function<std::int64_t(std::int64_t total)> outstanding;
    std::int64_t chequePending; // of the case's fixed cheque, or 0
};

// Each case issues a draft of its own with the same lines, since an invoice can be issued once.
// The resulting status follows the debt: all of it open is issued, some of it partially_paid, none
// of it paid.
TEST_F(Invoicing, IssueSettlesAsTheTermsSay)
{
    const std::int64_t party = partyId(m_shop, "علی رضایی");
    const Json body = draftBody(party, {line(productId(m_shop, "D-2103"), 2, 3'000'000)});
    const std::vector<IssueTermsCase> cases{
        {"on account", [](std::int64_t) { return std::nullopt; }, "issued",
         [](std::int64_t total) { return total; }, 0},
        {"cash in full",
         [](std::int64_t) {
             return Json{{"paid_in_cash", true}};
         },
         "paid", [](std::int64_t) { return 0; }, 0},
        {"part payment",
         [](std::int64_t) {
             // 1'000'000 of 6'600'000 is paid now, so 5'600'000 stays open and the status is
             // partially_paid.
             return Json{{"paid_amount", 1'000'000}, {"treasury_account_id", 1}};
         },
         "partially_paid", [](std::int64_t total) { return total - 1'000'000; }, 0},
        {"mixed rows with a cheque",
         [](std::int64_t total) {
             // The cheque covers what the cash row leaves, 6'600'000 - 2'000'000 = 4'600'000. It
             // counts as settlement at once, so nothing is outstanding and the status is paid,
             // while cheque_pending_total still shows the 4'600'000 as not yet collected.
             return Json{{"payments",
                          {{{"type", "treasury"}, {"amount", 2'000'000}},
                           {{"type", "cheque"},
                            {"amount", total - 2'000'000},
                            {"cheque_number", "112233"},
                            {"bank_name", "بانک ملی"},
                            {"due_date", "2025-08-01"},
                            {"sayad_id", "1234567890123456"}}}}};
         },
         "paid", [](std::int64_t) { return 0; }, 4'600'000},
        {"rows win over a paid amount",
         [](std::int64_t) {
             // All three forms are sent together. Only the rows count: 500'000 is paid, not the
             // 3'000'000 and not the full amount. The extra pair of braces keeps payments an array
             // of one row; without it the Json initializer would read the pairs as a single
             // object.
             return Json{{"payments", {{{"type", "treasury"}, {"amount", 500'000}}}},
                         {"paid_amount", 3'000'000},
                         {"paid_in_cash", true}};
         },
         "partially_paid", [](std::int64_t total) { return total - 500'000; }, 0},
    };
    for (const IssueTermsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t id = createDraft(m_shop, body);
        const std::int64_t total = invoice(m_shop, id)["total"].get<std::int64_t>();
        // 2 x 3'000'000 plus 10 percent. The fixed cheque amount in the table depends on this sum,
        // so the test stops here if the price or rate gives another.
        ASSERT_EQ(total, 6'600'000); // VAT 10 percent
        Answer issued = issue(m_shop, id, c.terms(total));
        ASSERT_EQ(issued.status, 200) << issued.body.dump();
        const Json& result = issued.body["data"];
        EXPECT_EQ(result["status"], c.status);
        EXPECT_EQ(result["outstanding_total"], c.outstanding(total));
        EXPECT_EQ(result["paid_total"], total - c.outstanding(total));
        EXPECT_EQ(result["cheque_pending_total"], c.chequePending);
        // Cash rows have the kind "payment" and cheques another one, so cheques are passed over.
        // Rows sent without a treasury account must end up in this same cash box.
        for (const Json& payment : result["payments"])
            if (payment["kind"] == "payment") {
                EXPECT_EQ(payment["treasury_account"], "صندوق فروشگاه");
            }
        EXPECT_FALSE(result["number"].is_null());
    }
}

// All cases run against one draft, so a refusal that changed something would show up in a later
// case or in the status check at the end. The draft must then still issue normally, and a second
// issue is refused.
TEST_F(Invoicing, IssueRefusesTermsThatDoNotFitAndKeepsTheDraft)
{
    const std::int64_t party = partyId(m_shop, "علی رضایی");
    const Json body = draftBody(party, {line(productId(m_shop, "D-2103"), 1, 1'000'000)});
    // The invoice comes to 1'100'000 with tax, so 5'000'000 and the 2'000'000 row are both more
    // than is owed; zero is no payment either. The sayad_id may be left out of a cheque, but one
    // that is sent must be complete, which "12" is not.
    const std::vector<std::pair<std::string, Json>> cases{
        {"paid_amount", Json{{"paid_amount", 5'000'000}}},
        {"paid_amount", Json{{"paid_amount", 0}}},
        {"treasury_account_id", Json{{"paid_in_cash", true}, {"treasury_account_id", 999}}},
        {"payments", Json{{"payments", {{{"type", "treasury"}, {"amount", 2'000'000}}}}}},
        {"payments.0.cheque_number", Json{{"payments",
                                           {{{"type", "cheque"},
                                             {"amount", 1'000},
                                             {"bank_name", "ملت"},
                                             {"due_date", "2025-08-01"}}}}}},
        {"payments.0.sayad_id", Json{{"payments",
                                      {{{"type", "cheque"},
                                        {"amount", 1'000},
                                        {"cheque_number", "1"},
                                        {"bank_name", "ملت"},
                                        {"due_date", "2025-08-01"},
                                        {"sayad_id", "12"}}}}}},
        {"payments.0.type", Json{{"payments", {{{"type", "card"}, {"amount", 1'000}}}}}},
    };
    const std::int64_t id = createDraft(m_shop, body);
    for (const auto& [field, terms] : cases) {
        // Several cases share a field name, so the trace shows the terms themselves.
        SCOPED_TRACE(terms.dump());
        Answer refused = issue(m_shop, id, terms);
        EXPECT_EQ(refused.status, 422);
        EXPECT_TRUE(refused.body["errors"][field][0].is_string()) << refused.body.dump();
    }
    EXPECT_EQ(invoice(m_shop, id)["status"], "draft");
    EXPECT_EQ(issue(m_shop, id).status, 200);
    // The same call that has just succeeded is now refused, because the invoice is no longer a
    // draft.
    Answer again = issue(m_shop, id);
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.body["message"], "این فاکتور قبلاً صادر شده است.");
}

// Sales and purchases count separately, each going on from its highest number. Erasing the highest
// frees it for the next invoice, while erasing a lower one does not. The order of the steps
// matters, because each expected number depends on what was issued and erased before it.
TEST_F(Invoicing, NumbersRunPerTypeAndEraseGivesTheLastOneBack)
{
    const std::int64_t customer = partyId(m_shop, "علی رضایی");
    const std::int64_t supplier = partyId(m_shop, "پخش موبایل آوا");
    const std::int64_t stick = productId(m_shop, "D-2103");
    // Issues a new one-line invoice and returns its id and number. It uses EXPECT because the
    // ASSERT macros return without a value and would not compile in a lambda that returns a pair.
    const auto issueNew = [&](const std::string& type, std::int64_t party) {
        const std::int64_t id =
            createDraft(m_shop, draftBody(party, {line(stick, 1, 1'000)}, type));
        Answer issued = issue(m_shop, id);
        EXPECT_EQ(issued.status, 200) << issued.body.dump();
        return std::pair{id, issued.body["data"]["number"].get<std::string>()};
    };
    // The demo data issued sales 1001 to 1003 and purchase 1.
    const auto [first, firstNumber] = issueNew("sales", customer);
    const auto [second, secondNumber] = issueNew("sales", customer);
    EXPECT_EQ(firstNumber, "1004");
    EXPECT_EQ(secondNumber, "1005");
    EXPECT_EQ(issueNew("purchase", supplier).second, "2");

    // The number typed must be that of the invoice in the path. 1004 exists, but it belongs to the
    // other invoice.
    Answer wrong =
        call(m_shop, "POST", invoicePath(second, "/erase"), Json{{"confirm_number", "1004"}});
    EXPECT_EQ(wrong.status, 422);
    EXPECT_TRUE(wrong.body["errors"]["confirm_number"][0].is_string());
    // Typed with Persian digits and a blank, as the dialog allows.
    EXPECT_EQ(call(m_shop, "POST", invoicePath(second, "/erase"), Json{{"confirm_number", "۱۰۰۵ "}})
                  .status,
              200);
    EXPECT_EQ(call(m_shop, "GET", invoicePath(second)).status, 404);
    // 1005 was the highest number and has been erased, so 1004 is the highest again and the next
    // sale gets 1005 a second time.
    const auto [third, thirdNumber] = issueNew("sales", customer);
    EXPECT_EQ(thirdNumber, "1005");

    // Erasing an earlier number leaves a gap.
    EXPECT_EQ(
        call(m_shop, "POST", invoicePath(first, "/erase"), Json{{"confirm_number", "1004"}}).status,
        200);
    // 1005 is still in use by the third invoice, so numbering goes on after it and 1004 stays
    // empty.
    EXPECT_EQ(issueNew("sales", customer).second, "1006");
    // Drafts are deleted, not erased.
    const std::int64_t draft = createDraft(m_shop, draftBody(customer, {line(stick, 1, 1'000)}));
    // A draft has no number that could be confirmed, so the erase route turns it down.
    EXPECT_EQ(
        call(m_shop, "POST", invoicePath(draft, "/erase"), Json{{"confirm_number", ""}}).status,
        422);
    // The reverse also holds: an issued invoice is not removed by the plain delete that drafts
    // use.
    EXPECT_EQ(call(m_shop, "DELETE", invoicePath(third)).status, 422);
}

// A key is tied to the request that first succeeded with it. The same request gets the stored
// answer again, a different one is refused, and a failed one leaves the key free.
TEST_F(Invoicing, IdempotencyKeyAnswersTheFirstSuccessAndRefusesAnotherRequest)
{
    const std::int64_t party = partyId(m_shop, "علی رضایی");
    const Json body = draftBody(party, {line(productId(m_shop, "D-2103"), 1, 1'000)});
    const auto count = [&] {
        return call(m_shop, "GET", "/api/invoices").body["meta"]["total"].get<int>();
    };
    const int before = count();

    // Starts as true so that the EXPECT_FALSE below proves the call has written it.
    bool replayed = true;
    Answer first = call(m_shop, "POST", "/api/invoices", body, "a1b2c3d4e5f60718", &replayed);
    ASSERT_EQ(first.status, 201);
    EXPECT_FALSE(replayed);
    Answer repeat = call(m_shop, "POST", "/api/invoices", body, "a1b2c3d4e5f60718", &replayed);
    EXPECT_EQ(repeat.status, 201);
    EXPECT_TRUE(replayed);
    // The whole body is compared, id included, so a second invoice with equal contents would fail
    // here even before the count does.
    EXPECT_EQ(repeat.body, first.body);
    EXPECT_EQ(count(), before + 1);

    // Only the quantity differs, which is enough to make it another request under a used key.
    Json other = body;
    other["lines"][0]["quantity"] = 2;
    Answer reused = call(m_shop, "POST", "/api/invoices", other, "a1b2c3d4e5f60718");
    EXPECT_EQ(reused.status, 422);
    EXPECT_EQ(reused.body["error"], "idempotency_key_reused");
    EXPECT_EQ(count(), before + 1);

    // A refusal is not kept: the corrected request may carry the same key.
    Json broken = body;
    broken["lines"] = Json::array();
    EXPECT_EQ(call(m_shop, "POST", "/api/invoices", broken, "0f0e0d0c0b0a0908").status, 422);
    EXPECT_EQ(call(m_shop, "POST", "/api/invoices", body, "0f0e0d0c0b0a0908").status, 201);
    EXPECT_EQ(count(), before + 2);

    // A repeated issue pays once.
    const std::int64_t id = first.body["data"]["id"];
    // 500 of the 1'100 owed, a part payment, so a payment made twice would still fit and be seen
    // in the list.
    const Json terms{{"paid_amount", 500}};
    EXPECT_EQ(call(m_shop, "POST", invoicePath(id, "/issue"), terms, "1111222233334444").status,
              200);
    // Without the key this would be refused with 422, as the invoice is already issued. The 200
    // therefore comes from the stored answer.
    Answer again = call(m_shop, "POST", invoicePath(id, "/issue"), terms, "1111222233334444");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(invoice(m_shop, id)["payments"].size(), 1u);
}

// A cash row and a cheque at issue are money in the cash box and a cheque in hand of the party,
// as if they had been recorded through the treasury.
TEST_F(Invoicing, IssueWritesItsSettlementRowsIntoTheTreasuryAndThePartysBalance)
{
    // The invoice comes to 1'100'000 with tax. 300'000 in cash and a cheque of 500'000 leave
    // 300'000 open, and the party's balance must rise by that remainder alone.
    const std::int64_t party = partyId(m_shop, "علی رضایی");
    const std::string partyPath = "/api/parties/" + std::to_string(party);
    const auto balance = [&] {
        return data(m_shop, partyPath)["outstanding_balance"].get<std::int64_t>();
    };
    // Balance of the treasury account with id 1. The final return is spelled std::int64_t{0}
    // because all returns of a lambda must have one type; a plain 0 would be an int.
    const auto cashBox = [&] {
        for (const Json& account : data(m_shop, "/api/treasury-accounts"))
            if (account["id"] == 1)
                return account["balance"].get<std::int64_t>();
        ADD_FAILURE() << "no cash box 1";
        return std::int64_t{0};
    };
    // The party may have other cheques, so only the number used in this test is collected. The
    // listing is copied into a local first, which keeps it alive through the loop.
    const auto chequesOfParty = [&] {
        Json found = Json::array();
        const Json listed =
            call(m_shop, "GET", "/api/cheques?party_id=" + std::to_string(party)).body["data"];
        for (const Json& cheque : listed)
            if (cheque["cheque_number"] == "445566")
                found.push_back(cheque);
        return found;
    };
    // Both figures are read before the issue and the checks compare differences, so the demo
    // data's own amounts do not matter.
    const std::int64_t balanceBefore = balance(), cashBefore = cashBox();

    const std::int64_t id =
        createDraft(m_shop, draftBody(party, {line(productId(m_shop, "D-2103"), 1, 1'000'000)}));
    // The sayad_id is sent in Persian digits on purpose; the cheque must store it in Latin ones,
    // as checked below.
    const Json terms{{"payments",
                      {{{"type", "treasury"}, {"amount", 300'000}, {"treasury_account_id", 1}},
                       {{"type", "cheque"},
                        {"amount", 500'000},
                        {"cheque_number", "445566"},
                        {"bank_name", "بانک ملت"},
                        {"due_date", "2025-09-01"},
                        {"sayad_id", "۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶"}}}}};
    Answer issued = issue(m_shop, id, terms);
    ASSERT_EQ(issued.status, 200) << issued.body.dump();
    const std::int64_t total = issued.body["data"]["total"];
    EXPECT_EQ(issued.body["data"]["outstanding_total"], total - 300'000 - 500'000);

    // Only the cash row reaches the cash box. The cheque brings in nothing while it is in hand,
    // although it already lowers what the party owes.
    EXPECT_EQ(cashBox(), cashBefore + 300'000);
    EXPECT_EQ(balance(), balanceBefore + total - 300'000 - 500'000);
    const Json cheques = chequesOfParty();
    ASSERT_EQ(cheques.size(), 1u) << cheques.dump();
    const Json& cheque = cheques[0];
    EXPECT_EQ(cheque["direction"], "receivable");
    EXPECT_EQ(cheque["status"], "in_hand");
    EXPECT_EQ(cheque["amount"], 500'000);
    EXPECT_EQ(cheque["sayad_id"], "1234567890123456");
    EXPECT_EQ(cheque["due_date"], "2025-09-01");
    // The cheque is applied to this invoice in full, so none of its 500'000 is left to settle
    // another.
    ASSERT_EQ(cheque["invoice_applications"].size(), 1u);
    EXPECT_EQ(cheque["invoice_applications"][0]["invoice_id"], id);
    EXPECT_EQ(cheque["unapplied_amount"], 0);

    // The cheque's life runs through the invoice: deposited, it is deposited there too.
    const std::string chequePath =
        "/api/cheques/" + std::to_string(cheque["id"].get<std::int64_t>());
    ASSERT_EQ(call(m_shop, "POST", chequePath + "/deposit", Json::object()).status, 200);
    // The invoice is read again, because its payment row shows the cheque's present status and the
    // earlier answer predates the deposit.
    const Json afterDeposit = invoice(m_shop, id);
    int chequePayments = 0;
    for (const Json& payment : afterDeposit["payments"])
        if (payment["kind"] == "cheque") {
            ++chequePayments;
            EXPECT_EQ(payment["cheque"]["status"], "deposited");
        }
    // The check inside the loop passes when no cheque row is found, so the count makes sure that
    // exactly one was.
    EXPECT_EQ(chequePayments, 1);
    EXPECT_EQ(call(m_shop, "POST", chequePath + "/cancel", Json::object()).status, 422)
        << "only a cheque in hand is cancelled";
}

// A cheque taken at issue belongs to its invoice: removing the payment row also removes the cheque
// from the treasury's list and opens the debt again.
TEST_F(Invoicing, AnInvoiceChequeRemovedFromItsInvoiceLeavesTheChequeList)
{
    const std::int64_t party = partyId(m_shop, "علی رضایی");
    const std::int64_t id =
        createDraft(m_shop, draftBody(party, {line(productId(m_shop, "D-2103"), 1, 1'000'000)}));
    Answer issued = issue(m_shop, id,
                          Json{{"payments",
                                {{{"type", "cheque"},
                                  {"amount", 400'000},
                                  {"cheque_number", "909090"},
                                  {"bank_name", "بانک ملی"},
                                  {"due_date", "2025-09-01"}}}}});
    ASSERT_EQ(issued.status, 200) << issued.body.dump();
    // The cheque is the only settlement row, so it is the first and only entry of payments.
    const std::int64_t payment = issued.body["data"]["payments"][0]["id"];
    // The search text may match other fields too, so only cheques with exactly this number are
    // counted.
    const auto listed = [&] {
        int count = 0;
        const Json found = call(m_shop, "GET", "/api/cheques?q=909090").body["data"];
        for (const Json& cheque : found)
            count += cheque["cheque_number"] == "909090" ? 1 : 0;
        return count;
    };
    EXPECT_EQ(listed(), 1);
    ASSERT_EQ(
        call(m_shop, "DELETE", invoicePath(id, "/payments/" + std::to_string(payment))).status,
        200);
    EXPECT_EQ(listed(), 0);
    // The cheque covered 400'000 of the 1'100'000. With it gone, the whole total is owed again.
    EXPECT_EQ(invoice(m_shop, id)["outstanding_total"], invoice(m_shop, id)["total"]);
}

// The two ways a write can fail that a client must survive: the server asks to be asked again
// (503) and changes nothing, or it commits and the answer never arrives. A repeat with the same
// key then gets the first answer and makes nothing more.
TEST_F(Invoicing, InjectedFailuresChangeNothingOrLoseOnlyTheAnswer)
{
    const std::int64_t party = partyId(m_shop, "علی رضایی");
    const Json body = draftBody(party, {line(productId(m_shop, "D-2103"), 1, 1'000)});
    const auto count = [&] {
        return call(m_shop, "GET", "/api/invoices").body["meta"]["total"].get<int>();
    };
    // Posts with a plain client, where a missing answer shows as an empty result. Returns true
    // when no answer arrived; an error status is still an answer and gives false.
    const auto sendWithoutAnswer = [&](const std::string& path, const Json& sent,
                                       const std::string& key) {
        httplib::Client client("127.0.0.1", m_server->port());
        const httplib::Headers headers{{"Authorization", "Bearer " + m_token},
                                       {"X-Tenant-Id", m_shop},
                                       {"Idempotency-Key", key}};
        const auto result = client.Post(path, headers, sent.dump(), "application/json");
        return !result;
    };
    const int before = count();

    // Each call arms a single failure, so arming it twice makes the next two matching requests
    // fail. The GET requests that count invoices have another method and do not use them up.
    m_server->failOnce("POST", "/api/invoices", 503);
    m_server->failOnce("POST", "/api/invoices", 503);
    for (int i = 0; i < 2; ++i) {
        Answer refused = call(m_shop, "POST", "/api/invoices", body, "5035035035035030");
        EXPECT_EQ(refused.status, 503);
        EXPECT_TRUE(refused.body["message"].is_string());
    }
    EXPECT_EQ(count(), before);
    // The key used for both failed tries still works, since a 503 stores nothing under it.
    EXPECT_EQ(call(m_shop, "POST", "/api/invoices", body, "5035035035035030").status, 201);
    EXPECT_EQ(count(), before + 1);

    // This time the request is carried out and only its answer is lost. The count has to rise
    // although the client sees a failure.
    m_server->dropAnswerOnce("POST", "/api/invoices");
    EXPECT_TRUE(sendWithoutAnswer("/api/invoices", body, "d0d0d0d0d0d0d0d0"))
        << "the answer should have been dropped";
    EXPECT_EQ(count(), before + 2) << "carried out all the same";
    bool replayed = false;
    // The client cannot tell whether its write was made. Repeating it with the same key returns
    // the first answer, and the count stays at before + 2.
    Answer repeat = call(m_shop, "POST", "/api/invoices", body, "d0d0d0d0d0d0d0d0", &replayed);
    EXPECT_EQ(repeat.status, 201);
    EXPECT_TRUE(replayed);
    EXPECT_EQ(count(), before + 2);

    // The issue the same way: the settlement is made once.
    const std::int64_t id = repeat.body["data"]["id"];
    const Json terms{{"paid_amount", 500}, {"treasury_account_id", 1}};
    // The injected loss is armed for the issue path of this very invoice.
    m_server->dropAnswerOnce("POST", invoicePath(id, "/issue"));
    EXPECT_TRUE(sendWithoutAnswer(invoicePath(id, "/issue"), terms, "e1e1e1e1e1e1e1e1"));
    // The issue went through unseen: 500 of 1'100 has been paid. The repeat below must not add a
    // second payment.
    EXPECT_EQ(invoice(m_shop, id)["status"], "partially_paid");
    Answer again =
        call(m_shop, "POST", invoicePath(id, "/issue"), terms, "e1e1e1e1e1e1e1e1", &replayed);
    EXPECT_EQ(again.status, 200);
    EXPECT_TRUE(replayed);
    EXPECT_EQ(invoice(m_shop, id)["payments"].size(), 1u);

    // Over HTTP, as the demo run switches it.
    Answer switched = call("", "POST", "/_stand-in/fail-once",
                           Json{{"method", "POST"}, {"path", "/api/invoices"}, {"status", 503}});
    EXPECT_EQ(switched.status, 200) << switched.body.dump();
    EXPECT_EQ(call(m_shop, "POST", "/api/invoices", body).status, 503);
    // 200 is not a failure, so it is refused as a status to inject.
    EXPECT_EQ(call("", "POST", "/_stand-in/fail-once",
                   Json{{"method", "POST"}, {"path", "/api/invoices"}, {"status", 200}})
                  .status,
              422);
    ASSERT_EQ(call("", "POST", "/_stand-in/fail-once",
                   Json{{"method", "POST"}, {"path", "/api/invoices"}, {"drop_answer", true}})
                  .status,
              200);
    EXPECT_TRUE(sendWithoutAnswer("/api/invoices", body, "f2f2f2f2f2f2f2f2"));
    // Since the last count one request was refused with 503 and made nothing, and one lost its
    // answer but was carried out, hence one more invoice.
    EXPECT_EQ(count(), before + 3);
}

// Reads the product's current stock through the API. The server sends quantities as text, so the
// string is converted; std::stod throws if it holds no number, which fails the test.
double invoiceStockOf(Invoicing& t, const std::string& business, std::int64_t product)
{
    Answer answer = t.call(business, "GET", "/api/products/" + std::to_string(product));
    EXPECT_EQ(answer.status, 200);
    return std::stod(answer.body["data"]["stock_quantity"].get<std::string>());
}

// Stock follows the invoice as it now stands. Issuing 4 takes 4, editing to 6 makes it 6 in all,
// not 10, and cancelling gives everything back.
TEST_F(Invoicing, IssuedEditsAreRevisionsAndStockFollowsIssueEditAndCancel)
{
    const std::int64_t party = partyId(m_shop, "شرکت فناوران پارس");
    const std::int64_t cable = productId(m_shop, "D-1302");
    const double stock = invoiceStockOf(*this, m_shop, cable);
    const std::int64_t id = createDraft(m_shop, draftBody(party, {line(cable, 4, 1'000)}));
    EXPECT_DOUBLE_EQ(invoiceStockOf(*this, m_shop, cable), stock); // drafts move nothing
    ASSERT_EQ(issue(m_shop, id).status, 200);
    EXPECT_DOUBLE_EQ(invoiceStockOf(*this, m_shop, cable), stock - 4);

    Answer edited =
        call(m_shop, "PATCH", invoicePath(id), draftBody(party, {line(cable, 6, 1'000)}));
    ASSERT_EQ(edited.status, 200) << edited.body.dump();
    EXPECT_EQ(edited.body["data"]["status"], "issued");
    EXPECT_DOUBLE_EQ(invoiceStockOf(*this, m_shop, cable), stock - 6);
    Json revisions = data(m_shop, invoicePath(id, "/revisions"));
    // One entry after one edit: neither creating nor issuing the invoice is recorded as a
    // revision.
    ASSERT_EQ(revisions.size(), 1u);
    EXPECT_EQ(revisions[0]["kind"], "edit");
    // The totals include 10 percent VAT: 4 x 1'000 gives 4'400 and 6 x 1'000 gives 6'600.
    // Quantities in a snapshot are text with three decimals.
    EXPECT_EQ(revisions[0]["before"]["total"], 4'400);
    EXPECT_EQ(revisions[0]["after"]["total"], 6'600);
    EXPECT_EQ(revisions[0]["after"]["lines"][0]["quantity"], "6.000");

    // A reason made only of blanks counts as none and is stored as null; the cancellation itself
    // still goes through.
    Answer cancelled = call(m_shop, "POST", invoicePath(id, "/cancel"), Json{{"reason", "  "}});
    ASSERT_EQ(cancelled.status, 200);
    EXPECT_EQ(cancelled.body["data"]["status"], "cancelled");
    EXPECT_TRUE(cancelled.body["data"]["cancel_reason"].is_null());
    EXPECT_DOUBLE_EQ(invoiceStockOf(*this, m_shop, cable), stock);
    revisions = data(m_shop, invoicePath(id, "/revisions"));
    ASSERT_EQ(revisions.size(), 2u);
    // The newest revision comes first, so the cancellation now stands before the edit.
    EXPECT_EQ(revisions[0]["kind"], "cancel");

    // A cancelled invoice is final: it takes neither a second cancellation nor an edit.
    EXPECT_EQ(call(m_shop, "POST", invoicePath(id, "/cancel"), Json::object()).status, 422);
    EXPECT_EQ(call(m_shop, "PATCH", invoicePath(id), draftBody(party, {line(cable, 1, 1)})).status,
              422);
}

// Creating the draft for 5'000 units succeeds, as drafts do not touch stock. The check comes at
// issue, names the product in its message and leaves the invoice a draft.
TEST_F(Invoicing, StockThatWouldGoNegativeRefusesTheIssue)
{
    // The shop allows no negative stock.
    const std::int64_t id =
        createDraft(m_shop, draftBody(partyId(m_shop, "علی رضایی"),
                                      {line(productId(m_shop, "D-1302"), 5'000, 1)}));
    Answer refused = issue(m_shop, id);
    EXPECT_EQ(refused.status, 422);
    EXPECT_NE(refused.body["message"].get<std::string>().find("کابل USB-C"), std::string::npos);
    EXPECT_EQ(invoice(m_shop, id)["status"], "draft");
}

TEST_F(Invoicing, AnIssuedInvoiceCarriesItsEditDeadlineWhileTheBusinessHasAWindow)
{
    const std::int64_t party = partyId(m_shop, "شرکت فناوران پارس");
    const std::int64_t stick = productId(m_shop, "D-2103");
    // The window is set before the invoice is issued. A draft has no deadline even so, because the
    // days run from the moment of issue.
    ASSERT_EQ(
        call(m_shop, "PATCH", "/api/settings/invoicing", Json{{"invoice_edit_window_days", 10}})
            .status,
        200);
    const std::int64_t id = createDraft(m_shop, draftBody(party, {line(stick, 1, 10'000)}));
    Json draft = invoice(m_shop, id);
    EXPECT_TRUE(draft["edit_deadline"].is_null());
    EXPECT_EQ(draft["can_edit"], true);
    EXPECT_TRUE(data(m_shop, invoicePath(id, "/revisions")).empty());

    ASSERT_EQ(issue(m_shop, id).status, 200);
    Json issued = invoice(m_shop, id);
    ASSERT_TRUE(issued["edit_deadline"].is_string());
    ASSERT_TRUE(issued["issued_at"].is_string());
    // Seconds since the epoch of an instant written "YYYY-MM-DDTHH:MM:SS…".
    const auto seconds = [](const Json& text) {
        // sscanf reads the six leading numbers and ignores what follows, such as fractions or an
        // offset. The result is therefore meant for differences between two instants written in
        // the same offset.
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
        EXPECT_EQ(std::sscanf(text.get<std::string>().c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h,
                              &mi, &se),
                  6)
            << text;
        // sys_days turns the calendar date into days since the epoch, and dividing by one second
        // gives them as a count of seconds: one day becomes 86'400.
        const std::chrono::sys_days day{std::chrono::year(y) / mo / d};
        return day.time_since_epoch() / std::chrono::seconds(1) + h * 3600 + mi * 60 + se;
    };
    // Ten days of 24 hours, 864'000 seconds, counted from the exact time of issue and not from the
    // end of a day.
    EXPECT_EQ(seconds(issued["edit_deadline"]) - seconds(issued["issued_at"]), 10 * 24 * 3600);
    EXPECT_EQ(issued["can_edit"], true);
    EXPECT_TRUE(issued["edit_blocked_reason"].is_null());
    EXPECT_TRUE(issued["returns"].is_array());
    EXPECT_EQ(issued["can_return"], true);
    for (const char* flag : {"can_cancel", "can_erase"})
        EXPECT_TRUE(issued[flag].is_boolean()) << flag;

    // Taking the window away also clears the deadline of an invoice issued while it was in force.
    ASSERT_EQ(call(m_shop, "PATCH", "/api/settings/invoicing",
                   Json{{"invoice_edit_window_days", nullptr}})
                  .status,
              200);
    EXPECT_TRUE(invoice(m_shop, id)["edit_deadline"].is_null());
}

// The invoice is 3 x 10'000 plus 10 percent, 33'000. Returning one unit credits 11'000, which
// leaves 22'000 open. The credit belongs to the return: it goes only when the return is cancelled.
TEST_F(Invoicing, ReturnsCreditTheirOriginalUntilCancelled)
{
    const std::int64_t party = partyId(m_shop, "شرکت فناوران پارس");
    const std::int64_t stick = productId(m_shop, "D-2103");
    const std::int64_t original = createDraft(m_shop, draftBody(party, {line(stick, 3, 10'000)}));
    ASSERT_EQ(issue(m_shop, original).status, 200);
    EXPECT_EQ(invoice(m_shop, original)["can_return"], true);

    Json returned = draftBody(party, {line(stick, 1, 10'000)}, "sales_return");
    // Ties the return to the invoice it takes goods back from; the credit and the limit on
    // quantities both rest on this link.
    returned["original_invoice_id"] = original;
    const std::int64_t back = createDraft(m_shop, returned);
    ASSERT_EQ(issue(m_shop, back).status, 200);

    Json source = invoice(m_shop, original);
    EXPECT_EQ(source["outstanding_total"], 33'000 - 11'000);
    EXPECT_EQ(source["status"], "partially_paid");
    ASSERT_EQ(source["returns"].size(), 1u);
    EXPECT_EQ(source["returns"][0]["id"], back);
    ASSERT_EQ(source["payments"].size(), 1u);
    // The credit appears among the payments of the invoice but cannot be removed there. On the
    // other side the return counts as paid, and its payment names the invoice's number.
    EXPECT_EQ(source["payments"][0]["kind"], "credit");
    EXPECT_EQ(source["payments"][0]["can_remove"], false);
    Json credit = invoice(m_shop, back);
    EXPECT_EQ(credit["status"], "paid");
    EXPECT_EQ(credit["original"]["id"], original);
    EXPECT_EQ(credit["payments"][0]["counterpart_number"], source["number"]);

    Json returnable = data(m_shop, invoicePath(original, "/returnable"));
    ASSERT_EQ(returnable.size(), 1u);
    EXPECT_EQ(returnable[0]["quantity"], 3);
    EXPECT_EQ(returnable[0]["returned"], 1);
    EXPECT_EQ(returnable[0]["remaining"], 2);

    // Two of the three units can still go back, so three are refused. This happens when the draft
    // is created, before any issue.
    Json tooMuch = returned;
    tooMuch["lines"][0]["quantity"] = 3;
    Answer refused = call(m_shop, "POST", "/api/invoices", tooMuch);
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body["errors"]["lines.0.quantity"][0].is_string());

    // The id is copied out now because source is read afresh further down.
    const std::int64_t creditId = source["payments"][0]["id"];
    EXPECT_EQ(call(m_shop, "DELETE", invoicePath(original, "/payments/" + std::to_string(creditId)))
                  .status,
              422);
    // The invoice cannot be cancelled while an issued return depends on it. Once the return is
    // cancelled, the debt is back at 33'000 and no payment is left.
    EXPECT_EQ(call(m_shop, "POST", invoicePath(original, "/cancel"), Json::object()).status, 422);
    ASSERT_EQ(call(m_shop, "POST", invoicePath(back, "/cancel"), Json::object()).status, 200);
    source = invoice(m_shop, original);
    EXPECT_EQ(source["outstanding_total"], 33'000);
    EXPECT_EQ(source["status"], "issued");
    EXPECT_TRUE(source["payments"].empty());
}

TEST_F(Invoicing, AnInvoiceListsItsReturnsAndRevisionsAsItsDetailPageReadsThem)
{
    const std::int64_t party = partyId(m_shop, "شرکت فناوران پارس");
    const std::int64_t stick = productId(m_shop, "D-2103");
    const std::int64_t original = createDraft(m_shop, draftBody(party, {line(stick, 3, 10'000)}));
    ASSERT_EQ(issue(m_shop, original).status, 200);
    Json returned = draftBody(party, {line(stick, 1, 10'000)}, "sales_return");
    returned["original_invoice_id"] = original;
    const std::int64_t back = createDraft(m_shop, returned);
    ASSERT_EQ(issue(m_shop, back).status, 200);
    const Json issuedReturn = invoice(m_shop, back);

    // Each return with the five fields its row shows; a cancelled one stays listed.
    ASSERT_TRUE(issuedReturn["number"].is_string());
    // Two passes over the same check: the first sees the return as issued and then cancels it, the
    // second must find it still listed with only its status changed.
    for (const Json& status : {issuedReturn["status"], Json("cancelled")}) {
        SCOPED_TRACE(status.dump());
        const Json listed = invoice(m_shop, original)["returns"];
        ASSERT_EQ(listed.size(), 1u);
        // The whole object is compared, so a missing or an additional field fails as well. The
        // parentheses around Json keep the commas inside its braces from being taken as further
        // macro arguments.
        EXPECT_EQ(listed[0], (Json{{"id", back},
                                   {"number", issuedReturn["number"]},
                                   {"status", status},
                                   {"date", "2025-06-01"},
                                   {"total", issuedReturn["total"]}}));
        if (status != "cancelled")
            ASSERT_EQ(call(m_shop, "POST", invoicePath(back, "/cancel"), Json::object()).status,
                      200);
    }

    // An edit, then a cancellation: the newest first, each with both snapshots whole.
    ASSERT_EQ(
        call(m_shop, "PATCH", invoicePath(original), draftBody(party, {line(stick, 2, 10'000)}))
            .status,
        200);
    // This works because the return was cancelled in the loop above; a return still in force would
    // block it.
    ASSERT_EQ(call(m_shop, "POST", invoicePath(original, "/cancel"), Json::object()).status, 200);
    const Json revisions = data(m_shop, invoicePath(original, "/revisions"));
    ASSERT_EQ(revisions.size(), 2u);
    EXPECT_EQ(revisions[0]["kind"], "cancel");
    EXPECT_EQ(revisions[1]["kind"], "edit");
    for (const Json& revision : revisions) {
        EXPECT_TRUE(revision["id"].is_number_integer());
        EXPECT_TRUE(revision["created_at"].is_string());
        for (const char* side : {"before", "after"}) {
            const Json& snapshot = revision[side];
            ASSERT_TRUE(snapshot.is_object()) << side;
            EXPECT_EQ(snapshot["party_name"], "شرکت فناوران پارس");
            EXPECT_EQ(snapshot["date"], "2025-06-01");
            EXPECT_TRUE(snapshot["total"].is_number_integer());
            ASSERT_EQ(snapshot["lines"].size(), 1u);
            // contains() checks that the key is there, even if its value is null.
            for (const char* key : {"description", "quantity", "unit_price", "line_total"})
                EXPECT_TRUE(snapshot["lines"][0].contains(key)) << side << ' ' << key;
        }
    }
    // revisions[1] is the edit. Going from three units to two takes 10'000 plus 10 percent VAT off
    // the total, 11'000.
    EXPECT_EQ(revisions[1]["before"]["lines"][0]["quantity"], "3.000");
    EXPECT_EQ(revisions[1]["after"]["lines"][0]["quantity"], "2.000");
    EXPECT_EQ(revisions[1]["before"]["total"].get<std::int64_t>() -
                  revisions[1]["after"]["total"].get<std::int64_t>(),
              11'000);
}

// While a payment stands the invoice cannot be cancelled. Deleting the payment takes it from paid
// back to issued with all 11'000 open, and cancelling is offered again. Deleting the same payment
// twice gives 404.
TEST_F(Invoicing, RemovingAPaymentReopensTheInvoice)
{
    const std::int64_t id =
        createDraft(m_shop, draftBody(partyId(m_shop, "علی رضایی"),
                                      {line(productId(m_shop, "D-2103"), 1, 10'000)}));
    Answer paid = issue(m_shop, id, Json{{"paid_in_cash", true}});
    ASSERT_EQ(paid.status, 200);
    const std::int64_t payment = paid.body["data"]["payments"][0]["id"];
    EXPECT_EQ(paid.body["data"]["can_cancel"], false);

    Answer removed =
        call(m_shop, "DELETE", invoicePath(id, "/payments/" + std::to_string(payment)));
    ASSERT_EQ(removed.status, 200);
    EXPECT_EQ(removed.body["data"]["status"], "issued");
    EXPECT_EQ(removed.body["data"]["outstanding_total"], 11'000);
    EXPECT_EQ(removed.body["data"]["can_cancel"], true);
    EXPECT_EQ(
        call(m_shop, "DELETE", invoicePath(id, "/payments/" + std::to_string(payment))).status,
        404);
}

TEST_F(Invoicing, StaffOfTheMarketMayNotCancelEraseOrChangeSettings)
{
    // Staff of the market lack the right to do any of these. The answer must be 403 with
    // "forbidden", whatever the body or the record in the path would otherwise have led to.
    const std::vector<std::tuple<std::string, std::string, Json>> refused{
        {"POST", "/api/invoices/1/cancel", Json::object()},
        {"POST", "/api/invoices/1/erase", Json{{"confirm_number", "1001"}}},
        {"PATCH", "/api/settings/invoicing", Json{{"vat_rate_percent", 5}}},
        {"PATCH", "/api/settings/invoice-profile", Json{{"display_name", "x"}}},
        {"DELETE", "/api/settings/invoice-profile/logo", Json::object()},
        {"DELETE", "/api/parties/4", Json::object()},
    };
    for (const auto& [method, path, body] : refused) {
        SCOPED_TRACE(method + " " + path);
        Answer answer = call(m_market, method, path, body);
        EXPECT_EQ(answer.status, 403);
        EXPECT_EQ(answer.body["error"], "forbidden");
    }
    // Staff may still read the settings, and the rate shows that the refused change to 5 was not
    // made.
    EXPECT_EQ(data(m_market, "/api/settings/invoicing")["vat_rate_percent"], 9);
}

TEST_F(Invoicing, CancelAndEraseAreOfferedOnlyToWhoMayDoThem)
{
    // The fixture's own token is that of the staff member here, so the owner signs in separately
    // to compare the two.
    const Answer owner = passwordGrant(kMarketOwnerMobile, kMarketOwnerPassword);
    ASSERT_EQ(owner.status, 200);
    const std::string ownerToken = owner.body.value("access_token", "");
    struct Reader
    {
        const char* who;
        std::string token;
        bool mayEnd;
    };
    // Staff must come first. Their cancel is refused and leaves the invoice as it was, while the
    // owner's succeeds; the other way round, the invoice would be cancelled before staff looked
    // for it.
    const Reader readers[] = {{"staff", m_token, false}, {"owner", ownerToken, true}};

    // An issued invoice of the market that its state lets be cancelled and erased.
    const Json listed =
        send("GET", "/api/invoices?status=issued", std::nullopt, ownerToken, m_market).body["data"];
    // The list is read with the owner's token, because staff see both flags as false on an invoice
    // that the owner may end. The ASSERT must pass before the iterator is dereferenced.
    const auto endable = std::find_if(listed.begin(), listed.end(), [](const Json& invoice) {
        return invoice["can_cancel"] == true && invoice["can_erase"] == true;
    });
    ASSERT_NE(endable, listed.end());
    const std::int64_t id = (*endable)["id"];
    const std::int64_t party = (*endable)["party_id"];

    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.who);
        // Finds the invoice in either shape of answer: the detail route gives one object, the
        // lists give an array. It returns a copy, since the answer it reads from ends with the
        // call.
        const auto find = [&](const std::string& path) {
            const Answer answer = send("GET", path, std::nullopt, reader.token, m_market);
            EXPECT_EQ(answer.status, 200) << path;
            const Json& data = answer.body["data"];
            if (data.is_object())
                return data;
            for (const Json& invoice : data)
                if (invoice["id"] == id)
                    return invoice;
            ADD_FAILURE() << path << " does not list invoice " << id;
            return Json::object();
        };
        // The literal is wrapped in std::string because all entries of the braced list must have
        // the same type for the loop to deduce it.
        for (const std::string& path : {invoicePath(id), std::string("/api/invoices?status=issued"),
                                        "/api/parties/" + std::to_string(party) + "/invoices"}) {
            SCOPED_TRACE(path);
            const Json invoice = find(path);
            EXPECT_EQ(invoice["can_cancel"], reader.mayEnd);
            EXPECT_EQ(invoice["can_erase"], reader.mayEnd);
            // A reason is given exactly when the action is not offered, so null goes together with
            // a true flag.
            EXPECT_EQ(invoice["cancel_blocked_reason"].is_null(), reader.mayEnd);
            EXPECT_EQ(invoice["erase_blocked_reason"].is_null(), reader.mayEnd);
        }
        // What the invoice offers is what the route then does.
        const Answer cancelled =
            send("POST", invoicePath(id, "/cancel"), Json::object(), reader.token, m_market);
        EXPECT_EQ(cancelled.status, reader.mayEnd ? 200 : 403);
    }
}

TEST_F(Invoicing, SettingsWriteWhatIsSentAndIssueNeedsTheDefaultAccounts)
{
    Json settings = data(m_shop, "/api/settings/invoicing");
    EXPECT_EQ(settings.size(), 20u);
    EXPECT_EQ(settings["vat_rate_percent"], 10);

    // The rate may arrive as text and is kept as the number 9.5. Null clears an account, and keys
    // that are not sent keep their values.
    Answer changed =
        call(m_shop, "PATCH", "/api/settings/invoicing",
             Json{{"vat_rate_percent", "9.5"}, {"sales_receivable_account_id", nullptr}});
    ASSERT_EQ(changed.status, 200) << changed.body.dump();
    EXPECT_EQ(changed.body["data"]["vat_rate_percent"], 9.5);
    EXPECT_TRUE(changed.body["data"]["sales_receivable_account_id"].is_null());
    EXPECT_EQ(changed.body["data"]["sales_revenue_account_id"],
              settings["sales_revenue_account_id"]);

    const std::vector<std::pair<std::string, Json>> bad{
        {"vat_rate_percent", 120},           {"vat_rate_percent", "نه"},
        {"currency_display_unit", "dollar"}, {"invoice_edit_window_days", -1},
        {"allocate_side_costs", "yes"},      {"cogs_account_id", 0},
    };
    // Each bad value is sent alone, so the error must name that one key.
    for (const auto& [key, value] : bad) {
        SCOPED_TRACE(key);
        Answer refused = call(m_shop, "PATCH", "/api/settings/invoicing", Json{{key, value}});
        EXPECT_EQ(refused.status, 422);
        EXPECT_TRUE(refused.body["errors"][key][0].is_string());
    }

    const std::int64_t id =
        createDraft(m_shop, draftBody(partyId(m_shop, "علی رضایی"),
                                      {line(productId(m_shop, "D-2103"), 1, 1'000)}));
    // 9.5 percent of 1'000, which shows that new invoices use the rate just written.
    EXPECT_EQ(invoice(m_shop, id)["tax_total"], 95);
    // The receivable account was set to null above. A draft can be made without it, but the issue
    // needs the default accounts and is refused with a message pointing to the settings.
    Answer refused = issue(m_shop, id);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body["message"],
              "لطفاً ابتدا حساب‌های پیش‌فرض فاکتور را در "
              "تنظیمات "
              "مشخص "
              "کنید.");
}

// Each of the three bodies is written alone and changes nothing outside its keys. The injected
// failure picks its request by a piece of text in the body, since all three go to the same path.
TEST_F(Invoicing, SettingsTakeEachPartialWriteAndAFailureCanAimAtOne)
{
    const Json before = data(m_shop, "/api/settings/invoicing");
    // The three bodies the settings screen sends, each alone.
    const Json stock{{"inventory_account_id", nullptr},
                     {"cogs_account_id", nullptr},
                     {"inventory_adjustment_account_id", nullptr},
                     {"allow_negative_stock", false}};
    const Json purchase{{"purchase_payable_account_id", nullptr},
                        {"purchase_expense_account_id", nullptr},
                        {"input_vat_account_id", nullptr},
                        {"allocate_side_costs", false}};
    const Json main{{"vat_rate_percent", 9.5},
                    {"vat_enabled", true},
                    {"currency_display_unit", "rial"},
                    {"invoice_edit_window_days", nullptr}};

    // Aimed at the stock body: the main body before it still goes through.
    m_server->failOnceCarrying("PATCH", "/api/settings/invoicing", "allow_negative_stock");
    // This body lacks the text aimed at, so it passes and leaves the failure armed for the next
    // one.
    ASSERT_EQ(call(m_shop, "PATCH", "/api/settings/invoicing", main).status, 200);
    EXPECT_EQ(call(m_shop, "PATCH", "/api/settings/invoicing", stock).status, 500);
    Json now = data(m_shop, "/api/settings/invoicing");
    EXPECT_EQ(now["currency_display_unit"], "rial");
    EXPECT_EQ(now["vat_rate_percent"], 9.5);
    // The failed write left no trace: both keys still have the values read at the start.
    EXPECT_EQ(now["allow_negative_stock"], before["allow_negative_stock"]);
    EXPECT_EQ(now["inventory_account_id"], before["inventory_account_id"]);

    // The same stock body is accepted now, because the failure was used up by the request before.
    ASSERT_EQ(call(m_shop, "PATCH", "/api/settings/invoicing", stock).status, 200);
    ASSERT_EQ(call(m_shop, "PATCH", "/api/settings/invoicing", purchase).status, 200);
    now = data(m_shop, "/api/settings/invoicing");
    EXPECT_FALSE(now["allow_negative_stock"].get<bool>());
    EXPECT_TRUE(now["inventory_account_id"].is_null());
    EXPECT_FALSE(now["allocate_side_costs"].get<bool>());
    EXPECT_TRUE(now["input_vat_account_id"].is_null());
    // Each write touched only its own keys.
    EXPECT_EQ(now["sales_revenue_account_id"], before["sales_revenue_account_id"]);
    EXPECT_EQ(now["cheque_payable_holding_account_id"],
              before["cheque_payable_holding_account_id"]);

    // Over HTTP, as the demo run aims it.
    ASSERT_EQ(call("", "POST", "/_stand-in/fail-once",
                   Json{{"method", "PATCH"},
                        {"path", "/api/settings/invoicing"},
                        {"body_has", "allocate_side_costs"}})
                  .status,
              200);
    // The stock body does not carry "allocate_side_costs", so it goes through and the failure
    // waits for the purchase body.
    EXPECT_EQ(call(m_shop, "PATCH", "/api/settings/invoicing", stock).status, 200);
    EXPECT_EQ(call(m_shop, "PATCH", "/api/settings/invoicing", purchase).status, 500);
    // The text to look for must be a string; a number is refused.
    EXPECT_EQ(call("", "POST", "/_stand-in/fail-once",
                   Json{{"method", "PATCH"}, {"path", "/api/settings/invoicing"}, {"body_has", 3}})
                  .status,
              422);
}

// Conditions joined with & must all hold. Without any, the list counts 8 + 1 + 3 + 1 = 13
// invoices.
TEST_F(Invoicing, ListFiltersByTypeStatusPartySearchAndDate)
{
    struct ListCase
    {
        std::string query;
        int total;
    };
    // The market's demo invoices: 8 sales (one draft, one cancelled), 1 sales return,
    // 3 purchases (one draft), 1 purchase return.
    const std::vector<ListCase> cases{
        {"", 13},
        {"type=sales", 8},
        {"type=sales_return", 1},
        {"type=purchase&status=draft", 1},
        {"type=sales&status=cancelled", 1},
        {"type=sales&overdue=1", 1},
        {"type=purchase&overdue=1", 2},
        {"party_id=1", 3},
        {"q=1001", 1},
        {"q=%D8%AA%D8%B1%D9%86%D8%AC", 1}, // ترنج
        {"q=ZM-1403", 1},
        {"from=2000-01-01&to=2000-12-31", 0},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.query);
        Answer answer = call(m_market, "GET", "/api/invoices?" + c.query);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body["meta"]["total"], c.total);
        // No result exceeds 13 and a page holds 15, so the rows on the first page must equal the
        // total.
        EXPECT_EQ(answer.body["data"].size(), static_cast<std::size_t>(c.total));
    }
    // Unknown values, a month 13, page 0 and a party that is no number are refused instead of
    // being ignored. Declaring bad as std::string makes each literal one that can be joined to the
    // path.
    for (const std::string bad :
         {"type=gift", "status=open", "overdue=yes", "from=2025-13-01", "page=0", "party_id=x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(call(m_market, "GET", "/api/invoices?" + bad).status, 422);
    }
}

TEST_F(Invoicing, PagesHoldFifteenNewestFirst)
{
    const std::int64_t party = partyId(m_shop, "نگار حسینی");
    const Json body = draftBody(party, {line(productId(m_shop, "D-2103"), 1, 1'000)});
    // 10 new drafts and 6 demo invoices make 16, one more than a page holds, so the second page
    // has a single row.
    for (int i = 0; i < 10; ++i) // beside the shop's 6 demo invoices
        createDraft(m_shop, body);
    Answer first = call(m_shop, "GET", "/api/invoices?page=1");
    Answer second = call(m_shop, "GET", "/api/invoices?page=2");
    EXPECT_EQ(first.body["meta"]["last_page"], 2);
    EXPECT_EQ(first.body["data"].size(), 15u);
    EXPECT_EQ(second.body["meta"]["current_page"], 2);
    ASSERT_EQ(second.body["data"].size(), 1u);
    const Json& newest = first.body["data"][0];
    const Json& oldest = second.body["data"][0];
    // Dates in YYYY-MM-DD form sort as text in the order of time. Equal dates are allowed, as the
    // ten drafts share one.
    EXPECT_GE(newest["date"].get<std::string>(), oldest["date"].get<std::string>());
}

TEST_F(Invoicing, AttachmentsKeepTheirBytesAndASafeName)
{
    const std::int64_t id = 1;
    const std::string pdf = "%PDF-1.4\nscan";
    // The name arrives with a path in front; only its last part is kept, with its blank and
    // Persian letters.
    Answer added =
        upload(m_shop, invoicePath(id, "/attachments"), "file", pdf, "../../رسید خرید.pdf");
    ASSERT_EQ(added.status, 201) << added.body.dump();
    const Json& attachment = added.body["data"];
    EXPECT_EQ(attachment["name"], "رسید خرید.pdf");
    EXPECT_EQ(attachment["mime_type"], "application/pdf");
    EXPECT_EQ(attachment["size"], static_cast<std::int64_t>(pdf.size()));

    // dump() writes a numeric id as plain digits, ready for the path.
    const std::string path = invoicePath(id, "/attachments/" + attachment["id"].dump());
    RawAnswer file = rawCall(m_shop, "GET", path);
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, pdf);
    const std::string disposition = file.headers.find("Content-Disposition")->second;
    // A line break would end the header early, so the stored name must not bring one into it.
    EXPECT_EQ(disposition.find_first_of("\r\n"), std::string::npos);
    // The plain filename replaces each Persian letter by one underscore, four and four here,
    // counted by character and not by byte. The full name travels in the filename* form checked
    // next.
    EXPECT_NE(disposition.find("filename=\"____ ____.pdf\""), std::string::npos) << disposition;
    // The test's client decodes percent escapes in header values.
    EXPECT_NE(disposition.find("filename*=UTF-8''رسید خرید.pdf"), std::string::npos) << disposition;
    EXPECT_EQ(invoice(m_shop, id)["attachments"].size(), 1u);

    // Refused for two reasons: a type of file that is not accepted, and a file with no bytes
    // although its name would do.
    for (const auto& [name, content] :
         {std::pair<std::string, std::string>{"tool.exe", "MZ"}, {"empty.png", ""}}) {
        SCOPED_TRACE(name);
        Answer refused = upload(m_shop, invoicePath(id, "/attachments"), "file", content, name);
        EXPECT_EQ(refused.status, 422);
        EXPECT_TRUE(refused.body["errors"]["file"][0].is_string());
    }
    // Deleting the attachment also makes its file unreachable.
    EXPECT_EQ(call(m_shop, "DELETE", path).status, 200);
    EXPECT_EQ(rawCall(m_shop, "GET", path).status, 404);
}

// Names as the client's form encoding sends them: an escaped backslash or line break is read
// back before the name is made safe; other escapes are left as they came.
TEST_F(Invoicing, AttachmentNamesAreReadBackFromTheClientsEscapes)
{
    // stored is the name expected back, without directories or control characters. In the first
    // case the escaped backslashes are decoded, and only what follows the last one is kept.
    struct Case
    {
        std::string sent, stored, contentType;
    };
    const std::vector<Case> cases{
        {"C:%5Cscans%5Cbill.PNG", "bill.PNG", "image/png"},
        {"two%0D%0Alines.pdf", "twolines.pdf", "application/pdf"},
        {"tab%09bed.jpg", "tabbed.jpg", "image/jpeg"},
        {"say %22hi%22.webp", "say %22hi%22.webp", "image/webp"},
        {"100%25 paid.pdf", "100%25 paid.pdf", "application/pdf"},
        {"cut%5", "cut%5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        // Each upload has the same content, so the content type expected below can only come from
        // the extension, which is matched without regard to case: bill.PNG is served as image/png.
        Answer added = upload(m_shop, invoicePath(1, "/attachments"), "file", "bytes", c.sent);
        // A case without a content type expects a refusal. Its name has no extension to take a
        // type from, so there is no stored file to check.
        if (c.contentType.empty()) {
            EXPECT_EQ(added.status, 422);
            continue;
        }
        ASSERT_EQ(added.status, 201) << added.body.dump();
        EXPECT_EQ(added.body["data"]["name"], c.stored);
        RawAnswer file = rawCall(m_shop, "GET",
                                 invoicePath(1, "/attachments/" + added.body["data"]["id"].dump()));
        EXPECT_EQ(file.body, "bytes");
        EXPECT_EQ(file.headers.find("Content-Type")->second, c.contentType);
    }
}

TEST_F(Invoicing, ShareLinksOpenWithoutSignInUntilRevoked)
{
    const std::string shares = invoicePath(1, "/shares");
    // A share takes only a PDF, judged by its content: this one has a fitting name but does not
    // start like a PDF.
    EXPECT_EQ(upload(m_shop, shares, "pdf", "not a pdf", "invoice.pdf").status, 422);
    Answer created = upload(m_shop, shares, "pdf", "%PDF-1.7 invoice", "invoice.pdf");
    ASSERT_EQ(created.status, 201) << created.body.dump();
    const Json share = created.body["data"];
    EXPECT_EQ(share["view_count"], 0);
    EXPECT_FALSE(share["expires_at"].is_null());
    const std::string url = share["url"];
    // Keeps only the path of the link, so that it can be opened on the port of this test's server
    // whatever host the link names.
    const std::string publicPath = url.substr(url.find("/s/"));

    // A client of its own without any token or tenant header, as the receiver of a link would
    // have.
    httplib::Client anyone("127.0.0.1", m_server->port());
    auto opened = anyone.Get(publicPath.c_str());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, 200);
    EXPECT_EQ(opened->body, "%PDF-1.7 invoice");
    Json listed = data(m_shop, shares);
    ASSERT_EQ(listed.size(), 1u);
    // Opening the link once raised the count from 0 to 1 and set the time of the last view.
    EXPECT_EQ(listed[0]["view_count"], 1);
    EXPECT_FALSE(listed[0]["last_viewed_at"].is_null());

    const std::string one = shares + "/" + share["id"].get<std::string>();
    EXPECT_EQ(call(m_shop, "POST", one + "/email", Json{{"email", "نه"}}).status, 422);
    EXPECT_EQ(call(m_shop, "POST", one + "/email", Json{{"email", "buyer@example.com"}}).status,
              200);
    // The last entry of lines() must name the receiver of the mail.
    EXPECT_NE(lines().back().find("buyer@example.com"), std::string::npos);

    EXPECT_EQ(call(m_shop, "DELETE", one).status, 200);
    // Once revoked, the link gives 404 to everyone who still has it, and the share leaves the
    // list.
    EXPECT_EQ(anyone.Get(publicPath.c_str())->status, 404);
    EXPECT_TRUE(data(m_shop, shares).empty());
}

TEST_F(Invoicing, LetterheadKeepsTrimmedFieldsAndALogoImage)
{
    Json profile = data(m_shop, "/api/settings/invoice-profile");
    EXPECT_EQ(profile.size(), 17u);
    EXPECT_TRUE(profile["display_name"].is_null());
    EXPECT_EQ(profile["paper_size"], "a4");
    EXPECT_EQ(profile["accent_color"], "teal");
    EXPECT_EQ(profile["has_logo"], false);

    // Texts are trimmed, and one that is only blanks becomes null. The accent colour is not sent
    // and keeps its value.
    Answer saved = call(m_shop, "PATCH", "/api/settings/invoice-profile",
                        Json{{"display_name", "  دیجیتال آرین  "},
                             {"phone", "   "},
                             {"postal_code", "1234567890"},
                             {"paper_size", "thermal80"},
                             {"show_item_code", true}});
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    EXPECT_EQ(saved.body["data"]["display_name"], "دیجیتال آرین");
    EXPECT_TRUE(saved.body["data"]["phone"].is_null());
    EXPECT_EQ(saved.body["data"]["paper_size"], "thermal80");
    EXPECT_EQ(saved.body["data"]["show_item_code"], true);
    EXPECT_EQ(saved.body["data"]["accent_color"], "teal");

    // The codes are checked for their form, so a postal code of 5 digits fails where 10 passed
    // above. A flag must be a real boolean and a text a string.
    const std::vector<std::pair<std::string, Json>> bad{
        {"national_id", "123"},   {"postal_code", "12345"}, {"paper_size", "a3"},
        {"accent_color", "pink"}, {"show_logo", "yes"},     {"display_name", 5}};
    for (const auto& [key, value] : bad) {
        SCOPED_TRACE(key);
        Answer refused = call(m_shop, "PATCH", "/api/settings/invoice-profile", Json{{key, value}});
        EXPECT_EQ(refused.status, 422);
        EXPECT_TRUE(refused.body["errors"][key][0].is_string());
    }

    const std::string logo = "/api/settings/invoice-profile/logo";
    EXPECT_EQ(rawCall(m_shop, "GET", logo).status, 404);
    EXPECT_EQ(upload(m_shop, logo, "logo", "GIF89a....", "logo.gif").status, 422);
    // The eight bytes every PNG file starts with, then filler: the server goes by the signature
    // and does not need a complete picture.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
    Answer uploaded = upload(m_shop, logo, "logo", png, "logo.png");
    ASSERT_EQ(uploaded.status, 200);
    // The upload is written to lines() with the file's name.
    EXPECT_NE(lines().back().find(": logo.png"), std::string::npos) << lines().back();
    EXPECT_EQ(uploaded.body["data"]["has_logo"], true);
    // The version is a string while there is a logo and null again once it is removed, in step
    // with has_logo.
    EXPECT_TRUE(uploaded.body["data"]["logo_version"].is_string());
    RawAnswer bytes = rawCall(m_shop, "GET", logo);
    EXPECT_EQ(bytes.body, png);
    EXPECT_EQ(bytes.headers.find("Content-Type")->second, "image/png");
    Answer removed = call(m_shop, "DELETE", logo);
    EXPECT_EQ(removed.body["data"]["has_logo"], false);
    EXPECT_TRUE(removed.body["data"]["logo_version"].is_null());
}

} // namespace
} // namespace orvane::standin::testing
