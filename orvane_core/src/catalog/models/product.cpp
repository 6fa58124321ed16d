/*
 * Decodes products and product pages from JSON, and hashes and prints products. Product::fromJson
 * checks that it has an object, then reads key by key through the product_fields readers, which
 * throw on a bad value, so a caller gets a complete product or none. qHash covers the same fields
 * that equality compares, so equal products hash alike.
 */
#include "catalog/models/product.h"

#include "api/answer_data.h"
#include "api/value_hash.h"
#include "api/wire_enum.h"
#include "catalog/models/product_fields.h"

#include <ostream>

namespace orvane {

namespace {
constexpr const char* kProductRecord = "product";
} // namespace

Product Product::fromJson(const Json& json)
{
    using namespace product_fields;
    requireObject(json, kProductRecord);
    Product product;
    product.id = requiredInteger(json, kProductRecord, "id");
    // A missing type fails, but a text outside the wire table becomes ProductType::unknown and the
    // product still loads.
    product.type = fromWire<ProductType>(requiredText(json, kProductRecord, "type"));
    product.code = optionalText(json, kProductRecord, "code");
    product.name = requiredText(json, kProductRecord, "name");
    product.categoryId = optionalInteger(json, kProductRecord, "category_id");
    product.unit = requiredText(json, kProductRecord, "unit");
    product.salePrice = requiredAmount(json, kProductRecord, "sale_price");
    product.purchasePrice = optionalAmount(json, kProductRecord, "purchase_price");
    product.isTaxExempt = requiredBool(json, kProductRecord, "is_tax_exempt");
    product.mudianItemId = optionalText(json, kProductRecord, "mudian_item_id");
    product.isActive = requiredBool(json, kProductRecord, "is_active");
    product.description = optionalText(json, kProductRecord, "description");
    // The stock keys may be absent: the flags then read false and the quantities stay empty, which
    // keeps "not sent" apart from a quantity of 0.
    product.trackStock = boolOrFalse(json, kProductRecord, "track_stock");
    product.stockQuantity = lenientDecimal(json, kProductRecord, "stock_quantity");
    product.minStock = lenientDecimal(json, kProductRecord, "min_stock");
    product.avgCost = optionalAmount(json, kProductRecord, "avg_cost");
    product.stockValue = optionalAmount(json, kProductRecord, "stock_value");
    product.isLowStock = boolOrFalse(json, kProductRecord, "is_low_stock");
    product.barcodes = textList(json, kProductRecord, "barcodes");
    return product;
}

// Threads one seed through the fields, so each step mixes in the result of the one before. Leaving
// a field out would only add collisions; hashing something that equality ignores would break
// lookups.
std::size_t qHash(const Product& product, std::size_t seed) noexcept
{
    using value_hash::hashOptional;
    seed = qHashMulti(seed, product.id);
    seed = value_hash::hashEnum(product.type, seed);
    seed = hashOptional(product.code, seed);
    seed = qHashMulti(seed, product.name);
    seed = hashOptional(product.categoryId, seed);
    seed = qHashMulti(seed, product.unit, product.salePrice);
    seed = hashOptional(product.purchasePrice, seed);
    seed = qHashMulti(seed, product.isTaxExempt);
    seed = hashOptional(product.mudianItemId, seed);
    seed = qHashMulti(seed, product.isActive);
    seed = hashOptional(product.description, seed);
    seed = qHashMulti(seed, product.trackStock);
    seed = hashOptional(product.stockQuantity, seed);
    seed = hashOptional(product.minStock, seed);
    seed = hashOptional(product.avgCost, seed);
    seed = hashOptional(product.stockValue, seed);
    return qHashMulti(seed, product.isLowStock, product.barcodes);
}

// GoogleTest finds this by argument type when it prints a product. Only id, type and name appear,
// so two unequal products can print alike.
void PrintTo(const Product& product, std::ostream* out)
{
    *out << "Product{" << product.id << ", " << debugName(product.type).toStdString() << ", \""
         << product.name.toStdString() << "\"}";
}

ProductPage ProductPage::fromJson(const Json& body)
{
    // Passes the same Integer::whole rule as the product_fields readers, so the envelope's
    // integers are read as leniently as the records'.
    return json_read::answerPage<ProductPage>(body, "product page", json_read::Integer::whole);
}

} // namespace orvane
