#pragma once

// Readers of one key of an invoicing JSON object: the shared reader, strict (integers must be
// JSON integers: 12.0 and "12" are refused). "Missing" means the key is absent or null. A value
// of the wrong JSON type, or a date text that does not parse, throws MalformedAnswer naming the
// record and the key.

#include "api/json_read.h"
#include "api/value_hash.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvane::invoicejson {

// The value under `key`, or null when the key is absent (also when `object` is no object).
const Json& valueAt(const Json& object, const char* key);
bool isMissing(const Json& object, const char* key);

using json_read::fail;
using json_read::optionalAmount;
using json_read::optionalInteger;
using json_read::optionalText;
using json_read::requiredAmount;
using json_read::requiredInteger;
using json_read::requiredText;
using json_read::requireObject;
qint64 integerOr(const Json& object, const char* record, const char* key, qint64 fallback);
// Money: beyond ±json_read::kLargestAmount it fails.
qint64 amountOr(const Json& object, const char* record, const char* key, qint64 fallback);
QString textOr(const Json& object, const char* record, const char* key, const QString& fallback);

std::optional<bool> optionalBoolean(const Json& object, const char* record, const char* key);
bool booleanOr(const Json& object, const char* record, const char* key, bool fallback);

// ISO-8601: a date alone is local midnight, a zone designator makes it that instant.
QDateTime requiredDate(const Json& object, const char* record, const char* key);
std::optional<QDateTime> optionalDate(const Json& object, const char* record, const char* key);

// A missing list is empty; anything but a list, or an element that is not an object, throws.
template<typename T, typename Read>
std::vector<T> listOf(const Json& object, const char* record, const char* key, Read read)
{
    std::vector<T> items;
    const Json& list = valueAt(object, key);
    if (list.is_null())
        return items;
    if (!list.is_array())
        fail(record, key, "is not a list");
    items.reserve(list.size());
    for (const Json& element : list) {
        if (!element.is_object())
            fail(record, key, "holds an element that is not an object");
        items.push_back(read(element));
    }
    return items;
}

// Hash helpers for records that compare by value.
using value_hash::hashList;
using value_hash::hashOptional;

} // namespace orvane::invoicejson
