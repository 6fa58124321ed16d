/*
 * Keeps the figures of one business's catalog in step: lookups, the category tree, stock with its
 * moving average cost, and the purchase history. A stock change goes through moveStock, which
 * updates the product and appends the matching movement together, so that the quantity on hand can
 * be explained from the movements. isUsed then reads those movements along with the purchases and
 * the invoiced products.
 */
#include "tools/stand_in_server/catalog_data.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace orvane::standin {

std::int64_t CatalogProduct::stockValue() const
{
    // Stock below zero is worth nothing rather than a negative amount. Otherwise 42.5 units at
    // 1,420,000 give 60,350,000.
    if (!trackStock || stockQuantity <= 0)
        return 0;
    return static_cast<std::int64_t>(
        std::llround(stockQuantity * static_cast<double>(averageCost)));
}

CatalogProduct* CatalogData::product(std::int64_t id)
{
    const auto found = products.find(id);
    return found == products.end() ? nullptr : &found->second;
}

const CatalogProduct* CatalogData::product(std::int64_t id) const
{
    const auto found = products.find(id);
    return found == products.end() ? nullptr : &found->second;
}

// The pointer leads into a vector, so it holds only until a category is added or removed.
const CatalogCategory* CatalogData::category(std::int64_t id) const
{
    const auto found = std::find_if(categories.begin(), categories.end(),
                                    [id](const CatalogCategory& c) { return c.id == id; });
    return found == categories.end() ? nullptr : &*found;
}

int CatalogData::categoryDepth(std::int64_t id) const
{
    int depth = 0;
    std::set<std::int64_t> seen{id};
    for (const CatalogCategory* at = category(id); at && at->parentId; ++depth) {
        // Stops a chain of parents that runs in a circle, which would otherwise loop for ever. A
        // parent that does not exist ends the walk too and is not counted.
        if (!seen.insert(*at->parentId).second)
            break;
        at = category(*at->parentId);
        if (!at)
            break;
    }
    return depth;
}

bool CatalogData::isUsed(std::int64_t productId) const
{
    // Opening stock and counts carry no invoice id, so they do not make a product used.
    if (productsOnInvoices.count(productId) != 0)
        return true;
    return std::any_of(purchases.begin(), purchases.end(),
                       [productId](const auto& p) { return p.productId == productId; }) ||
           std::any_of(movements.begin(), movements.end(), [productId](const auto& m) {
               return m.productId == productId && m.invoiceId.has_value();
           });
}

const StockMovementRecord& CatalogData::moveStock(CatalogProduct& product, const std::string& type,
                                                  double quantity, std::int64_t unitCost,
                                                  const std::string& date,
                                                  std::optional<std::int64_t> invoiceId,
                                                  std::optional<std::string> note)
{
    const double before = product.stockQuantity;
    const double after = before + quantity;
    std::int64_t cost = unitCost;
    // With 10 on hand at 100, 5 more at 160 make the average (1000 + 800) / 15 = 120. From -3, 5
    // entering at 200 give an average of 200 and a stock of 2. A quantity of zero takes the other
    // branch, so `total` is above zero here.
    if (quantity > 0) {
        // Weighted average over what is on hand (nothing counts below zero) and what enters.
        const double onHand = std::max(before, 0.0);
        const double total = onHand + quantity;
        const double average = (onHand * static_cast<double>(product.averageCost) +
                                quantity * static_cast<double>(cost)) /
                               total;
        product.averageCost = static_cast<std::int64_t>(std::llround(average));
    } else {
        cost = product.averageCost;
    }
    product.stockQuantity = after;

    StockMovementRecord movement;
    movement.id = nextMovementId++;
    movement.productId = product.id;
    movement.type = type;
    movement.quantity = quantity;
    movement.quantityAfter = after;
    movement.unitCost = cost;
    movement.value = static_cast<std::int64_t>(std::llround(quantity * static_cast<double>(cost)));
    movement.date = date;
    movement.invoiceId = invoiceId;
    movement.note = std::move(note);
    movements.push_back(std::move(movement));
    // The reference holds only until the next movement is appended.
    return movements.back();
}

void CatalogData::recordPurchase(ProductPurchaseRecord purchase)
{
    purchases.push_back(std::move(purchase));
}

} // namespace orvane::standin
