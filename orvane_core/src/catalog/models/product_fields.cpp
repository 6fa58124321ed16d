/*
 * Wraps the shared json_read readers with the catalog's choices: integers and amounts use
 * Integer::whole, and a missing flag counts as false. The two decimal readers share lenientNumber
 * and differ in whether a value that is no number may read as nothing.
 */
#include "catalog/models/product_fields.h"

namespace orvane::product_fields {

qint64 requiredInteger(const Json& json, const char* record, const char* key)
{
    return json_read::requiredInteger(json, record, key, json_read::Integer::whole);
}

std::optional<qint64> optionalInteger(const Json& json, const char* record, const char* key)
{
    return json_read::optionalInteger(json, record, key, json_read::Integer::whole);
}

qint64 requiredAmount(const Json& json, const char* record, const char* key)
{
    return json_read::requiredAmount(json, record, key, json_read::Integer::whole);
}

std::optional<qint64> optionalAmount(const Json& json, const char* record, const char* key)
{
    return json_read::optionalAmount(json, record, key, json_read::Integer::whole);
}

bool boolOrFalse(const Json& json, const char* record, const char* key)
{
    return json_read::optionalBool(json, record, key).value_or(false);
}

std::optional<double> lenientDecimal(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    if (auto number = json_read::lenientNumber(value))
        return number;
    // Only a text is refused: "abc" fails, while a JSON true or a list falls through and reads as
    // nothing.
    if (json_read::textIfText(value))
        fail(record, key, "is not a number");
    return std::nullopt;
}

double requiredDecimal(const Json& json, const char* record, const char* key)
{
    // required has already thrown for a missing key, so only the value itself is left to check.
    if (auto number = json_read::lenientNumber(&json_read::required(json, record, key)))
        return *number;
    // fail throws, so no return follows.
    fail(record, key, "is not a number");
}

} // namespace orvane::product_fields
