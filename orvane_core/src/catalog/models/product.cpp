#include "catalog/models/product.h"

#include "api/wire_enum.h"
#include "catalog/models/product_fields.h"

#include <ostream>

namespace orvane {

namespace {
constexpr const char* kProductRecord = "product";
} // namespace

constexpr auto kProductTypeWire = wireTable<ProductType>({{ProductType::goods, "goods"},
                                                         {ProductType::service, "service"},
                                                         {ProductType::unknown, "unknown"}});
constexpr auto kStockFilterWire = wireTable<ProductStockFilter>(
    {{ProductStockFilter::low, "low"}, {ProductStockFilter::out, "out"}});

ProductType productTypeFromValue(const QString& value)
{
    return kProductTypeWire.read(value, ProductType::unknown);
}

QString toWire(ProductType type)
{
    return kProductTypeWire.write(type);
}

QString toWire(ProductStockFilter filter)
{
    return kStockFilterWire.write(filter);
}

QString debugName(ProductType type)
{
    return QStringLiteral("ProductType.") + toWire(type);
}

QString debugName(ProductStockFilter filter)
{
    return QStringLiteral("ProductStockFilter.") + toWire(filter);
}

void PrintTo(ProductType type, std::ostream* out)
{
    *out << debugName(type).toStdString();
}

void PrintTo(ProductStockFilter filter, std::ostream* out)
{
    *out << debugName(filter).toStdString();
}

Product Product::fromJson(const Json& json)
{
    using namespace product_fields;
    requireObject(json, kProductRecord);
    Product product;
    product.id = requiredInteger(json, kProductRecord, "id");
    product.type = productTypeFromValue(requiredText(json, kProductRecord, "type"));
    product.code = optionalText(json, kProductRecord, "code");
    product.name = requiredText(json, kProductRecord, "name");
    product.categoryId = optionalInteger(json, kProductRecord, "category_id");
    product.unit = requiredText(json, kProductRecord, "unit");
    product.salePrice = requiredInteger(json, kProductRecord, "sale_price");
    product.purchasePrice = optionalInteger(json, kProductRecord, "purchase_price");
    product.isTaxExempt = requiredBool(json, kProductRecord, "is_tax_exempt");
    product.mudianItemId = optionalText(json, kProductRecord, "mudian_item_id");
    product.isActive = requiredBool(json, kProductRecord, "is_active");
    product.description = optionalText(json, kProductRecord, "description");
    product.trackStock = boolOrFalse(json, kProductRecord, "track_stock");
    product.stockQuantity = lenientDecimal(json, kProductRecord, "stock_quantity");
    product.minStock = lenientDecimal(json, kProductRecord, "min_stock");
    product.avgCost = optionalInteger(json, kProductRecord, "avg_cost");
    product.stockValue = optionalInteger(json, kProductRecord, "stock_value");
    product.isLowStock = boolOrFalse(json, kProductRecord, "is_low_stock");
    product.barcodes = textList(json, kProductRecord, "barcodes");
    return product;
}

std::size_t qHash(const Product& product, std::size_t seed) noexcept
{
    using product_fields::hashInto;
    using product_fields::hashOf;
    hashInto(seed, hashOf(product.id));
    hashInto(seed, std::size_t(product.type));
    hashInto(seed, hashOf(product.code));
    hashInto(seed, hashOf(product.name));
    hashInto(seed, hashOf(product.categoryId));
    hashInto(seed, hashOf(product.unit));
    hashInto(seed, hashOf(product.salePrice));
    hashInto(seed, hashOf(product.purchasePrice));
    hashInto(seed, hashOf(product.isTaxExempt));
    hashInto(seed, hashOf(product.mudianItemId));
    hashInto(seed, hashOf(product.isActive));
    hashInto(seed, hashOf(product.description));
    hashInto(seed, hashOf(product.trackStock));
    hashInto(seed, hashOf(product.stockQuantity));
    hashInto(seed, hashOf(product.minStock));
    hashInto(seed, hashOf(product.avgCost));
    hashInto(seed, hashOf(product.stockValue));
    hashInto(seed, hashOf(product.isLowStock));
    std::size_t barcodes = std::size_t(product.barcodes.size());
    for (const QString& barcode : product.barcodes)
        hashInto(barcodes, hashOf(barcode));
    hashInto(seed, barcodes);
    return seed;
}

void PrintTo(const Product& product, std::ostream* out)
{
    *out << "Product{" << product.id << ", " << debugName(product.type).toStdString() << ", \""
         << product.name.toStdString() << "\"}";
}

ProductPage ProductPage::fromJson(const Json& body)
{
    const product_fields::PageEnvelope envelope =
        product_fields::pageEnvelope(body, "product page");
    ProductPage page;
    page.hasMore = envelope.hasMore;
    page.data.reserve(envelope.items->size());
    for (const Json& item : *envelope.items)
        page.data.push_back(Product::fromJson(item));
    return page;
}

} // namespace orvane
