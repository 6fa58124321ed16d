// The tax-system block of invoices over HTTP: shown only where the business sends to the tax
// system, the demo market's sales in each state, and a send by hand that changes the block.
#include "tools/stand_in_server/tests/invoicing_fixture.h"

#include <map>

namespace orvane::standin::testing {
namespace {

using Mudian = InvoicingFixture;

std::string sendPath(std::int64_t id)
{
    return "/api/invoices/" + std::to_string(id) + "/mudian/send";
}

// The business's invoices of one type, by id, as the list gives them.
std::map<std::int64_t, Json> invoicesOf(Mudian& t, const std::string& business,
                                        const std::string& type)
{
    // The map sorts by id whatever order the list came in, so callers that take begin() get the
    // invoice with the lowest id.
    std::map<std::int64_t, Json> found;
    for (const Json& item : t.data(business, "/api/invoices?type=" + type))
        found[item["id"].get<std::int64_t>()] = item;
    return found;
}

// The first issued sale of the market whose block has `status`.
std::int64_t marketSaleIn(Mudian& t, const std::string& status)
{
    // The block is null on invoices that have none, and reading a key of a constant null value
    // throws, so is_object() has to be tested before the status.
    for (const auto& [id, invoice] : invoicesOf(t, t.m_market, "sales"))
        if (invoice["mudian"].is_object() && invoice["mudian"]["status"] == status)
            return id;
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with id 0.
    ADD_FAILURE() << "no market sale " << status;
    return 0;
}

TEST_F(Mudian, OnlyIssuedSalesOfABusinessThatSendsCarryTheBlock)
{
    // The shop has not switched the tax system on.
    for (const auto& [id, invoice] : invoicesOf(*this, m_shop, "sales"))
        EXPECT_TRUE(invoice["mudian"].is_null()) << id;

    // Counts the blocks by state. A state that never turned up reads as 0 through operator[], so
    // the check after the loops fails with the name of that state.
    std::map<std::string, int> statuses;
    // Naming the type std::string makes a string of each literal, so the comparison with
    // "purchase" below compares text and not pointers.
    for (const std::string type : {"sales", "sales_return", "purchase"}) {
        for (const auto& [id, invoice] : invoicesOf(*this, m_market, type)) {
            // Returns count as sales here. A confirmed return must therefore carry a block, while
            // a draft sale, a cancelled sale and any purchase must not.
            const bool issuedSale = type != "purchase" && invoice["status"] != "draft" &&
                                    invoice["status"] != "cancelled";
            // Checked in both directions, and fatal, because the status is read out of the block
            // straight after.
            ASSERT_EQ(invoice["mudian"].is_object(), issuedSale) << type << ' ' << id;
            if (issuedSale) {
                ++statuses[invoice["mudian"]["status"].get<std::string>()];
                // The invoice repeats the state outside the block, and the two must agree.
                EXPECT_EQ(invoice["mudian_status"], invoice["mudian"]["status"]);
            }
        }
    }
    for (const char* status : {"pending", "sent", "confirmed", "rejected"})
        EXPECT_GT(statuses[status], 0) << status;

    // A sale not yet sent has a deadline and may be sent, but has no tax id and no history.
    const Json pending = invoice(m_market, marketSaleIn(*this, "pending"))["mudian"];
    EXPECT_TRUE(pending["due_at"].is_string());
    EXPECT_EQ(pending["can_send"], true);
    EXPECT_TRUE(pending["tax_id"].is_null());
    EXPECT_TRUE(pending["history"].empty());
    EXPECT_EQ(pending["days_left"], 2) << "seven days from an invoice of five days ago";

    const Json rejected = invoice(m_market, marketSaleIn(*this, "rejected"))["mudian"];
    // A fatal check, since element 0 is read next and indexing past the end of a constant array is
    // undefined. The same holds for the history below.
    ASSERT_EQ(rejected["issues"].size(), 1u);
    EXPECT_EQ(rejected["issues"][0]["blocking"], true);
    EXPECT_FALSE(rejected["issues"][0]["fix"].get<std::string>().empty());
    ASSERT_EQ(rejected["history"].size(), 1u);
    EXPECT_EQ(rejected["history"][0]["status"], "rejected");
    EXPECT_EQ(rejected["history"][0]["errors"].size(), 1u);
    // A rejected sale may be sent again although it no longer has a deadline, so can_send cannot
    // be worked out from due_at.
    EXPECT_EQ(rejected["can_send"], true);
    EXPECT_TRUE(rejected["due_at"].is_null());

    const Json sent = invoice(m_market, marketSaleIn(*this, "sent"))["mudian"];
    EXPECT_EQ(sent["can_send"], false);
    EXPECT_TRUE(sent["tax_id"].is_string());

    // The return went with its original and names it.
    const auto returns = invoicesOf(*this, m_market, "sales_return");
    // begin() of an empty map must not be dereferenced, so an empty list ends the test here.
    ASSERT_FALSE(returns.empty());
    const Json returned = returns.begin()->second;
    EXPECT_EQ(returned["mudian"]["linked_original_id"], returned["original_invoice_id"]);
    EXPECT_EQ(returned["mudian"]["status"], "confirmed");
}

TEST_F(Mudian, ASendByHandChangesTheBlockOnce)
{
    // Both states that allow a send are tried. The first pass leaves its sale as sent, and the
    // second looks up a different, rejected one.
    for (const std::string status : {"pending", "rejected"}) {
        SCOPED_TRACE(status);
        const std::int64_t id = marketSaleIn(*this, status);
        // Taken before the send, because the two states start differently: the test above finds no
        // history on the pending sale and one entry on the rejected one, so the send should bring
        // them to 1 and 2.
        const std::size_t before = invoice(m_market, id)["mudian"]["history"].size();

        const Answer answer = call(m_market, "POST", sendPath(id), std::nullopt, "send-" + status);
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
        const Json block = answer.body["data"]["mudian"];
        EXPECT_EQ(block["status"], "sent") << "a live send waits for the administration";
        EXPECT_EQ(block["label"], "ارسال شده");
        EXPECT_TRUE(block["tax_id"].is_string());
        EXPECT_EQ(block["can_send"], false);
        EXPECT_TRUE(block["issues"].empty());
        EXPECT_TRUE(block["due_at"].is_null());
        ASSERT_EQ(block["history"].size(), before + 1);
        EXPECT_EQ(block["history"].back()["status"], "sent");
        EXPECT_EQ(invoice(m_market, id)["mudian"], block) << "the invoice reads as the answer";

        // The first send left can_send false, and the server holds to that itself: a second send
        // is refused with a message on the invoice.
        const Answer again = call(m_market, "POST", sendPath(id), std::nullopt, "again-" + status);
        EXPECT_EQ(again.status, 422);
        EXPECT_EQ(again.body["errors"]["invoice"][0], "این فاکتور قبلاً ارسال شده است.");
    }

    // A purchase is not the tax system's; the shop has not set it up.
    const std::int64_t purchase = invoicesOf(*this, m_market, "purchase").begin()->first;
    const Answer refused = call(m_market, "POST", sendPath(purchase), std::nullopt, "purchase");
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body["errors"].contains("invoice"));
    // This sale fails for another reason than the purchase: the error key is "mudian", for the
    // business's own setup, and not "invoice".
    const std::int64_t shopSale = invoicesOf(*this, m_shop, "sales").begin()->first;
    const Answer off = call(m_shop, "POST", sendPath(shopSale), std::nullopt, "shop");
    EXPECT_EQ(off.status, 422);
    EXPECT_TRUE(off.body["errors"].contains("mudian"));
}

} // namespace
} // namespace orvane::standin::testing
