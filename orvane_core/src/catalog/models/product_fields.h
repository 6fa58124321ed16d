#pragma once

// How the catalog's records read the server's JSON (the shared reader with the catalog's rule:
// an integer may be written as a whole float, a decimal as a number or its text). Every failure
// throws MalformedAnswer naming the record and the key.

#include "api/json_read.h"

#include <QString>
#include <QStringList>

#include <QtGlobal>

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
// Money by the same rule; beyond ±json_read::kLargestAmount it fails.
qint64 requiredAmount(const Json& json, const char* record, const char* key);
std::optional<qint64> optionalAmount(const Json& json, const char* record, const char* key);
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

} // namespace orvane::product_fields
