/*
 * Builds the product snapshot and the product insights from parsed JSON. ProductInsights::fromJson
 * is the root of the larger tree and hands each nested object or list to the type that models it,
 * while ProductSnapshot is read on its own. Structure is strict and most figures are lenient: a
 * missing object or list throws, but an unreadable count or amount usually becomes 0. A zero in
 * these models can therefore mean either a real zero or a value that could not be read.
 */
#include "dashboard/models/product_insights.h"

#include "dashboard/models/dashboard_reading.h"

namespace orvane {

using namespace dashboard_read;
using json_read::requiredObject;
using json_read::requiredText;
using json_read::requireObject;

namespace {

// What a ranked product and an idle one both open with.
template<typename Item> void readInsightProduct(const Json& json, const char* record, Item& item)
{
    // An unreadable product id becomes 0 and the row is kept, so several such rows can share the
    // id 0; do not rely on it as a unique key. A missing name or unit rejects the row instead.
    item.productId = tolerantWhole(json, "product_id");
    item.name = requiredText(json, record, "name");
    item.unit = requiredText(json, record, "unit");
    item.quantity = tolerantDecimal(json, "quantity");
}

} // namespace

ProductSnapshot ProductSnapshot::fromJson(const Json& json)
{
    constexpr const char* record = "product snapshot";
    requireObject(json, record);
    ProductSnapshot snapshot;
    snapshot.goodsCount = tolerantWhole(json, "goods_count");
    snapshot.serviceCount = tolerantWhole(json, "service_count");
    snapshot.untrackedGoodsCount = tolerantWhole(json, "untracked_goods_count");
    snapshot.lowStockCount = tolerantWhole(json, "low_stock_count");
    snapshot.outOfStockCount = tolerantWhole(json, "out_of_stock_count");
    // The capital object itself is required although its figures are not: an empty object gives
    // four zeros, a missing one fails the snapshot.
    const Json& capital = requiredObject(json, record, "capital");
    snapshot.costValue = tolerantWhole(capital, "cost_value");
    snapshot.saleValue = tolerantWhole(capital, "sale_value");
    // Taken as sent, not worked out from the sale and cost values above, so the three need not add
    // up.
    snapshot.potentialProfit = tolerantWhole(capital, "potential_profit");
    snapshot.uncostedCount = tolerantWhole(capital, "uncosted_count");
    return snapshot;
}

ProductRankItem ProductRankItem::fromJson(const Json& json)
{
    constexpr const char* record = "ranked product";
    requireObject(json, record);
    ProductRankItem item;
    readInsightProduct(json, record, item);
    item.revenue = tolerantWhole(json, "revenue");
    // Null or a missing key stays empty, which keeps an unknown profit apart from a profit of 0;
    // the margin below follows the same rule. Both are stricter than the revenue, since a number
    // sent as text is not accepted.
    item.profit = json_read::optionalInteger(json, record, "profit", json_read::Integer::truncated);
    item.marginPercent = optionalDecimal(json, record, "margin_percent");
    // Without the flag the cost counts as not estimated.
    item.costEstimated = json_read::optionalBool(json, record, "cost_estimated").value_or(false);
    return item;
}

BelowCostSummary BelowCostSummary::fromJson(const Json& json)
{
    constexpr const char* record = "below cost";
    requireObject(json, record);
    BelowCostSummary summary;
    summary.count = tolerantWhole(json, "count");
    // The list is required even when the count is 0, so an answer with nothing below cost has to
    // send an empty list.
    summary.items = json_read::requiredListOf<ProductRankItem>(json, record, "items");
    return summary;
}

ConcentrationClass ConcentrationClass::fromJson(const Json& json)
{
    requireObject(json, "concentration class");
    ConcentrationClass item;
    item.count = tolerantWhole(json, "count");
    // Read as a decimal so the fraction survives: 62.5 stays 62.5, and so does the text "62.5".
    item.revenuePercent = tolerantDecimal(json, "revenue_percent");
    return item;
}

SalesConcentration SalesConcentration::fromJson(const Json& json)
{
    constexpr const char* record = "concentration";
    requireObject(json, record);
    SalesConcentration concentration;
    concentration.productsCount = tolerantWhole(json, "products_count");
    const Json& classes = requiredObject(json, record, "classes");
    // All three objects must be there, but each may be empty and then reads as count 0 and 0
    // percent. Nothing checks that the percentages add up to 100 or that the counts match the
    // products count.
    concentration.a = ConcentrationClass::fromJson(requiredObject(classes, record, "a"));
    concentration.b = ConcentrationClass::fromJson(requiredObject(classes, record, "b"));
    concentration.c = ConcentrationClass::fromJson(requiredObject(classes, record, "c"));
    return concentration;
}

IdleStockItem IdleStockItem::fromJson(const Json& json)
{
    constexpr const char* record = "idle stock item";
    requireObject(json, record);
    IdleStockItem item;
    readInsightProduct(json, record, item);
    item.value = tolerantWhole(json, "value");
    item.idleDays = tolerantWhole(json, "idle_days");
    return item;
}

IdleStock IdleStock::fromJson(const Json& json)
{
    constexpr const char* record = "idle stock";
    requireObject(json, record);
    IdleStock idle;
    // This is one figure for the whole record, while idleDays in each item belongs to that product
    // alone.
    idle.days = tolerantWhole(json, "days");
    idle.count = tolerantWhole(json, "count");
    idle.value = tolerantWhole(json, "value");
    idle.items = json_read::requiredListOf<IdleStockItem>(json, record, "items");
    return idle;
}

CategoryShare CategoryShare::fromJson(const Json& json)
{
    constexpr const char* record = "category share";
    requireObject(json, record);
    CategoryShare share;
    // The name is optional, so a share without one is kept with its sales and capital instead of
    // failing the whole answer.
    share.name = json_read::optionalText(json, record, "name");
    share.sales = tolerantWhole(json, "sales");
    share.capital = tolerantWhole(json, "capital");
    return share;
}

ProductInsights ProductInsights::fromJson(const Json& json)
{
    constexpr const char* record = "product insights";
    requireObject(json, record);
    ProductInsights insights;
    // Called for its check alone: an answer without a period text is refused, but any text passes,
    // as it is not compared with the period requested.
    requiredText(json, record, "period"); // the period asked for; not kept
    const Json& totals = requiredObject(json, record, "totals");
    insights.revenue = tolerantWhole(totals, "revenue");
    // An unreadable total profit becomes 0 here, whereas the profit of a ranked product can stay
    // empty.
    insights.profit = tolerantWhole(totals, "profit");
    insights.soldProductsCount = tolerantWhole(totals, "sold_products_count");
    // The three rankings are read independently, so a product found in more than one has a
    // separate entry in each, and changing one entry leaves the others as they are.
    insights.bestByAmount =
        json_read::requiredListOf<ProductRankItem>(json, record, "best_by_amount");
    insights.bestByQuantity =
        json_read::requiredListOf<ProductRankItem>(json, record, "best_by_quantity");
    insights.mostProfitable =
        json_read::requiredListOf<ProductRankItem>(json, record, "most_profitable");
    // requiredObject finds the nested object and fails if it is absent; the called fromJson checks
    // the type again because it can also be used on its own.
    insights.belowCost = BelowCostSummary::fromJson(requiredObject(json, record, "below_cost"));
    insights.concentration =
        SalesConcentration::fromJson(requiredObject(json, record, "concentration"));
    insights.idleStock = IdleStock::fromJson(requiredObject(json, record, "idle_stock"));
    insights.byCategory = json_read::requiredListOf<CategoryShare>(json, record, "by_category");
    // Read from the root object, not from totals like the figures at the top.
    insights.withoutCostCount = tolerantWhole(json, "without_cost_count");
    return insights;
}

} // namespace orvane
