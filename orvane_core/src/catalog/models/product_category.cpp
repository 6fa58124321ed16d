#include "catalog/models/product_category.h"

#include <QHashFunctions>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace orvane {

namespace {

[[noreturn]] void failCategoryRead(const std::string& why)
{
    throw std::invalid_argument("category: " + why);
}

qint64 categoryInteger(const Json& value, const char* key)
{
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            failCategoryRead(std::string(key) + " is out of range");
        return qint64(value.get<quint64>());
    }
    if (!value.is_number_integer())
        failCategoryRead(std::string(key) + " is not an integer");
    return value.get<qint64>();
}

// Any number, truncated toward zero; a numeric text counts as that number.
qint64 categoryCount(const Json& value)
{
    if (value.is_null())
        return 0;
    if (value.is_number_integer())
        return categoryInteger(value, "products_count");
    double number = 0;
    if (value.is_number_float()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        bool ok = false;
        if (const qint64 whole = text.toLongLong(&ok); ok)
            return whole;
        number = text.toDouble(&ok);
        if (!ok)
            failCategoryRead("products_count is not a number");
    } else {
        failCategoryRead("products_count is not a number");
    }
    // 2^63 itself is out of range; anything below it truncates into range.
    if (!std::isfinite(number) || std::fabs(number) >= 9223372036854775808.0)
        failCategoryRead("products_count is out of range");
    return qint64(std::trunc(number));
}

} // namespace

ProductCategory ProductCategory::fromJson(const Json& json)
{
    if (!json.is_object())
        failCategoryRead("not an object");
    ProductCategory category;
    const auto id = json.find("id");
    if (id == json.end())
        failCategoryRead("no id");
    category.id = categoryInteger(*id, "id");
    const auto name = json.find("name");
    if (name == json.end() || !name->is_string())
        failCategoryRead("no name text");
    category.name = QString::fromStdString(name->get<std::string>());
    if (const auto parent = json.find("parent_id"); parent != json.end() && !parent->is_null())
        category.parentId = categoryInteger(*parent, "parent_id");
    if (const auto count = json.find("products_count"); count != json.end())
        category.productsCount = categoryCount(*count);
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
    return qHashMulti(seed, category.id, category.name, category.parentId.has_value(),
                      category.parentId.value_or(0), category.productsCount);
}

} // namespace orvane
