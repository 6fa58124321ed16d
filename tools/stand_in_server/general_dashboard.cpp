// The home dashboard and the catalog's product insights, worked out from the invoices, the
// parties and the catalog as they stand, so the figures agree with the invoice lists.

#include "tools/stand_in_server/accounting_ledger.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

namespace orvane::standin {

// Named, not anonymous: the stand-in compiles in unity batches.
namespace dashboard_routes {

using std::chrono::days;

// A decimal as servers write them: a text with three places.
std::string decimalText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// A span of days with both ends included: from the 14th to the 20th holds 7 days, hence the + 1 in
// length(). A single day is {day, day}, with length 1.
struct Range
{
    Day from, to;
    bool holds(Day day) const { return day >= from && day <= to; }
    std::int64_t length() const { return (to - from).count() + 1; }
};

// The first day of the Jalali month that holds the day, which seldom falls on the first of a
// Gregorian month.
Day jalaliMonthStart(Day day)
{
    const JalaliDate date = toJalali(day);
    return fromJalali(date.year, date.month, 1);
}

std::string dayLabel(Day day)
{
    const JalaliDate date = toJalali(day);
    return std::to_string(date.day) + " " + jalaliMonthName(date.month);
}

// The range of a period and the one of the same length before it; nothing for another text.
std::optional<std::pair<Range, Range>> periodRanges(Store& store, Business& business,
                                                    const std::string& period)
{
    // The ranges end at today, or earlier when the fiscal year has already closed. "7d" goes back
    // 6 days because today is one of the seven.
    const Day now = today(store);
    Range range;
    if (period == "today")
        range = {now, now};
    else if (period == "7d")
        range = {now - days(6), now};
    else if (period == "month")
        range = {jalaliMonthStart(now), now};
    else if (period == "fiscal_year") {
        const FiscalYearRecord& year = currentFiscalYear(store, business);
        range = {year.start, std::min(year.end, now)};
    } else
        return std::nullopt;
    // The earlier range ends the day before this one starts and has the same length: 14 to 20 is
    // compared with 7 to 13. For "month" on the 10th, that means the ten days before the month,
    // not the whole month before.
    const Range previous{range.from - days(range.length()), range.from - days(1)};
    return std::make_pair(range, previous);
}

// Sales less sales returns of the issued invoices dated within the range; purchases likewise.
std::int64_t netOf(const Business& business, const Range& range, const std::string& type,
                   const std::string& returnType)
{
    std::int64_t total = 0;
    // Drafts and cancelled invoices count for nothing, and the invoice's own date decides, not the
    // day it was issued. With sales of 500 and 300 and a return of 100 in the range, the result is
    // 700; it goes below zero when returns outweigh sales.
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        if (!isIssuedStatus(invoice.status) || !range.holds(invoice.date))
            continue;
        if (invoice.type == type)
            total += invoice.total;
        else if (invoice.type == returnType)
            total -= invoice.total;
    }
    return total;
}

std::int64_t salesIn(const Business& business, const Range& range)
{
    return netOf(business, range, "sales", "sales_return");
}

Json rangeJson(const std::string& label, const Range& range)
{
    return Json{{"label", label}, {"from", dayText(range.from)}, {"to", dayText(range.to)}};
}

Reply trends(Call& call)
{
    const std::string period = call.request.get_param_value("period");
    const auto ranges = periodRanges(call.store, *call.business, period);
    if (!ranges) {
        FieldErrors errors;
        errors.add("period", "بازه‌ی زمانی معتبر نیست.");
        return errors.reply();
    }
    const auto& [range, previous] = *ranges;
    const Business& business = *call.business;
    Json series = Json::array();
    if (period == "fiscal_year") {
        // One point for each Jalali month the range touches. The slice starts at range.from, which
        // may lie inside a month, and then jumps to the first of the next month, so the loop moves
        // forward on every round and ends past range.to.
        for (Day start = range.from; start <= range.to;) {
            const JalaliDate month = toJalali(start);
            // Month 12 has no month 13 to go to, so it rolls over to month 1 of the next year.
            const Day next = month.month == 12 ? fromJalali(month.year + 1, 1, 1)
                                               : fromJalali(month.year, month.month + 1, 1);
            // The last slice is cut at range.to, so the points together cover exactly the range
            // and add up to its total.
            const Range slice{start, std::min(range.to, next - days(1))};
            Json point = rangeJson(jalaliMonthName(month.month), slice);
            point["total"] = salesIn(business, slice);
            series.push_back(std::move(point));
            start = next;
        }
    } else {
        // The shorter periods get a point for each day, with days without sales as zero, so the
        // series has no gaps.
        for (Day day = range.from; day <= range.to; day += days(1)) {
            Json point = rangeJson(dayLabel(day), {day, day});
            point["total"] = salesIn(business, {day, day});
            series.push_back(std::move(point));
        }
    }
    const std::int64_t total = salesIn(business, range);
    const std::int64_t before = salesIn(business, previous);
    Json months = Json::array();
    Day monthStart = jalaliMonthStart(today(call.store));
    std::vector<Range> lastMonths;
    // Walks back from the current month, newest first. The current month ends today; an earlier
    // one ends the day before the month already stored after it, which is why `back()` is read
    // only from the second round on.
    for (int i = 0; i < 6; ++i) {
        const Range month{monthStart,
                          i == 0 ? today(call.store) : lastMonths.back().from - days(1)};
        lastMonths.push_back(month);
        monthStart = jalaliMonthStart(monthStart - days(1));
    }
    // The months were gathered newest first, so they are read backwards to go out oldest first.
    // They don't depend on the period asked for.
    for (auto it = lastMonths.rbegin(); it != lastMonths.rend(); ++it) {
        Json month = rangeJson(jalaliMonthName(toJalali(it->from).month), *it);
        month["sales"] = salesIn(business, *it);
        month["purchases"] = netOf(business, *it, "purchase", "purchase_return");
        months.push_back(std::move(month));
    }
    // The change is measured against the earlier range: 250 after 200 gives 50 * 100 / 200 = 25.
    // Without positive earlier sales there is no base to divide by, so the percentage is null
    // rather than zero.
    return dataReply(
        Json{{"period", period},
             {"from", dayText(range.from)},
             {"to", dayText(range.to)},
             {"sales",
              {{"total", total},
               {"previous_total", before},
               {"change_percent",
                before > 0 ? Json(double(total - before) * 100.0 / double(before)) : Json(nullptr)},
               {"series", std::move(series)}}},
             {"sales_vs_purchases", std::move(months)}});
}

Reply receivablesPayables(Call& call)
{
    // The parties' accounts in the ledger: what they owe and are owed, money on account included,
    // and the part of it overdue.
    const Business& business = *call.business;
    const Day now = today(call.store);
    // The ledger is worked out once and handed to partyFiguresIn for each party, instead of being
    // built again on every round of the loop.
    const std::vector<PostedEntry> ledger = ledgerOf(business);
    std::int64_t receivable = 0, payable = 0, overdue = 0, overduePayable = 0;
    std::array<std::int64_t, 4> buckets{};
    std::vector<std::pair<std::int64_t, const PartyRecord*>> debtors;
    for (const auto& [id, party] : business.invoicing.parties) {
        const PartyFigures figures = partyFiguresIn(business, ledger, party, now);
        receivable += figures.receivable;
        payable += figures.payable;
        overdue += figures.overdueReceivable;
        overduePayable += figures.overduePayable;
        // The buckets are added by position, so the order of receivableAging has to match the
        // labels in the reply: 0 is "1_30", 1 is "31_60", 2 is "61_90" and 3 is "over_90".
        for (std::size_t i = 0; i < buckets.size(); ++i)
            buckets[i] += figures.receivableAging[i];
        // Only a balance above zero makes a debtor; parties who are owed money, or are even, stay
        // out of the top list. The pointers lead into the business's own parties, which do not
        // change during the call.
        if (figures.balance > 0)
            debtors.emplace_back(figures.balance, &party);
    }
    // Largest debt first. The stable sort leaves parties with equal balances in the order they
    // were walked, so the five shown do not change from call to call.
    std::stable_sort(debtors.begin(), debtors.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    Json top = Json::array();
    for (std::size_t i = 0; i < debtors.size() && i < 5; ++i)
        top.push_back(Json{{"party_id", debtors[i].second->id},
                           {"name", debtors[i].second->name},
                           {"balance", debtors[i].first}});
    return dataReply(Json{{"receivable_total", receivable},
                          {"payable_total", payable},
                          {"overdue_total", overdue},
                          {"overdue_payable_total", overduePayable},
                          {"top_debtors", std::move(top)},
                          {"aging",
                           {{"1_30", buckets[0]},
                            {"31_60", buckets[1]},
                            {"61_90", buckets[2]},
                            {"over_90", buckets[3]}}}});
}

Reply atRiskCustomers(Call& call)
{
    const Business& business = *call.business;
    const Day now = today(call.store);
    Json items = Json::array();
    for (const auto& [partyId, party] : business.invoicing.parties) {
        if (party.type == "supplier" || !party.active)
            continue;
        std::vector<Day> dates;
        // Adds up sales totals over all dates; sales returns are not taken off, as only invoices
        // of type "sales" are read.
        std::int64_t revenue = 0;
        for (const auto& [id, invoice] : business.invoicing.invoices) {
            if (invoice.partyId == partyId && invoice.type == "sales" &&
                isIssuedStatus(invoice.status)) {
                dates.push_back(invoice.date);
                revenue += invoice.total;
            }
        }
        // One sale has no gap to measure, and the division below would be by zero.
        if (dates.size() < 2)
            continue;
        std::sort(dates.begin(), dates.end());
        // The usual gap is the span from first to last sale over the number of steps between them.
        // Sales on days 0, 10 and 30 give 30 / 2 = 15 days; the integer division drops any
        // fraction.
        const std::int64_t gap =
            (dates.back() - dates.front()).count() / static_cast<std::int64_t>(dates.size() - 1);
        const std::int64_t since = (now - dates.back()).count();
        // At risk means silent for more than one and a half times the usual gap, written in whole
        // numbers. With a gap of 15, 22 days give 44 against 45 and pass, while 23 days give 46
        // and are listed. A gap of zero, as when all sales fall on one day, says nothing and is
        // skipped.
        if (gap <= 0 || since * 2 <= gap * 3)
            continue;
        // Counts as texts, as some servers write them.
        items.push_back(Json{{"party_id", partyId},
                             {"name", party.name},
                             {"days_since_last", std::to_string(since)},
                             {"typical_gap_days", gap},
                             {"last_date", dayText(dates.back())},
                             {"lifetime_revenue", std::to_string(revenue)}});
    }
    // The size is read before the list is moved away, because the parts of a braced list are
    // evaluated from left to right. Keep "count" ahead of "items".
    return dataReply(Json{{"count", items.size()}, {"items", std::move(items)}});
}

Reply lowStock(Call& call)
{
    std::vector<const CatalogProduct*> low;
    for (const auto& [id, product] : call.business->catalog.products) {
        if (product.active && product.isLowStock())
            low.push_back(&product);
    }
    // The smallest quantity left comes first, whatever the unit or the minimum; equal quantities
    // keep the catalog's order.
    std::stable_sort(low.begin(), low.end(), [](const auto* a, const auto* b) {
        return a->stockQuantity < b->stockQuantity;
    });
    Json items = Json::array();
    for (std::size_t i = 0; i < low.size() && i < 10; ++i)
        items.push_back(Json{{"id", low[i]->id},
                             {"name", low[i]->name},
                             {"unit", low[i]->unit},
                             {"stock_quantity", decimalText(low[i]->stockQuantity)},
                             {"min_stock", low[i]->minStock ? Json(decimalText(*low[i]->minStock))
                                                            : Json(nullptr)}});
    // The count covers every low product, while the items stop at ten, so the two may differ.
    return dataReply(Json{{"count", low.size()}, {"items", std::move(items)}});
}

// ---- Product insights ----

std::int64_t unitCostOf(const CatalogProduct& product)
{
    return product.averageCost > 0 ? product.averageCost : product.purchasePrice.value_or(0);
}

// What one product sold within the range. An empty profit means the cost is unknown, which is not
// the same as a profit of zero: rankJson writes it as null, and the profit ranking and the
// below-cost list leave it out.
struct ProductSales
{
    const CatalogProduct* product = nullptr;
    double quantity = 0;
    std::int64_t revenue = 0;
    std::optional<std::int64_t> profit;
};

// The margin is profit over revenue: 50 on 200 is 25 percent. It is null without a known profit,
// or with a revenue of zero, which cannot be divided by.
Json rankJson(const ProductSales& sales)
{
    const auto& product = *sales.product;
    return Json{{"product_id", product.id},
                {"name", product.name},
                {"unit", product.unit},
                {"quantity", decimalText(sales.quantity)},
                {"revenue", sales.revenue},
                {"profit", sales.profit ? Json(*sales.profit) : Json(nullptr)},
                {"margin_percent", sales.profit && sales.revenue != 0
                                       ? Json(double(*sales.profit) * 100.0 / double(sales.revenue))
                                       : Json(nullptr)},
                {"cost_estimated", product.averageCost == 0 && sales.profit.has_value()}};
}

// Takes its own copy of the list, so the same one can be ranked several ways. `keep` filters
// before the sort, which lets `less` rely on it: the profit ranking dereferences `profit` and
// would be undefined on an entry without one.
template<typename Less>
Json topFive(std::vector<ProductSales> sold, Less less,
             const std::function<bool(const ProductSales&)>& keep = {})
{
    if (keep)
        sold.erase(
            std::remove_if(sold.begin(), sold.end(), [&](const auto& s) { return !keep(s); }),
            sold.end());
    std::stable_sort(sold.begin(), sold.end(), less);
    Json items = Json::array();
    for (std::size_t i = 0; i < sold.size() && i < 5; ++i)
        items.push_back(rankJson(sold[i]));
    return items;
}

Reply productInsights(Call& call)
{
    const std::string period = call.request.get_param_value("period");
    const auto ranges = periodRanges(call.store, *call.business, period);
    if (!ranges) {
        FieldErrors errors;
        errors.add("period", "بازه‌ی زمانی معتبر نیست.");
        return errors.reply();
    }
    const Range& range = ranges->first;
    const Business& business = *call.business;
    const auto& products = business.catalog.products;
    // The two maps cover different spans: byProduct holds only sales within the range, lastSale
    // the latest sale over all dates, which the idle stock below needs.
    std::map<std::int64_t, ProductSales> byProduct;
    std::map<std::int64_t, Day> lastSale;
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        if (invoice.type != "sales" || !isIssuedStatus(invoice.status))
            continue;
        for (const auto& line : invoice.lines) {
            // Lines whose product is no longer in the catalog are left out, so the revenue here
            // may be lower than the sales total in trends.
            const auto product = products.find(line.productId);
            if (product == products.end())
                continue;
            auto& last = lastSale[line.productId];
            // This must come before the range test, or a product last sold before the range would
            // look as if it had never sold. A new map entry starts at the clock's epoch, so a
            // later date replaces it.
            last = std::max(last, invoice.date);
            if (!range.holds(invoice.date))
                continue;
            ProductSales& sales = byProduct[line.productId];
            sales.product = &product->second;
            sales.quantity += line.quantity;
            // Revenue is taken without tax: a line total of 110 with 10 of tax adds 100.
            sales.revenue += line.lineTotal - line.tax;
        }
    }
    std::vector<ProductSales> sold;
    std::int64_t revenue = 0, profit = 0, withoutCost = 0;
    for (auto& [id, sales] : byProduct) {
        const std::int64_t unitCost = unitCostOf(*sales.product);
        // A service without a cost counts its whole revenue as profit, but goods without one have
        // no known profit and are only counted. For 3 units sold for 300 at a cost of 80 each, the
        // profit is 300 - 240 = 60.
        if (unitCost > 0 || !sales.product->isGoods())
            sales.profit = sales.revenue - roundHalfAwayFromZero(sales.quantity * double(unitCost));
        else
            ++withoutCost;
        revenue += sales.revenue;
        // Goods of unknown cost add nothing to the profit total though their revenue is counted;
        // without_cost_count tells how many there are.
        profit += sales.profit.value_or(0);
        sold.push_back(sales);
    }
    // ABC: the best sellers making up 80 % of revenue, the next 15 %, the rest.
    std::vector<ProductSales> ranked = sold;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.revenue > b.revenue; });
    std::int64_t counts[3] = {0, 0, 0}, shares[3] = {0, 0, 0}, running = 0;
    for (const auto& sales : ranked) {
        // The class depends on the share sold before this product, so the one that crosses a limit
        // still belongs to the class it started in. Revenues of 70, 20 and 10 start at 0, 70 and
        // 90 percent: a, a and b. With no positive revenue, everything falls in c.
        const double before = revenue > 0 ? double(running) * 100.0 / double(revenue) : 100;
        const int klass = before < 80 ? 0 : before < 95 ? 1 : 2;
        ++counts[klass];
        shares[klass] += sales.revenue;
        running += sales.revenue;
    }
    const auto classJson = [&](int klass) {
        return Json{
            {"count", counts[klass]},
            {"revenue_percent",
             decimalText(revenue > 0 ? double(shares[klass]) * 100.0 / double(revenue) : 0)}};
    };
    Json idleItems = Json::array();
    std::int64_t idleCount = 0, idleValue = 0;
    const Day now = today(call.store);
    for (const auto& [id, product] : products) {
        if (!product.trackStock || product.stockQuantity <= 0)
            continue;
        const auto last = lastSale.find(id);
        // A product never sold counts as idle for 365 days. The sale date alone is looked at, so
        // goods bought yesterday and never sold are listed too.
        const std::int64_t idle = last == lastSale.end() ? 365 : (now - last->second).count();
        if (idle < 60)
            continue;
        ++idleCount;
        idleValue += product.stockValue();
        // Only the first ten idle products are written out, but the count and the value above take
        // in all of them.
        if (idleItems.size() < 10)
            idleItems.push_back(Json{{"product_id", id},
                                     {"name", product.name},
                                     {"unit", product.unit},
                                     {"quantity", decimalText(product.stockQuantity)},
                                     {"value", product.stockValue()},
                                     {"idle_days", idle}});
    }
    // Keyed by category, with an empty key for products that have none. The pair holds the sales
    // of the range first and the value of the stock on hand second, so a category shows up when it
    // has either one.
    std::map<std::optional<std::int64_t>, std::pair<std::int64_t, std::int64_t>> categories;
    for (const auto& sales : sold)
        categories[sales.product->categoryId].first += sales.revenue;
    for (const auto& [id, product] : products) {
        if (product.trackStock && product.stockQuantity > 0)
            categories[product.categoryId].second += product.stockValue();
    }
    Json byCategory = Json::array();
    for (const auto& [categoryId, figures] : categories) {
        Json name = nullptr;
        if (categoryId) {
            // A product may name a category that the catalog does not find; its figures are still
            // sent, with a null name.
            if (const CatalogCategory* category = business.catalog.category(*categoryId))
                name = category->name;
        }
        byCategory.push_back(Json{{"category_id", categoryId ? Json(*categoryId) : Json(nullptr)},
                                  {"name", name},
                                  {"sales", figures.first},
                                  {"capital", figures.second}});
    }
    Json belowCost = Json::array();
    std::int64_t belowCount = 0;
    for (const auto& sales : sold) {
        // Lists every product sold at a loss, without the limit of five that the rankings have. An
        // unknown profit is not a loss.
        if (sales.profit && *sales.profit < 0) {
            ++belowCount;
            belowCost.push_back(rankJson(sales));
        }
    }
    return dataReply(
        Json{{"period", period},
             {"totals",
              {{"revenue", revenue}, {"profit", profit}, {"sold_products_count", sold.size()}}},
             {"best_by_amount",
              topFive(sold, [](const auto& a, const auto& b) { return a.revenue > b.revenue; })},
             {"best_by_quantity",
              topFive(sold, [](const auto& a, const auto& b) { return a.quantity > b.quantity; })},
             {"most_profitable",
              topFive(
                  sold, [](const auto& a, const auto& b) { return *a.profit > *b.profit; },
                  [](const ProductSales& s) { return s.profit.has_value(); })},
             {"below_cost", {{"count", belowCount}, {"items", std::move(belowCost)}}},
             {"concentration",
              {{"products_count", sold.size()},
               {"classes", {{"a", classJson(0)}, {"b", classJson(1)}, {"c", classJson(2)}}}}},
             {"idle_stock",
              {{"days", 60},
               {"count", idleCount},
               {"value", idleValue},
               {"items", std::move(idleItems)}}},
             {"by_category", std::move(byCategory)},
             {"without_cost_count", withoutCost}});
}

} // namespace dashboard_routes

void addGeneralDashboardRoutes(Routes& routes)
{
    using namespace dashboard_routes;
    routes.get("/api/dashboard/low-stock", Access::business, lowStock);
    routes.get("/api/dashboard/trends", Access::business, trends);
    routes.get("/api/dashboard/receivables-payables", Access::business, receivablesPayables);
    routes.get("/api/dashboard/at-risk-customers", Access::business, atRiskCustomers);
    routes.get("/api/products/insights", Access::business, productInsights);
}

} // namespace orvane::standin
