/*
 * Reads a category from JSON, writes it back and hashes it. Id, name and parent go through the
 * shared readers, while the product count has a more lenient one, categoryCount. toJson writes the
 * same four keys that fromJson reads.
 */
#include "catalog/models/product_category.h"

#include "api/json_read.h"

#include <QHashFunctions>

#include <cmath>
#include <optional>
#include <string>

namespace orvane {

namespace {

constexpr const char* kCategoryRecord = "category";

// Any number, truncated toward zero; a numeric text counts as that number.
qint64 categoryCount(const Json* value)
{
    if (!value)
        return 0;
    // Exact integer reading comes first because a double holds whole numbers exactly only up to
    // 2^53: 9007199254740993 would change on its way through lenientNumber.
    if (const auto text = json_read::textIfText(value)) {
        if (const auto whole = json_read::integerFromText(text->trimmed().toStdString()))
            return *whole;
    } else if (const auto whole = json_read::integerIfInteger(value)) {
        return *whole;
    }
    // Numbers with a fraction arrive here, as number or text: 12.7 gives 12 and -3.9 gives -3.
    const std::optional<double> number = json_read::lenientNumber(value);
    if (!number)
        json_read::fail(kCategoryRecord, "products_count", "is not a number");
    // 2^63 itself is out of range; anything below it truncates into range.
    if (std::fabs(*number) >= 0x1p63)
        json_read::fail(kCategoryRecord, "products_count", "is out of range");
    return qint64(std::trunc(*number));
}

} // namespace

ProductCategory ProductCategory::fromJson(const Json& json)
{
    using namespace json_read;
    requireObject(json, kCategoryRecord);
    ProductCategory category;
    category.id = requiredInteger(json, kCategoryRecord, "id");
    category.name = requiredText(json, kCategoryRecord, "name");
    category.parentId = optionalInteger(json, kCategoryRecord, "parent_id");
    category.productsCount = categoryCount(present(json, "products_count"));
    return category;
}

Json ProductCategory::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["parent_id"] = parentId ? Json(*parentId) : Json(nullptr);
    json["products_count"] = productsCount;
    return json;
}

size_t qHash(const ProductCategory& category, size_t seed) noexcept
{
    // Presence is hashed beside the value, so a top-level category and one whose parent id is 0
    // feed different input.
    return qHashMulti(seed, category.id, category.name, category.parentId.has_value(),
                      category.parentId.value_or(0), category.productsCount);
}

} // namespace orvane
