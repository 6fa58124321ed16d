#pragma once

// How the parties area reads the server's JSON. A value of the wrong JSON type throws
// Json::type_error; a date text that cannot be read throws std::invalid_argument.

#include "platform/http/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

namespace orvane::party_json {

[[noreturn]] void typeFailure(const std::string& what, const Json& value);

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
// An optional sign and ASCII digits that fit 64 bits; nothing otherwise.
std::optional<qint64> integerFromText(const QString& text);

// Lenient numbers: a JSON number as is, a text holding a number parsed, anything else 0.
double lenientReal(const Json* value);
qint64 lenientInteger(const Json* value);

// An ISO-8601 date or date-time text (local when it has no zone). A value that is not a text
// throws Json::type_error, a text that does not read throws std::invalid_argument.
QDateTime isoDateTime(const Json& value, const char* key);

} // namespace orvane::party_json
