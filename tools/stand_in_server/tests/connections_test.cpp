// The buyer's side of connected businesses as the demo supermarket sees it: offers, the pending
// received invoices and the count the purchases badge adds up.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

namespace orvane::standin::testing {
namespace {

class Connections : public StandInFixture
{
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        m_token = signInDemo();
        m_market = demoBusinessId(m_token, "staff");
        m_shop = demoBusinessId(m_token, "owner");
    }

    std::string m_token, m_market, m_shop;
};

TEST_F(Connections, ListsOffersAndConnectionsWithTheirPendingInvoices)
{
    const Answer answer = get("/api/connections/incoming", m_token, m_market);
    ASSERT_EQ(answer.status, 200);
    const Json& data = answer.body["data"];
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["status"], "active");
    EXPECT_EQ(data[0]["pending_invoices"], 2);
    EXPECT_EQ(data[1]["status"], "pending");
    EXPECT_EQ(data[1]["seller_name"], "بازرگانی گلرنگ");
}

TEST_F(Connections, ThePendingListIsNewestFirstAndCountsTheWholeInbox)
{
    const Answer pending = get("/api/received-invoices?status=pending", m_token, m_market);
    ASSERT_EQ(pending.status, 200);
    const Json& data = pending.body["data"];
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["id"], "rinv-1063");
    EXPECT_EQ(data[1]["id"], "rinv-1057");
    EXPECT_EQ(pending.body["meta"]["pending_count"], 2);
    // The total is the sum of the lines, a fractional quantity rounded to whole rials.
    EXPECT_EQ(data[0]["total"], 4 * 14'500'000 + 5'250'000);
    EXPECT_EQ(data[0]["line_count"], 2);
    EXPECT_EQ(data[0]["seller_name"], "پخش سراسری البرز");
    EXPECT_EQ(data[1]["due_date"], "2026-12-22");

    // Without a status every invoice is listed; the count stays the pending one.
    const Answer all = get("/api/received-invoices", m_token, m_market);
    EXPECT_EQ(all.body["data"].size(), 3u);
    EXPECT_EQ(all.body["meta"]["pending_count"], 2);
}

TEST_F(Connections, EachBusinessHasItsOwnInboxAndNeedsOne)
{
    const Answer shop = get("/api/received-invoices?status=pending", m_token, m_shop);
    ASSERT_EQ(shop.status, 200);
    EXPECT_TRUE(shop.body["data"].empty());
    EXPECT_EQ(shop.body["meta"]["pending_count"], 0);
    EXPECT_TRUE(get("/api/connections/incoming", m_token, m_shop).body["data"].empty());

    EXPECT_NE(get("/api/connections/incoming", m_token).status, 200);
    EXPECT_NE(get("/api/received-invoices", m_token).status, 200);
}

} // namespace
} // namespace orvane::standin::testing
