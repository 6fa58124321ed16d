/*
 * Gives the party models their JSON readers by forwarding to json_read, adding the record name
 * "party" where the reader takes one so that a failure can say what was being read. The required
 * and optional readers throw on a value of the wrong type, while the lenient ones fall back to 0.
 */
#include "parties/models/party_json.h"

#include <QLocale>

#include <cmath>
#include <string>

namespace orvane::party_json {

namespace {

constexpr const char* kPartyRecord = "party";

} // namespace

// Must not return: callers dereference the pointer they have just found to be null right after
// this call, relying on json_read::fail() to throw.
void typeFailure(const std::string& what, const Json&)
{
    json_read::fail(kPartyRecord, what);
}

const Json& requireObject(const Json& json, const char* what)
{
    return json_read::object(json, kPartyRecord, what);
}

// Checks for an object before the lookup, so some callers use this for the check alone and drop
// the result. The pointer refers into `json` and is good only as long as that value lives.
const Json* present(const Json& json, const char* key)
{
    json_read::requireObject(json, kPartyRecord);
    return json_read::present(json, key);
}

qint64 requiredInteger(const Json& json, const char* key)
{
    return json_read::requiredInteger(json, kPartyRecord, key);
}

QString requiredText(const Json& json, const char* key)
{
    return json_read::requiredText(json, kPartyRecord, key);
}

bool requiredBool(const Json& json, const char* key)
{
    return json_read::requiredBool(json, kPartyRecord, key);
}

std::optional<QString> optionalText(const Json& json, const char* key)
{
    present(json, key); // throws unless an object
    return json_read::optionalText(json, kPartyRecord, key);
}

const Json& requiredObject(const Json& json, const char* key)
{
    return json_read::requiredObject(json, kPartyRecord, key);
}

const Json& requiredArray(const Json& json, const char* key)
{
    return json_read::requiredList(json, kPartyRecord, key);
}

qint64 truncatedNumber(const Json& number)
{
    return json_read::integer(number, kPartyRecord, "a number", json_read::Integer::saturated);
}

// Keeps absent apart from 0, which amountOrZero() below merges. A fraction is cut off, not
// rounded: 1500.75 gives 1500.
std::optional<qint64> optionalAmount(const Json& json, const char* key)
{
    present(json, key);
    return json_read::optionalInteger(json, kPartyRecord, key, json_read::Integer::saturated);
}

qint64 amountOrZero(const Json& json, const char* key)
{
    return optionalAmount(json, key).value_or(0);
}

QString textOf(const Json& value)
{
    return json_read::lenientText(value);
}

double lenientReal(const Json* value)
{
    return json_read::lenientNumber(value).value_or(0);
}

// Takes a pointer so that the result of present() fits directly; null and unreadable values both
// end as 0.
qint64 lenientInteger(const Json* value)
{
    return json_read::lenientInteger(value).value_or(0);
}

QDateTime isoDateTime(const Json& value, const char* key)
{
    return json_read::dateTime(value, kPartyRecord, key);
}

} // namespace orvane::party_json
