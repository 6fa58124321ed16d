#pragma once

#include "api/json_read.h"
#include "api/wire_enum.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

namespace orvane {

// What changed a product's stock.
enum class StockMovementType {
    opening,
    adjustment,
    sale,
    saleReversal,
    purchase,
    purchaseReversal,
    purchaseReturn,
    purchaseReturnReversal,
    salesReturn,
    salesReturnReversal,
    unknown
};

// The wire table, read by toWire, fromWire, findWire, debugName
// ("StockMovementType.saleReversal") and the stream operator; an exact match, anything else
// reads as `unknown`.
template<> struct WireNames<StockMovementType>
{
    static constexpr auto wire = wireEnum<StockMovementType>(
        "StockMovementType", StockMovementType::unknown,
        {{StockMovementType::opening, "opening"},
         {StockMovementType::adjustment, "adjustment"},
         {StockMovementType::sale, "sale"},
         {StockMovementType::saleReversal, "sale_reversal", "saleReversal"},
         {StockMovementType::purchase, "purchase"},
         {StockMovementType::purchaseReversal, "purchase_reversal", "purchaseReversal"},
         {StockMovementType::purchaseReturn, "purchase_return", "purchaseReturn"},
         {StockMovementType::purchaseReturnReversal, "purchase_return_reversal",
          "purchaseReturnReversal"},
         {StockMovementType::salesReturn, "sales_return", "salesReturn"},
         {StockMovementType::salesReturnReversal, "sales_return_reversal", "salesReturnReversal"},
         {StockMovementType::unknown, "unknown"}});
};

// One change of a product's stock. The quantity is signed; the date stays the server's text.
struct StockMovement
{
    qint64 id = 0;
    StockMovementType type = StockMovementType::unknown;
    double quantity = 0;
    double quantityAfter = 0;
    qint64 unitCost = 0;
    qint64 value = 0;
    QString date;
    std::optional<qint64> invoiceId;
    std::optional<QString> note;

    // Throws MalformedAnswer when a required key is missing or has the wrong type.
    static StockMovement fromJson(const Json& json);

    friend bool operator==(const StockMovement&, const StockMovement&) = default;
};

std::size_t qHash(const StockMovement& movement, std::size_t seed = 0) noexcept;
void PrintTo(const StockMovement& movement, std::ostream* out);

struct StockMovementPage
{
    std::vector<StockMovement> data;
    bool hasMore = false;

    // The page envelope, read as ProductPage reads it.
    static StockMovementPage fromJson(const Json& body);

    friend bool operator==(const StockMovementPage&, const StockMovementPage&) = default;
};

} // namespace orvane

template<> struct std::hash<orvane::StockMovement>
{
    std::size_t operator()(const orvane::StockMovement& movement) const noexcept
    {
        return orvane::qHash(movement);
    }
};
