#pragma once

// How the catalog's records read the server's JSON (the shared reader with the catalog's rule:
// an integer may be written as a whole float, a decimal as a number or its text), and how they
// hash. Every failure throws MalformedAnswer naming the record and the key.

#include "api/json_read.h"

#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace orvane::product_fields {

using json_read::decimalFromText;
using json_read::fail;
using json_read::present;
using json_read::requireObject;
using json_read::textList;

// Integers: a JSON integer within 64 bits, or a number without a fraction.
qint64 requiredInteger(const Json& json, const char* record, const char* key);
std::optional<qint64> optionalInteger(const Json& json, const char* record, const char* key);
using json_read::optionalText;
using json_read::requiredBool;
using json_read::requiredText;
// Missing or null reads false.
bool boolOrFalse(const Json& json, const char* record, const char* key);

// A number, or a text holding one (a text that is not a number fails); null, missing and any
// other JSON type read as nothing.
std::optional<double> lenientDecimal(const Json& json, const char* record, const char* key);
// A number or a text holding one; anything else fails.
double requiredDecimal(const Json& json, const char* record, const char* key);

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
