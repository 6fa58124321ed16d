#pragma once

#include "api/json_read.h"
#include "api/wire_enum.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

namespace orvane {

// Goods (whose stock the server can track) or a service. Wire values: "goods", "service",
// "unknown"; unknown only stands for a value this client does not know and is never sent.
enum class ProductType { goods, service, unknown };

// The product list's stock filter; which products match is the server's decision. Only sent.
// Wire values: "low", "out".
enum class ProductStockFilter { low, out };

// The wire tables, read by toWire, fromWire, findWire, debugName ("ProductType.goods") and the
// stream operator. A text that is no wire value exactly reads as unknown.
template<> struct WireNames<ProductType>
{
    static constexpr auto wire = wireEnum<ProductType>("ProductType", ProductType::unknown,
                                                       {{ProductType::goods, "goods"},
                                                        {ProductType::service, "service"},
                                                        {ProductType::unknown, "unknown"}});
};

template<> struct WireNames<ProductStockFilter>
{
    // Only written: no answer carries it.
    static constexpr auto wire = wireEnum<ProductStockFilter>(
        "ProductStockFilter", ProductStockFilter::low,
        {{ProductStockFilter::low, "low"}, {ProductStockFilter::out, "out"}});
};

// A product or service as the general API sends it. Money in whole rials, quantities decimal.
struct Product
{
    qint64 id = 0;
    ProductType type = ProductType::unknown;
    std::optional<QString> code;
    QString name;
    std::optional<qint64> categoryId;
    QString unit;
    qint64 salePrice = 0;
    std::optional<qint64> purchasePrice;
    bool isTaxExempt = false;
    std::optional<QString> mudianItemId;
    bool isActive = true;
    std::optional<QString> description;
    bool trackStock = false;
    std::optional<double> stockQuantity;
    std::optional<double> minStock;
    std::optional<qint64> avgCost;
    std::optional<qint64> stockValue;
    bool isLowStock = false;
    QStringList barcodes;

    // Throws MalformedAnswer when a required key is missing or any key has the wrong
    // type, or when a quantity text is not a number.
    static Product fromJson(const Json& json);

    // All nineteen fields in order; quantities as real numbers, barcodes in order.
    friend bool operator==(const Product&, const Product&) = default;
};

std::size_t qHash(const Product& product, std::size_t seed = 0) noexcept;
void PrintTo(const Product& product, std::ostream* out);

// One page of products in the server's order; more pages follow while has-more is true.
struct ProductPage
{
    std::vector<Product> data;
    bool hasMore = false;

    // The page envelope: `data` (a list) and `meta` with the integers `current_page` and
    // `last_page`. Throws MalformedAnswer for any other shape.
    static ProductPage fromJson(const Json& body);

    friend bool operator==(const ProductPage&, const ProductPage&) = default;
};

} // namespace orvane

template<> struct std::hash<orvane::Product>
{
    std::size_t operator()(const orvane::Product& product) const noexcept
    {
        return orvane::qHash(product);
    }
};
