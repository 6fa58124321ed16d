#pragma once

// The reading rules shared by the dashboard's and the product insights' models.

#include "api/json_read.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvane::dashboard_read {

// A JSON number, truncated; anything else fails.
inline qint64 whole(const Json& json, const char* record, const char* key)
{
    return json_read::requiredInteger(json, record, key, json_read::Integer::truncated);
}

// A JSON number truncated, or the default for null or a missing key.
inline qint64 optionalWhole(const Json& json, const char* record, const char* key,
                            qint64 fallback = 0)
{
    return json_read::optionalInteger(json, record, key, json_read::Integer::truncated)
        .value_or(fallback);
}

// A JSON number as it is, or nothing for null or a missing key.
inline std::optional<double> optionalDecimal(const Json& json, const char* record, const char* key)
{
    const Json* value = json_read::present(json, key);
    if (!value || value->is_null())
        return std::nullopt;
    return json_read::number(*value, record, key);
}

// A number or a text holding one; 0 for anything else.
inline qint64 tolerantWhole(const Json& json, const char* key)
{
    return json_read::lenientInteger(json_read::present(json, key)).value_or(0);
}

inline double tolerantDecimal(const Json& json, const char* key)
{
    return json_read::lenientNumber(json_read::present(json, key)).value_or(0);
}

// A number or a text holding one; nothing for anything else.
inline std::optional<double> quantity(const Json& json, const char* key)
{
    return json_read::lenientNumber(json_read::present(json, key));
}

} // namespace orvane::dashboard_read
