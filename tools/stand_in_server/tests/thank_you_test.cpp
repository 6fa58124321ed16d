// The customer-message settings over HTTP: a business starts with everything off and no numbers,
// a save keeps what it is sent (a missing text clears it) and comes back on the next read, and a
// note over 300 characters is refused; the demo market comes with its statistics. The overview
// of the tax system gives its attention items their problem and no count past the deadline, and
// lists every one of them.
#include "tools/stand_in_server/tests/invoicing_fixture.h"

#include <set>

namespace orvane::standin::testing {
namespace {

using ThankYou = InvoicingFixture;

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST_F(ThankYou, ASaveIsKeptAndALongNoteRefused)
{
    const Json fresh = data(m_shop, "/api/settings/thank-you");
    EXPECT_EQ(fresh["enabled"], false);
    EXPECT_TRUE(fresh["shop_name"].is_null());
    EXPECT_EQ(fresh["stats"],
              (Json{{"days", 30}, {"sent", 0}, {"opened", 0}, {"skipped", 0}, {"failed", 0}}));
    EXPECT_EQ(fresh["notice_stats"]["reminders_sent"], 0);

    Json body{{"enabled", true},
              {"debt_reminders_enabled", false},
              {"payment_receipts_enabled", true},
              {"note", repeated("ت", 300)},
              {"shop_name", "آرین"},
              {"instagram", "arian"},
              {"telegram", nullptr}};
    const Answer saved = call(m_shop, "PATCH", "/api/settings/thank-you", body, "save-1");
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    const Json read = data(m_shop, "/api/settings/thank-you");
    EXPECT_EQ(read, saved.body["data"]);
    EXPECT_EQ(read["note"], repeated("ت", 300));
    EXPECT_EQ(read["payment_receipts_enabled"], true);
    EXPECT_EQ(read["socials"]["instagram"], "arian");
    EXPECT_TRUE(read["socials"]["website"].is_null());

    body["note"] = repeated("ت", 301);
    const Answer refused = call(m_shop, "PATCH", "/api/settings/thank-you", body, "save-2");
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body["errors"].contains("note"));
    EXPECT_EQ(data(m_shop, "/api/settings/thank-you")["note"], repeated("ت", 300));

    EXPECT_GT(data(m_market, "/api/settings/thank-you")["stats"]["sent"], 0);
}

TEST_F(ThankYou, TheTaxSystemOverviewGivesEachItemItsProblem)
{
    const Json overview = data(m_market, "/api/mudian/overview");
    bool withProblem = false;
    for (const Json& item : overview["items"]) {
        EXPECT_TRUE(item["days_left"].is_null() || item["days_left"].get<int>() >= 0)
            << item.dump();
        withProblem |= item["status"] == "rejected" && item["message"].is_string();
    }
    EXPECT_TRUE(withProblem) << overview.dump();
}

TEST_F(ThankYou, TheTaxSystemOverviewListsEveryInvoiceWaitingOnTheUser)
{
    const std::int64_t customer = partyId(m_market, "حمید کریمی");
    const std::int64_t service = productId(m_market, "S-0001");
    std::set<std::int64_t> issued;
    for (int i = 0; i < 30; ++i) {
        const std::int64_t id =
            createDraft(m_market, draftBody(customer, {line(service, 1, 1'000)}));
        ASSERT_EQ(issue(m_market, id).status, 200) << id;
        issued.insert(id);
    }

    const Json overview = data(m_market, "/api/mudian/overview");
    std::set<std::int64_t> listed;
    for (const Json& item : overview["items"])
        listed.insert(item["invoice_id"].get<std::int64_t>());
    for (const std::int64_t id : issued)
        EXPECT_TRUE(listed.count(id)) << "issued sale " << id << " is not listed";
    EXPECT_EQ(overview["needs_attention"], overview["items"].size());
    EXPECT_EQ(overview["items"].size(), overview["counts"]["none"].get<std::size_t>() +
                                            overview["counts"]["rejected"].get<std::size_t>());
}

} // namespace
} // namespace orvane::standin::testing
