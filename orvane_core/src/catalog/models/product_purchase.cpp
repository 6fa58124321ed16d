/*
 * Reads purchase history answers into records and prints a record in short form. A line is read
 * key by key after the check that it is an object, and the first key that breaks its rule ends the
 * reading with an exception, so no half-filled purchase is returned.
 */
#include "catalog/models/product_purchase.h"

#include "api/answer_data.h"
#include "api/iso_date_time.h"
#include "catalog/models/product_fields.h"

#include <ostream>

namespace orvane {

namespace {
constexpr const char* kProductPurchaseRecord = "product purchase";
} // namespace

ProductPurchase ProductPurchase::fromJson(const Json& json)
{
    using namespace product_fields;
    requireObject(json, kProductPurchaseRecord);
    ProductPurchase purchase;
    purchase.invoiceId = requiredInteger(json, kProductPurchaseRecord, "invoice_id");
    purchase.number = optionalText(json, kProductPurchaseRecord, "number");
    const QString date = requiredText(json, kProductPurchaseRecord, "date");
    const std::optional<QDateTime> parsed = parseIsoDateTime(date);
    // A text that is present but does not parse is refused like a missing key, so a returned
    // purchase holds a parsed date.
    if (!parsed)
        fail(kProductPurchaseRecord, "date", "is not an ISO-8601 date");
    purchase.date = *parsed;
    const Json& party = json_read::requiredObject(json, kProductPurchaseRecord, "party");
    // Read only for its check: the value is dropped, but an answer without an integer here is
    // still refused.
    requiredInteger(party, "product purchase party", "id");
    purchase.supplierName = requiredText(party, "product purchase party", "name");
    purchase.quantity = requiredDecimal(json, kProductPurchaseRecord, "quantity");
    purchase.unitPrice = requiredAmount(json, kProductPurchaseRecord, "unit_price");
    // None stays apart from 0, which would claim a known cost of nothing.
    purchase.landedUnitCost = optionalAmount(json, kProductPurchaseRecord, "landed_unit_cost");
    // Checked and dropped in the same way as the party's id.
    requiredInteger(json, kProductPurchaseRecord, "net_total");
    return purchase;
}

void PrintTo(const ProductPurchase& purchase, std::ostream* out)
{
    *out << "ProductPurchase{" << purchase.invoiceId << ", "
         << purchase.date.toString(Qt::ISODate).toStdString() << ", "
         << purchase.supplierName.toStdString() << "}";
}

ProductPurchasePage ProductPurchasePage::fromJson(const Json& body)
{
    return json_read::answerPage<ProductPurchasePage>(body, "product purchase page",
                                                      json_read::Integer::whole);
}

} // namespace orvane
