#pragma once

// How the parties area reads the server's JSON, through the shared reader: ids and flags
// strictly, amounts as any number truncated, insights leniently. A value of the wrong JSON type,
// or a date text that cannot be read, throws MalformedAnswer.

#include "api/json_read.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

namespace orvane::party_json {

[[noreturn]] void typeFailure(const std::string& what, const Json& value);

// `json` itself; throws unless it is an object. `what` names it in the failure.
const Json& requireObject(const Json& json, const char* what);

// The value under `key`, or nullptr when the key is missing or null. Throws when `json` is not
// an object.
const Json* present(const Json& json, const char* key);

qint64 requiredInteger(const Json& json, const char* key);
QString requiredText(const Json& json, const char* key);
bool requiredBool(const Json& json, const char* key);
std::optional<QString> optionalText(const Json& json, const char* key);
// Must be an object.
const Json& requiredObject(const Json& json, const char* key);
// Must be an array.
const Json& requiredArray(const Json& json, const char* key);

// The integer part of any JSON number, towards zero; values beyond 64 bits stop at the limit.
qint64 truncatedNumber(const Json& number);
// Any JSON number, truncated; missing or null is nothing; any other type throws.
std::optional<qint64> optionalAmount(const Json& json, const char* key);
// As optionalAmount, missing or null reading 0.
qint64 amountOrZero(const Json& json, const char* key);

// A text as is, an integer in decimals, a whole float without a fraction, anything else as JSON.
QString textOf(const Json& value);

// Lenient numbers: a JSON number as is, a text holding a number parsed, anything else 0.
double lenientReal(const Json* value);
qint64 lenientInteger(const Json* value);

// An ISO-8601 date or date-time text (local when it has no zone).
QDateTime isoDateTime(const Json& value, const char* key);

} // namespace orvane::party_json
