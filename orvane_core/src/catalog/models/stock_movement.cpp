/*
 * Reads stock movement answers into records, and hashes and prints them. Reading stops with an
 * exception at the first required key that is missing or mistyped, while the invoice and the note
 * may be absent. The hash covers the same nine fields that equality compares, so equal movements
 * hash alike.
 */
#include "catalog/models/stock_movement.h"

#include "api/answer_data.h"
#include "api/value_hash.h"
#include "catalog/models/product_fields.h"

#include <ostream>

namespace orvane {

namespace {

constexpr const char* kStockMovementRecord = "stock movement";

} // namespace

StockMovement StockMovement::fromJson(const Json& json)
{
    using namespace product_fields;
    requireObject(json, kStockMovementRecord);
    StockMovement movement;
    movement.id = requiredInteger(json, kStockMovementRecord, "id");
    // The key must hold a text, but a text outside the wire table becomes `unknown` instead of
    // failing, so a kind of movement this client does not know leaves the record readable.
    movement.type = fromWire<StockMovementType>(requiredText(json, kStockMovementRecord, "type"));
    movement.quantity = requiredDecimal(json, kStockMovementRecord, "quantity");
    movement.quantityAfter = requiredDecimal(json, kStockMovementRecord, "quantity_after");
    movement.unitCost = requiredAmount(json, kStockMovementRecord, "unit_cost");
    movement.value = requiredAmount(json, kStockMovementRecord, "value");
    movement.date = requiredText(json, kStockMovementRecord, "date");
    movement.invoiceId = optionalInteger(json, kStockMovementRecord, "invoice_id");
    movement.note = optionalText(json, kStockMovementRecord, "note");
    return movement;
}

std::size_t qHash(const StockMovement& movement, std::size_t seed) noexcept
{
    // Each result seeds the next step, so the order of the steps is part of the hash. The enum and
    // the two optionals go through helpers of their own.
    seed = qHashMulti(seed, movement.id);
    seed = value_hash::hashEnum(movement.type, seed);
    seed = qHashMulti(seed, movement.quantity, movement.quantityAfter, movement.unitCost,
                      movement.value, movement.date);
    seed = value_hash::hashOptional(movement.invoiceId, seed);
    return value_hash::hashOptional(movement.note, seed);
}

void PrintTo(const StockMovement& movement, std::ostream* out)
{
    *out << "StockMovement{" << movement.id << ", " << debugName(movement.type).toStdString()
         << ", " << movement.quantity << "}";
}

StockMovementPage StockMovementPage::fromJson(const Json& body)
{
    return json_read::answerPage<StockMovementPage>(body, "stock movement page",
                                                    json_read::Integer::whole);
}

} // namespace orvane
