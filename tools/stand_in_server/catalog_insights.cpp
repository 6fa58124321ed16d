// The catalog's stock snapshot for the product insights: how many goods and services, how many
// are low or out of stock, and the capital held in stock at cost and at sale price.
#include "tools/stand_in_server/catalog_support.h"
#include "tools/stand_in_server/invoicing_rules.h" // hasPermission, forbidden

#include <cmath>

namespace orvane::standin {

namespace {

// Sums up the active products of one business as they stand at the call, in a single pass that
// settles whether each is a service, an untracked good or a tracked good before its stock is
// looked at. Capital comes from tracked goods with a quantity above zero. The route function at
// the end also adds the period routes, so one call to it registers both sets.
Reply productSnapshot(Call& call)
{
    if (!hasPermission(call, "reports.view"))
        return forbidden();
    const CatalogData& catalog = call.business->catalog;
    std::int64_t goods = 0, services = 0, untracked = 0, low = 0, out = 0;
    std::int64_t costValue = 0, saleValue = 0, uncosted = 0;
    for (const auto& [id, product] : catalog.products) {
        if (!product.active)
            continue;
        if (!product.isGoods()) {
            ++services;
            continue;
        }
        ++goods;
        if (!product.trackStock) {
            ++untracked;
            continue;
        }
        // Out of stock is asked first, so a product counts as out or low but not as both.
        if (product.isOutOfStock())
            ++out;
        else if (product.isLowStock())
            ++low;
        // A negative quantity would otherwise subtract from the capital.
        if (product.stockQuantity <= 0)
            continue;
        // Uncosted goods still add their sale value below, so this count qualifies the potential
        // profit.
        if (product.averageCost <= 0)
            ++uncosted;
        costValue += product.stockValue();
        // Rounded per product: 2.5 units at 999 add 2498.
        saleValue += static_cast<std::int64_t>(
            std::llround(product.stockQuantity * static_cast<double>(product.salePrice)));
    }
    return {200, Json{{"data",
                       {{"goods_count", goods},
                        {"service_count", services},
                        {"untracked_goods_count", untracked},
                        {"low_stock_count", low},
                        {"out_of_stock_count", out},
                        {"capital",
                         {{"cost_value", costValue},
                          {"sale_value", saleValue},
                          {"potential_profit", saleValue - costValue},
                          {"uncosted_count", uncosted}}}}}}};
}

} // namespace

void addCatalogInsightsRoutes(Routes& routes)
{
    routes.get(R"(/api/products/insights/summary)", Access::business, productSnapshot);
    addCatalogPeriodInsightsRoutes(routes);
}

} // namespace orvane::standin
