// A period's product insights: rankings, sales below cost, the A/B/C concentration, idle stock
// and category shares. The stand-in has no sales history of its own for them, so each period's
// sales are worked out from the catalog by a fixed rule: nothing sold today, and over longer
// periods more of the same products, one of them at a loss, some never. Every card has data in
// the three longer periods; "today" shows the page of a period without sales.
#include "tools/stand_in_server/catalog_support.h"
#include "tools/stand_in_server/invoicing_rules.h" // hasPermission, forbidden

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>

namespace orvane::standin {

namespace {

// Makes up a period's sales from the catalog and reports on them, storing nothing, so the same
// catalog and period give the same answer. After the permission and period checks, one pass over
// the active products turns each into a Sold line, puts it on the idle list or leaves it out. The
// rankings, classes and totals are then worked out from the Sold lines, while the category shares
// also read the catalog again for capital. A Sold points at its product in the catalog, so it must
// not outlive it.
struct Sold
{
    const CatalogProduct* product = nullptr;
    double quantity = 0;
    std::int64_t revenue = 0;
    std::optional<std::int64_t> profit;
    bool estimated = false;
};

// How many of each product a period sells: none for "today", otherwise a share of the catalog.
int periodScale(const std::string& period)
{
    if (period == "7d")
        return 1;
    if (period == "month")
        return 4;
    if (period == "fiscal_year")
        return 30;
    // Unknown names also end here, so the caller must reject them first or they would pass for
    // "today".
    return 0;
}

// A null profit means that no cost is known, which is not the same as a profit of zero.
Json rankJson(const Sold& sold)
{
    Json item{{"product_id", sold.product->id},
              {"name", sold.product->name},
              {"unit", sold.product->unit},
              {"quantity", sold.quantity},
              {"revenue", sold.revenue},
              {"profit", sold.profit ? Json(*sold.profit) : Json(nullptr)},
              {"margin_percent", nullptr},
              {"cost_estimated", sold.estimated}};
    // Keeps one decimal: a profit of 200 on 1200 gives 166.67, rounded to 167, so 16.7. Zero
    // revenue leaves the margin null and avoids dividing by zero.
    if (sold.profit && sold.revenue > 0)
        item["margin_percent"] = std::round(1000.0 * static_cast<double>(*sold.profit) /
                                            static_cast<double>(sold.revenue)) /
                                 10.0;
    return item;
}

// The list is taken by value, so sorting it leaves the caller's order alone for the next ranking.
// Ties keep the order they came in, and the comparison must be strict, as the sort requires.
Json rankList(std::vector<Sold> sold, const std::function<bool(const Sold&, const Sold&)>& before,
              std::size_t limit = 5)
{
    std::stable_sort(sold.begin(), sold.end(), before);
    Json list = Json::array();
    for (std::size_t i = 0; i < sold.size() && i < limit; ++i)
        list.push_back(rankJson(sold[i]));
    return list;
}

Reply periodInsights(Call& call)
{
    if (!hasPermission(call, "reports.view"))
        return forbidden();
    const std::string period = call.request.get_param_value("period");
    if (period != "today" && period != "7d" && period != "month" && period != "fiscal_year") {
        FieldErrors errors;
        errors.add("period", "بازه‌ی زمانی معتبر نیست.");
        return errors.reply();
    }
    const int scale = periodScale(period);
    const CatalogData& catalog = call.business->catalog;

    std::vector<Sold> sold;
    std::vector<const CatalogProduct*> idle;
    std::int64_t withoutCost = 0;
    int index = 0;
    for (const auto& [id, product] : catalog.products) {
        if (!product.active)
            continue;
        // Counts active products only, starting at 1. Deactivating one therefore shifts the number
        // of those after it, and with it their quantities and which of them stay idle or sell at a
        // loss.
        ++index;
        // Every fifth product does not sell at all: the idle stock.
        if (scale == 0 || index % 5 == 0) {
            // Services, untracked goods and goods with no stock cannot be idle stock, so when
            // unsold they are on neither list.
            if (product.isGoods() && product.trackStock && product.stockQuantity > 0)
                idle.push_back(&product);
            continue;
        }
        Sold line;
        line.product = &product;
        // Gives 1 to 11 units times the scale, so a sold line is never empty. The third product in
        // a month has 21 % 11 + 1 = 11, times 4, so 44.
        line.quantity = static_cast<double>(((index * 7) % 11 + 1) * scale);
        // Every ninth sells below its cost.
        const std::int64_t cost =
            product.averageCost > 0 ? product.averageCost : product.purchasePrice.value_or(0);
        // Four fifths of the cost in whole numbers: a cost of 1000 sells at 800. Without a cost
        // there is nothing to undercut, so the sale price holds. The 45th product never gets here,
        // as it was already skipped as a fifth one.
        const std::int64_t price = index % 9 == 0 && cost > 0 ? cost * 4 / 5 : product.salePrice;
        line.revenue =
            static_cast<std::int64_t>(std::llround(line.quantity * static_cast<double>(price)));
        // Without a cost the profit stays unset, which keeps the line out of the profit and loss
        // rankings.
        if (cost > 0) {
            line.estimated = product.averageCost <= 0;
            line.profit =
                line.revenue -
                static_cast<std::int64_t>(std::llround(line.quantity * static_cast<double>(cost)));
        } else {
            ++withoutCost;
        }
        sold.push_back(line);
    }

    std::int64_t revenue = 0, profit = 0;
    for (const Sold& line : sold) {
        revenue += line.revenue;
        // Lines with no known cost add nothing here though their revenue is in the total, so
        // revenue minus profit is not the cost of all sales.
        profit += line.profit.value_or(0);
    }
    std::vector<Sold> costed;
    std::copy_if(sold.begin(), sold.end(), std::back_inserter(costed),
                 [](const Sold& line) { return line.profit.has_value(); });
    std::vector<Sold> loss;
    std::copy_if(sold.begin(), sold.end(), std::back_inserter(loss),
                 [](const Sold& line) { return line.profit && *line.profit < 0; });

    // A takes the products making the first 80 % of the revenue, B the next 15 %, C the rest.
    std::vector<Sold> byRevenue = sold;
    std::stable_sort(byRevenue.begin(), byRevenue.end(),
                     [](const Sold& a, const Sold& b) { return a.revenue > b.revenue; });
    struct Class
    {
        std::int64_t count = 0;
        std::int64_t revenue = 0;
    } a, b, c;
    std::int64_t running = 0;
    for (const Sold& line : byRevenue) {
        // The share is taken before the line's own revenue is added, so the product that crosses
        // 80 % still belongs to A. With revenues 700, 200 and 100 the shares are 0, 0.7 and 0.9,
        // giving A, A and B. With no revenue at all the share is 1 and every line goes to C.
        const double share =
            revenue > 0 ? static_cast<double>(running) / static_cast<double>(revenue) : 1;
        Class& into = share < 0.8 ? a : share < 0.95 ? b : c;
        ++into.count;
        into.revenue += line.revenue;
        running += line.revenue;
    }
    // In that example A holds 900 of 1000 and shows 90.0, B 10.0 and C 0.0. Each figure is rounded
    // by itself, so the three need not add up to exactly 100.
    auto classJson = [&](const Class& k) {
        return Json{{"count", k.count},
                    {"revenue_percent", revenue > 0
                                            ? std::round(1000.0 * static_cast<double>(k.revenue) /
                                                         static_cast<double>(revenue)) /
                                                  10.0
                                            : 0.0}};
    };

    Json idleItems = Json::array();
    std::int64_t idleValue = 0;
    for (std::size_t i = 0; i < idle.size(); ++i) {
        // The value covers the whole idle list, while the items stop at the first five in catalog
        // order.
        idleValue += idle[i]->stockValue();
        // The idle days come from the id and start at the 30 reported as the limit: id 7 gives 91
        // % 90 = 1, so 31.
        if (i < 5)
            idleItems.push_back({{"product_id", idle[i]->id},
                                 {"name", idle[i]->name},
                                 {"unit", idle[i]->unit},
                                 {"quantity", idle[i]->stockQuantity},
                                 {"value", idle[i]->stockValue()},
                                 {"idle_days", 30 + (idle[i]->id * 13) % 90}});
    }

    // Shares by each product's own category; products without one under a nameless entry.
    std::map<std::optional<std::int64_t>, std::pair<std::int64_t, std::int64_t>> shares;
    // The first of each pair is sales, the second capital.
    for (const Sold& line : sold)
        shares[line.product->categoryId].first += line.revenue;
    // Capital counts sold and idle stock alike, so it does not change with the period, and a
    // category without sales still appears if it holds stock.
    for (const auto& [id, product] : catalog.products)
        if (product.active && product.isGoods() && product.trackStock && product.stockQuantity > 0)
            shares[product.categoryId].second += product.stockValue();
    Json byCategory = Json::array();
    for (const auto& [categoryId, figures] : shares) {
        // An empty key sorts before any id, so products without a category come first. An id that
        // finds no category also gets a null name, but keeps its own entry.
        const CatalogCategory* category = categoryId ? catalog.category(*categoryId) : nullptr;
        byCategory.push_back({{"name", category ? Json(category->name) : Json(nullptr)},
                              {"sales", figures.first},
                              {"capital", figures.second}});
    }

    Json insights{
        {"period", period},
        {"totals",
         {{"revenue", revenue}, {"profit", profit}, {"sold_products_count", sold.size()}}},
        {"best_by_amount",
         rankList(sold, [](const Sold& x, const Sold& y) { return x.revenue > y.revenue; })},
        {"best_by_quantity",
         rankList(sold, [](const Sold& x, const Sold& y) { return x.quantity > y.quantity; })},
        {"most_profitable", rankList(costed,
                                     [](const Sold& x, const Sold& y) {
                                         return x.profit.value_or(0) > y.profit.value_or(0);
                                     })},
        {"below_cost",
         {{"count", loss.size()},
          {"items", rankList(loss,
                             [](const Sold& x, const Sold& y) {
                                 // Ascending order puts the largest loss first. The count beside
                                 // it takes in every loss, even past the five listed.
                                 return x.profit.value_or(0) < y.profit.value_or(0);
                             })}}},
        {"concentration",
         {{"products_count", sold.size()},
          {"classes", {{"a", classJson(a)}, {"b", classJson(b)}, {"c", classJson(c)}}}}},
        {"idle_stock",
         {{"days", 30}, {"count", idle.size()}, {"value", idleValue}, {"items", idleItems}}},
        {"by_category", byCategory},
        {"without_cost_count", withoutCost}};
    return {200, Json{{"data", insights}}};
}

} // namespace

void addCatalogPeriodInsightsRoutes(Routes& routes)
{
    routes.get(R"(/api/products/insights)", Access::business, periodInsights);
}

} // namespace orvane::standin
