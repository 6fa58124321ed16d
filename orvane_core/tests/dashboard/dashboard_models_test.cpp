/*
 * Feeds hand-built JSON answers to the dashboard models' fromJson readers and checks what each one
 * tolerates and refuses. The helper functions return a fresh valid answer per call; a test reads
 * it as it is, or alters one spot and passes it to readFault, which turns the outcome into
 * "shape", "text" or "read". A shape fault means a member is absent or of the wrong JSON type, and
 * a text fault means a string arrived but could not be read as a date. Tolerance differs by model
 * and by field: a number sent as text is accepted in some places and refused in others, so
 * loosening a shared reader can break tests of another model.
 */
#include "api/json_read.h"
#include "dashboard/models/dashboard_models.h"
#include "dashboard/models/product_insights.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

// Leaves out overdue_payable_total and aging so that their defaults can be tested, and gives one
// party id as a number and the other as text.
Json debtorsJson()
{
    return Json{{"receivable_total", 900},
                {"payable_total", 300.7},
                {"overdue_total", 120},
                {"top_debtors",
                 Json::array({Json{{"party_id", 42}, {"name", "رستوران"}, {"balance", 500}},
                              Json{{"party_id", "p-7"}, {"name", "کافه"}, {"balance", 400}}})}};
}

// The period is taken as Json rather than as a string so that tests can also pass a number or
// null. The two outer dates differ on purpose: "from" is a bare date, "to" carries a time and an
// offset.
Json trendsJson(const Json& period)
{
    return Json{{"period", period},
                {"from", "2025-03-21"},
                {"to", "2025-04-20T23:59:59+03:30"},
                {"sales",
                 {{"total", 1000},
                  {"previous_total", 800},
                  {"change_percent", 25.5},
                  {"series", Json::array({Json{{"label", "هفته ۱"},
                                               {"from", "2025-03-21"},
                                               {"to", "2025-03-27"},
                                               {"total", 1000}}})}}},
                {"sales_vs_purchases", Json::array({Json{{"label", "فروردین"},
                                                         {"from", "2025-03-21"},
                                                         {"to", "2025-04-20"},
                                                         {"sales", 1000},
                                                         {"purchases", 600}}})}};
}

TEST(DashboardPeriodTest, WireValuesBothWaysAndAnUnknownPeriodIsAMonth)
{
    const struct
    {
        DashboardPeriod period;
        const char* wire;
    } cases[] = {{DashboardPeriod::today, "today"},
                 {DashboardPeriod::sevenDays, "7d"},
                 {DashboardPeriod::month, "month"},
                 {DashboardPeriod::fiscalYear, "fiscal_year"}};
    // Each pair is checked in both directions, so a wire value changed in the writer but not in
    // the reader fails here.
    for (const auto& c : cases) {
        EXPECT_EQ(toWire(c.period), QLatin1String(c.wire));
        EXPECT_EQ(DashboardTrends::fromJson(trendsJson(c.wire)).period, c.period) << c.wire;
    }
    // Matching is exact and case-sensitive: "7D" is not "7d". A value of the wrong type also falls
    // back to the month instead of raising a fault, unlike the other members of this answer.
    for (const Json& other : {Json("7D"), Json("year"), Json(7), Json(nullptr)})
        EXPECT_EQ(DashboardTrends::fromJson(trendsJson(other)).period, DashboardPeriod::month)
            << other.dump();
}

TEST(DashboardTrendsReadTest, DatesChangeAndSeries)
{
    Json json = trendsJson("7d");
    const DashboardTrends trends = DashboardTrends::fromJson(json);
    // A date without a time becomes midnight in local time, which is what this QDateTime
    // constructor uses.
    EXPECT_EQ(trends.from, QDateTime(QDate(2025, 3, 21), QTime(0, 0)));
    // 23:59:59 at +03:30 is 20:29:59 UTC. Comparing in UTC keeps the check independent of the time
    // zone of the machine running it.
    EXPECT_EQ(trends.to.toUTC(), QDateTime(QDate(2025, 4, 20), QTime(20, 29, 59), Qt::UTC));
    EXPECT_EQ(trends.sales.changePercent, 25.5);
    ASSERT_EQ(trends.salesVsPurchases.size(), 1u);
    EXPECT_EQ(trends.salesVsPurchases[0].purchases, 600);

    // Null and absent both mean "no change known" and must stay distinct from a change of 0. A
    // text in the same place is a fault, as the table below shows.
    json["sales"]["change_percent"] = nullptr;
    EXPECT_EQ(DashboardTrends::fromJson(json).sales.changePercent, std::nullopt);
    json["sales"].erase("change_percent");
    EXPECT_EQ(DashboardTrends::fromJson(json).sales.changePercent, std::nullopt);
}

// The first failure of a read: its kind, or "read" when it succeeded.
template<typename T> std::string readFault(const Json& json)
{
    // Only MalformedAnswer is turned into a word. Any other exception leaves the helper and fails
    // the calling test.
    try {
        T::fromJson(json);
    } catch (const MalformedAnswer& malformed) {
        // Every fault other than shape is reported as "text", so a new kind of fault would show up
        // under that word until it is told apart here.
        return malformed.fault() == MalformedAnswer::Fault::shape ? "shape" : "text";
    }
    return "read";
}

TEST(DashboardTrendsReadTest, ShapesFailAsShapesAndUnreadableDatesAsText)
{
    // Each row makes one change to an otherwise valid answer, so the fault can come from that
    // change alone. "2025-02-30" has the form of a date but names no existing day, and therefore
    // counts as a text fault, while a number in place of a date is a shape fault.
    const struct
    {
        const char* name;
        std::function<void(Json&)> change;
        const char* fault;
    } cases[] = {
        {"no sales", [](Json& j) { j.erase("sales"); }, "shape"},
        {"sales as a list", [](Json& j) { j["sales"] = Json::array(); }, "shape"},
        {"a text total", [](Json& j) { j["sales"]["total"] = "1000"; }, "shape"},
        {"a null previous total", [](Json& j) { j["sales"]["previous_total"] = nullptr; }, "shape"},
        {"a text change", [](Json& j) { j["sales"]["change_percent"] = "25"; }, "shape"},
        {"a point that is no object", [](Json& j) { j["sales"]["series"][0] = 1; }, "shape"},
        {"a month without label", [](Json& j) { j["sales_vs_purchases"][0].erase("label"); },
         "shape"},
        {"a missing from", [](Json& j) { j.erase("from"); }, "shape"},
        {"a numeric to", [](Json& j) { j["to"] = 20250420; }, "shape"},
        {"a from that is no date", [](Json& j) { j["from"] = "اول فروردین"; }, "text"},
        {"a point's to that is no date",
         [](Json& j) { j["sales"]["series"][0]["to"] = "2025-02-30"; }, "text"},
        {"a decimal total is truncated", [](Json& j) { j["sales"]["total"] = 1000.9; }, "read"},
    };
    for (const auto& c : cases) {
        // Built anew for each row; a shared object would carry the damage of one row into the
        // next.
        Json json = trendsJson("month");
        c.change(json);
        EXPECT_EQ(readFault<DashboardTrends>(json), c.fault) << c.name;
    }
    Json truncated = trendsJson("month");
    // Truncation goes towards zero: -1000.9 gives -1000, where rounding down would give -1001.
    truncated["sales"]["total"] = -1000.9;
    EXPECT_EQ(DashboardTrends::fromJson(truncated).sales.total, -1000);
}

TEST(ReceivablesReadTest, DefaultsDebtorIdsAndAging)
{
    const ReceivablesPayablesSummary summary = ReceivablesPayablesSummary::fromJson(debtorsJson());
    // The payload's 300.7 loses its fraction. The two checks after it cover members that the
    // payload lacks, which read as zero and as a default aging.
    EXPECT_EQ(summary.payableTotal, 300);
    EXPECT_EQ(summary.overduePayableTotal, 0);
    EXPECT_EQ(summary.aging, OverdueAging{});
    ASSERT_EQ(summary.topDebtors.size(), 2u);
    // A numeric id is turned into text, so both forms end up in the same string member.
    EXPECT_EQ(summary.topDebtors[0].partyId, QStringLiteral("42"));
    EXPECT_EQ(summary.topDebtors[1].partyId, QStringLiteral("p-7"));

    Json json = debtorsJson();
    // Covers four buckets at once: 10 is read as it is, the null one and the one left out become
    // 0, and 7.9 is cut to 7, giving {10, 0, 0, 7}.
    json["aging"] = Json{{"1_30", 10}, {"31_60", nullptr}, {"over_90", 7.9}};
    json["overdue_payable_total"] = 55;
    const auto aged = ReceivablesPayablesSummary::fromJson(json);
    EXPECT_EQ(aged.aging, (OverdueAging{10, 0, 0, 7}));
    EXPECT_EQ(aged.overduePayableTotal, 55);
    json["aging"] = nullptr;
    EXPECT_EQ(ReceivablesPayablesSummary::fromJson(json).aging, OverdueAging{});

    // These keys have no default: without one of them the whole summary is refused, unlike aging
    // and overdue_payable_total above.
    for (const char* key : {"receivable_total", "overdue_total", "top_debtors"}) {
        Json broken = debtorsJson();
        broken.erase(key);
        EXPECT_EQ(readFault<ReceivablesPayablesSummary>(broken), "shape") << key;
    }
    // A null bucket counts as 0, but a text is refused even when it holds a number.
    Json textAging = debtorsJson();
    textAging["aging"] = Json{{"1_30", "10"}};
    EXPECT_EQ(readFault<ReceivablesPayablesSummary>(textAging), "shape");
}

TEST(LowStockReadTest, QuantitiesAreToleratedIdsAndNamesAreNot)
{
    // Quantities may come as numbers or as text. Text is trimmed, so " 3 " gives 3, and whatever
    // cannot be read as a number, including blanks, null, a list and a boolean, gives 0 instead of
    // a fault.
    const struct
    {
        Json stock;
        double read;
    } quantities[] = {{"12.5", 12.5}, {" 3 ", 3},      {12.5, 12.5}, {"دوازده", 0},
                      {"", 0},        {"   ", 0},      {nullptr, 0}, {Json::array(), 0},
                      {true, 0},      {"-2.25", -2.25}};
    for (const auto& c : quantities) {
        const Json item{{"id", 1}, {"name", "شیر"}, {"unit", "عدد"}, {"stock_quantity", c.stock}};
        const LowStockItem read = LowStockItem::fromJson(item);
        EXPECT_EQ(read.stockQuantity, c.read) << c.stock.dump();
        // A missing minimum stays empty rather than becoming 0, so "no minimum set" can be told
        // from "minimum of zero".
        EXPECT_EQ(read.minStock, std::nullopt);
    }
    // The minimum also accepts a number as text. The item has no stock_quantity at all, and
    // reading it still succeeds.
    const Json withMin{{"id", 1}, {"name", "شیر"}, {"unit", "عدد"}, {"min_stock", "4"}};
    EXPECT_EQ(LowStockItem::fromJson(withMin).minStock, 4.0);

    // In turn: a fractional id, an id as text, no name, and a null unit. Each is wrapped in a
    // list, which also shows that one bad item fails the whole summary rather than being skipped.
    for (const Json& bad :
         {Json{{"id", 1.5}, {"name", "شیر"}, {"unit", "عدد"}},
          Json{{"id", "1"}, {"name", "شیر"}, {"unit", "عدد"}}, Json{{"id", 1}, {"unit", "عدد"}},
          Json{{"id", 1}, {"name", "شیر"}, {"unit", nullptr}}})
        EXPECT_EQ(readFault<LowStockSummary>(Json{{"count", 1}, {"items", Json::array({bad})}}),
                  "shape")
            << bad.dump();
    // This count must be a real number, whereas the count of the at-risk customers below is
    // accepted as text.
    EXPECT_EQ(readFault<LowStockSummary>(Json{{"count", "1"}, {"items", Json::array()}}), "shape");
}

TEST(AtRiskReadTest, TolerantCountsAndARequiredLastDate)
{
    // The id and the days arrive as text, the revenue is unreadable, and the typical gap is left
    // out; none of these stops the read.
    const Json customer{{"party_id", "8"},
                        {"name", "نانوایی"},
                        {"days_since_last", " 45 "},
                        {"last_date", "2025-02-01"},
                        {"lifetime_revenue", "n/a"}};
    const AtRiskCustomers read =
        AtRiskCustomers::fromJson(Json{{"count", "2.9"}, {"items", Json::array({customer})}});
    // "2.9" is cut to 2. The count is the server's own figure and is not derived from the list,
    // which holds one item here.
    EXPECT_EQ(read.count, 2);
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].partyId, 8);
    EXPECT_EQ(read.items[0].daysSinceLast, 45);
    EXPECT_EQ(read.items[0].typicalGapDays, 0);

    // An absent list and a null list both read as empty, and the second answer has no count
    // either.
    EXPECT_TRUE(AtRiskCustomers::fromJson(Json{{"count", 0}}).items.empty());
    EXPECT_TRUE(AtRiskCustomers::fromJson(Json{{"items", nullptr}}).items.empty());

    Json undated = customer;
    // Among tolerant fields the last date is strict. Leaving it out is a shape fault, and a word
    // that is no date is a text fault.
    undated.erase("last_date");
    EXPECT_EQ(readFault<AtRiskCustomers>(Json{{"items", Json::array({undated})}}), "shape");
    undated["last_date"] = "دیروز";
    EXPECT_EQ(readFault<AtRiskCustomers>(Json{{"items", Json::array({undated})}}), "text");
}

// Several optional members are left out: profit and margin of the ranked product, the revenue
// share of classes b and c, the count of idle stock and the name of the category. Numbers appear
// both as numbers and as text.
Json insightsJson()
{
    const Json rank{{"product_id", 3},
                    {"name", "شیر"},
                    {"unit", "عدد"},
                    {"quantity", "2.5"},
                    {"revenue", 1000}};
    return Json{{"period", "month"},
                {"totals", {{"revenue", "1000"}, {"profit", 200}, {"sold_products_count", 3}}},
                {"best_by_amount", Json::array({rank})},
                {"best_by_quantity", Json::array()},
                {"most_profitable", Json::array()},
                {"below_cost", {{"count", 0}, {"items", Json::array()}}},
                {"concentration",
                 {{"products_count", 3},
                  {"classes",
                   {{"a", {{"count", 1}, {"revenue_percent", "80.5"}}},
                    {"b", {{"count", 1}}},
                    {"c", {{"count", 1}}}}}}},
                {"idle_stock", {{"days", 60}, {"items", Json::array()}}},
                {"by_category", Json::array({Json{{"category_id", nullptr}, {"sales", 10}}})}};
}

TEST(ProductInsightsReadTest, RanksSharesAndTheRequiredObjects)
{
    const ProductInsights insights = ProductInsights::fromJson(insightsJson());
    EXPECT_EQ(insights.revenue, 1000);
    ASSERT_EQ(insights.bestByAmount.size(), 1u);
    const ProductRankItem& rank = insights.bestByAmount[0];
    EXPECT_EQ(rank.quantity, 2.5);
    // Missing profit and margin stay empty instead of reading as 0, which would claim that the
    // product earns nothing.
    EXPECT_EQ(rank.profit, std::nullopt);
    EXPECT_EQ(rank.marginPercent, std::nullopt);
    EXPECT_FALSE(rank.costEstimated);
    EXPECT_EQ(insights.concentration.a.revenuePercent, 80.5);
    EXPECT_EQ(insights.idleStock.count, 0);
    ASSERT_EQ(insights.byCategory.size(), 1u);
    EXPECT_EQ(insights.byCategory[0].name, std::nullopt);

    // Removing any one of these makes the answer unreadable. An absent period is a fault here,
    // although in the trends an unknown period value falls back to the month.
    for (const char* key : {"period", "totals", "below_cost", "concentration", "idle_stock"}) {
        Json json = insightsJson();
        json.erase(key);
        EXPECT_EQ(readFault<ProductInsights>(json), "shape") << key;
    }
    Json noClass = insightsJson();
    noClass["concentration"]["classes"].erase("b");
    EXPECT_EQ(readFault<ProductInsights>(noClass), "shape");
    // The same item has its quantity as the text "2.5" and is accepted, so tolerance for text is
    // decided field by field.
    Json textProfit = insightsJson();
    textProfit["best_by_amount"][0]["profit"] = "200";
    EXPECT_EQ(readFault<ProductInsights>(textProfit), "shape") << "profit is an optional number";
}

TEST(ProductSnapshotReadTest, CountsAsTextsAndARequiredCapital)
{
    // Whole numbers may arrive as text or with a decimal point: "1500000" and 2000000.0 both
    // become integers. Counts that are left out read as 0.
    const ProductSnapshot snapshot = ProductSnapshot::fromJson(
        Json{{"goods_count", "12"},
             {"service_count", 4},
             {"capital", {{"cost_value", "1500000"}, {"sale_value", 2000000.0}}}});
    EXPECT_EQ(snapshot.goodsCount, 12);
    EXPECT_EQ(snapshot.serviceCount, 4);
    EXPECT_EQ(snapshot.lowStockCount, 0);
    EXPECT_EQ(snapshot.costValue, 1500000);
    EXPECT_EQ(snapshot.saleValue, 2000000);
    EXPECT_EQ(snapshot.uncostedCount, 0);
    // The capital object has no default, whether it is absent or null.
    EXPECT_EQ(readFault<ProductSnapshot>(Json{{"goods_count", 1}}), "shape");
    EXPECT_EQ(readFault<ProductSnapshot>(Json{{"capital", nullptr}}), "shape");
}

} // namespace
} // namespace orvane
