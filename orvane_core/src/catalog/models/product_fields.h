#pragma once

// How the catalog's records read the server's JSON, and how they hash. Every failure throws
// std::invalid_argument naming the record and the key.

#include "platform/http/json.h"

#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace orvane::product_fields {

[[noreturn]] void fail(const char* record, const char* key, const char* what);

// Throws unless `json` is an object.
void requireObject(const Json& json, const char* record);

// The value under `key`, or nullptr when the key is missing or null.
const Json* present(const Json& json, const char* key);

// Integers: a JSON integer within 64 bits, or a number without a fraction.
qint64 requiredInteger(const Json& json, const char* record, const char* key);
std::optional<qint64> optionalInteger(const Json& json, const char* record, const char* key);
QString requiredText(const Json& json, const char* record, const char* key);
std::optional<QString> optionalText(const Json& json, const char* record, const char* key);
bool requiredBool(const Json& json, const char* record, const char* key);
// Missing or null reads false.
bool boolOrFalse(const Json& json, const char* record, const char* key);

// A decimal written as a plain number text ("12.5", "-3", " 7 "); nothing for any other text.
std::optional<double> decimalFromText(const std::string& text);
// A number, or a text holding one (a text that is not a number fails); null, missing and any
// other JSON type read as nothing.
std::optional<double> lenientDecimal(const Json& json, const char* record, const char* key);
// A number or a text holding one; anything else fails.
double requiredDecimal(const Json& json, const char* record, const char* key);
// Each element must be a text; missing or null reads as an empty list.
QStringList textList(const Json& json, const char* record, const char* key);

// A page envelope: the list under `data` and has-more from `meta` (`current_page` below
// `last_page`, both required integers).
struct PageEnvelope
{
    const Json* items = nullptr;
    bool hasMore = false;
};
PageEnvelope pageEnvelope(const Json& body, const char* record);

// Order-sensitive hash combining.
inline void hashInto(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
inline std::size_t hashOf(const QString& text)
{
    return qHash(text);
}
inline std::size_t hashOf(qint64 value)
{
    return std::hash<qint64>{}(value);
}
inline std::size_t hashOf(bool value)
{
    return std::hash<bool>{}(value);
}
// 0.0 and -0.0 compare equal, so they hash alike.
inline std::size_t hashOf(double value)
{
    return std::hash<double>{}(value == 0 ? 0.0 : value);
}
template<typename T> std::size_t hashOf(const std::optional<T>& value)
{
    std::size_t seed = value.has_value();
    if (value)
        hashInto(seed, hashOf(*value));
    return seed;
}

} // namespace orvane::product_fields
