#pragma once

#include "api/json_read.h"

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

// The member whose wire value equals the text exactly; unknown for any other text.
ProductType productTypeFromValue(const QString& value);
QString toWire(ProductType type);
QString toWire(ProductStockFilter filter);

// "ProductType.goods": the enumeration's name, a dot and the member's name.
QString debugName(ProductType type);
QString debugName(ProductStockFilter filter);
void PrintTo(ProductType type, std::ostream* out);
void PrintTo(ProductStockFilter filter, std::ostream* out);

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
