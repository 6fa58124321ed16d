/*
 * Gives the invoicing models one set of JSON readers by forwarding to json_read and adding
 * fallbacks. A fallback replaces only a missing value: the optional reader runs first, so a value
 * it refuses throws before value_or is reached. The functions hold no state apart from the shared
 * null of valueAt.
 */
#include "invoicing/models/invoice_json_fields.h"

namespace orvane::invoicejson {

const Json& valueAt(const Json& object, const char* key)
{
    // Static because the result is a reference: callers such as listOf use this null after the
    // call has returned.
    static const Json null;
    const Json* value = json_read::present(object, key);
    return value ? *value : null;
}

bool isMissing(const Json& object, const char* key)
{
    return !json_read::present(object, key);
}

qint64 integerOr(const Json& object, const char* record, const char* key, qint64 fallback)
{
    return optionalInteger(object, record, key).value_or(fallback);
}

qint64 amountOr(const Json& object, const char* record, const char* key, qint64 fallback)
{
    return optionalAmount(object, record, key).value_or(fallback);
}

QString textOr(const Json& object, const char* record, const char* key, const QString& fallback)
{
    return optionalText(object, record, key).value_or(fallback);
}

std::optional<bool> optionalBoolean(const Json& object, const char* record, const char* key)
{
    return json_read::optionalBool(object, record, key);
}

bool booleanOr(const Json& object, const char* record, const char* key, bool fallback)
{
    return optionalBoolean(object, record, key).value_or(fallback);
}

QDateTime requiredDate(const Json& object, const char* record, const char* key)
{
    return json_read::requiredDateTime(object, record, key);
}

std::optional<QDateTime> optionalDate(const Json& object, const char* record, const char* key)
{
    return json_read::optionalDateTime(object, record, key);
}

} // namespace orvane::invoicejson
