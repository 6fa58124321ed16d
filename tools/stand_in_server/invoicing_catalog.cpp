// Where invoices meet the catalog: what a line shows of its product, stock, purchase history.
#include "tools/stand_in_server/invoicing_rules.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace orvane::standin {

namespace {

// Signed stock effect of an issued invoice's line quantities, per product.
double invoiceStockSign(const std::string& type)
{
    // Anything that is not a purchase or a sales return falls to -1, so a purchase of 5 counts as
    // +5 and a sale or purchase return of 5 as -5.
    return type == "purchase" || type == "sales_return" ? 1.0 : -1.0;
}

// Only "sales" changes its name; the other types serve as they are. A reversed sale gives
// "sale_reversal", a reversed purchase "purchase_reversal".
std::string invoiceStockMovementType(const std::string& invoiceType, bool reverse)
{
    const std::string base = invoiceType == "sales" ? "sale" : invoiceType;
    return reverse ? base + "_reversal" : base;
}

// Lines of one product are summed, so sales lines of 2 and 3 give a single entry of -5. A null
// invoice gives an empty map, which stockShortage subtracts without a special case.
std::map<std::int64_t, double> invoiceStockEffect(const Business& business,
                                                  const InvoiceRecord* invoice)
{
    std::map<std::int64_t, double> effect;
    if (!invoice)
        return effect;
    for (const InvoiceLineRecord& line : invoice->lines) {
        const CatalogProduct* product = business.catalog.product(line.productId);
        // Keep these product and side-cost conditions in step with moveInvoiceStock, or the
        // shortage check would judge movements that are not made.
        if (product && product->isGoods() && product->trackStock && !line.isSideCost)
            effect[line.productId] += invoiceStockSign(invoice->type) * line.quantity;
    }
    return effect;
}

std::string invoiceQuantityText(double quantity)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", quantity);
    std::string trimmedText = text;
    // The loop stops at the decimal point at the latest, so 100.000 becomes "100." and then "100",
    // while 2.500 becomes "2.5".
    while (trimmedText.back() == '0')
        trimmedText.pop_back();
    if (trimmedText.back() == '.')
        trimmedText.pop_back();
    return trimmedText;
}

} // namespace

// Needs productId set. A missing product returns false and leaves the line untouched.
bool describeLine(const Business& business, InvoiceLineRecord& line)
{
    const CatalogProduct* product = business.catalog.product(line.productId);
    if (!product)
        return false;
    line.description = product->name;
    line.itemType = product->type;
    line.unit = product->unit;
    line.itemCode = product->code;
    line.taxExempt = product->taxExempt;
    return true;
}

// Makes one movement per line, without merging lines of the same product. The caller decides when
// it runs; the invoice's status is not looked at. A sale of 3 moves -3, and its reversal +3.
void moveInvoiceStock(Business& business, const InvoiceRecord& invoice, bool reverse, Day date)
{
    const double sign = invoiceStockSign(invoice.type) * (reverse ? -1.0 : 1.0);
    const std::string type = invoiceStockMovementType(invoice.type, reverse);
    for (const InvoiceLineRecord& line : invoice.lines) {
        CatalogProduct* product = business.catalog.product(line.productId);
        // Quantities of zero or below are dropped, so the direction comes from the type and
        // `reverse` alone.
        if (!product || !product->isGoods() || !product->trackStock || line.isSideCost ||
            line.quantity <= 0)
            continue;
        // Purchases bring goods in at their landed cost; everything else at the average.
        std::int64_t unitCost = product->averageCost;
        if (invoice.type == "purchase" && !reverse)
            unitCost = line.landedUnitCost.value_or(line.unitPrice);
        business.catalog.moveStock(*product, type, sign * line.quantity, unitCost, dayText(date),
                                   invoice.id, invoiceLabel(invoice));
    }
}

// Moves nothing: it returns a message for the first short product in id order, or nullopt when the
// change fits.
std::optional<std::string> stockShortage(const Business& business, const InvoiceRecord* before,
                                         const InvoiceRecord& after)
{
    if (business.setup.allowNegativeStock)
        return std::nullopt;
    std::map<std::int64_t, double> delta = invoiceStockEffect(business, &after);
    // Taking off the old effect leaves the net change. A sale edited from 2 to 5 gives -5 - (-2) =
    // -3; a product dropped from it gives +2.
    for (const auto& [productId, quantity] : invoiceStockEffect(business, before))
        delta[productId] -= quantity;
    for (const auto& [productId, change] : delta) {
        const CatalogProduct* product = business.catalog.product(productId);
        // Stock already below zero blocks only changes that take out more. The tolerance absorbs
        // rounding in fractional quantities. The product is not null here, as both effects hold
        // only products found in the catalog.
        if (change < 0 && product->stockQuantity + change < -1e-9)
            return "موجودی «" + product->name + "» کافی نیست؛ موجودی فعلی " +
                   invoiceQuantityText(product->stockQuantity) + " " + product->unit + " است.";
    }
    return std::nullopt;
}

// Does not clear rows written earlier for the same invoice; forgetInvoicePurchases does that.
void recordInvoicePurchases(Business& business, const InvoiceRecord& invoice)
{
    if (invoice.type != "purchase" || !isIssuedStatus(invoice.status))
        return;
    const PartyRecord* party = findParty(business, invoice.partyId);
    for (const InvoiceLineRecord& line : invoice.lines) {
        // Goes by the type copied onto the line, not the product's present one. Goods without
        // stock tracking get a row too.
        if (line.isSideCost || line.itemType != "goods")
            continue;
        ProductPurchaseRecord purchase;
        purchase.productId = line.productId;
        purchase.invoiceId = invoice.id;
        purchase.number = invoice.number;
        purchase.date = dayText(invoice.date); // a date alone: local midnight
        purchase.partyId = invoice.partyId;
        purchase.partyName = party ? party->name : "";
        purchase.quantity = line.quantity;
        purchase.unitPrice = line.unitPrice;
        purchase.landedUnitCost = line.landedUnitCost;
        // A line total of 1,100 with 100 tax is recorded as 1,000.
        purchase.netTotal = line.lineTotal - line.tax;
        business.catalog.recordPurchase(std::move(purchase));
    }
}

void forgetInvoicePurchases(Business& business, std::int64_t invoiceId)
{
    auto& purchases = business.catalog.purchases;
    purchases.erase(std::remove_if(purchases.begin(), purchases.end(),
                                   [invoiceId](const ProductPurchaseRecord& purchase) {
                                       return purchase.invoiceId == invoiceId;
                                   }),
                    purchases.end());
}

void noteInvoiceProducts(Business& business, const InvoiceRecord& invoice)
{
    for (const InvoiceLineRecord& line : invoice.lines)
        business.catalog.productsOnInvoices.insert(line.productId);
}

void forgetInvoiceProducts(Business& business, const InvoiceRecord& invoice)
{
    // Invoices of any status keep a product listed, drafts and cancelled ones included. The
    // invoice itself is skipped by id, so it may still be in the map; if `invoice` refers to that
    // entry, call this before erasing it.
    for (const InvoiceLineRecord& line : invoice.lines) {
        const bool stillNamed = std::any_of(
            business.invoicing.invoices.begin(), business.invoicing.invoices.end(),
            [&](const auto& entry) {
                const InvoiceRecord& other = entry.second;
                return other.id != invoice.id &&
                       std::any_of(other.lines.begin(), other.lines.end(),
                                   [&](const auto& l) { return l.productId == line.productId; });
            });
        if (!stillNamed)
            business.catalog.productsOnInvoices.erase(line.productId);
    }
}

} // namespace orvane::standin
