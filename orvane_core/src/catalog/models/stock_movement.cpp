#include "catalog/models/stock_movement.h"

#include "catalog/models/product_fields.h"

#include <array>
#include <ostream>
#include <utility>

namespace orvane {

namespace {

constexpr const char* kStockMovementRecord = "stock movement";

// Member, wire value and name, in declaration order.
struct StockMovementTypeName
{
    StockMovementType type;
    const char* wire;
    const char* name;
};

constexpr std::array<StockMovementTypeName, 11> kStockMovementTypeNames{{
    {StockMovementType::opening, "opening", "opening"},
    {StockMovementType::adjustment, "adjustment", "adjustment"},
    {StockMovementType::sale, "sale", "sale"},
    {StockMovementType::saleReversal, "sale_reversal", "saleReversal"},
    {StockMovementType::purchase, "purchase", "purchase"},
    {StockMovementType::purchaseReversal, "purchase_reversal", "purchaseReversal"},
    {StockMovementType::purchaseReturn, "purchase_return", "purchaseReturn"},
    {StockMovementType::purchaseReturnReversal, "purchase_return_reversal",
     "purchaseReturnReversal"},
    {StockMovementType::salesReturn, "sales_return", "salesReturn"},
    {StockMovementType::salesReturnReversal, "sales_return_reversal", "salesReturnReversal"},
    {StockMovementType::unknown, "unknown", "unknown"},
}};

const StockMovementTypeName& stockMovementTypeName(StockMovementType type)
{
    return kStockMovementTypeNames[std::size_t(type)];
}

} // namespace

StockMovementType stockMovementTypeFromValue(const QString& value)
{
    for (const auto& entry : kStockMovementTypeNames)
        if (value == QLatin1String(entry.wire))
            return entry.type;
    return StockMovementType::unknown;
}

QString toWire(StockMovementType type)
{
    return QString::fromLatin1(stockMovementTypeName(type).wire);
}

QString debugName(StockMovementType type)
{
    return QStringLiteral("StockMovementType.") +
           QString::fromLatin1(stockMovementTypeName(type).name);
}

void PrintTo(StockMovementType type, std::ostream* out)
{
    *out << debugName(type).toStdString();
}

StockMovement StockMovement::fromJson(const Json& json)
{
    using namespace product_fields;
    requireObject(json, kStockMovementRecord);
    StockMovement movement;
    movement.id = requiredInteger(json, kStockMovementRecord, "id");
    movement.type = stockMovementTypeFromValue(requiredText(json, kStockMovementRecord, "type"));
    movement.quantity = requiredDecimal(json, kStockMovementRecord, "quantity");
    movement.quantityAfter = requiredDecimal(json, kStockMovementRecord, "quantity_after");
    movement.unitCost = requiredInteger(json, kStockMovementRecord, "unit_cost");
    movement.value = requiredInteger(json, kStockMovementRecord, "value");
    movement.date = requiredText(json, kStockMovementRecord, "date");
    movement.invoiceId = optionalInteger(json, kStockMovementRecord, "invoice_id");
    movement.note = optionalText(json, kStockMovementRecord, "note");
    return movement;
}

std::size_t qHash(const StockMovement& movement, std::size_t seed) noexcept
{
    using product_fields::hashInto;
    using product_fields::hashOf;
    hashInto(seed, hashOf(movement.id));
    hashInto(seed, std::size_t(movement.type));
    hashInto(seed, hashOf(movement.quantity));
    hashInto(seed, hashOf(movement.quantityAfter));
    hashInto(seed, hashOf(movement.unitCost));
    hashInto(seed, hashOf(movement.value));
    hashInto(seed, hashOf(movement.date));
    hashInto(seed, hashOf(movement.invoiceId));
    hashInto(seed, hashOf(movement.note));
    return seed;
}

void PrintTo(const StockMovement& movement, std::ostream* out)
{
    *out << "StockMovement{" << movement.id << ", " << debugName(movement.type).toStdString()
         << ", " << movement.quantity << "}";
}

StockMovementPage StockMovementPage::fromJson(const Json& body)
{
    const product_fields::PageEnvelope envelope =
        product_fields::pageEnvelope(body, "stock movement page");
    StockMovementPage page;
    page.hasMore = envelope.hasMore;
    page.data.reserve(envelope.items->size());
    for (const Json& item : *envelope.items)
        page.data.push_back(StockMovement::fromJson(item));
    return page;
}

} // namespace orvane
