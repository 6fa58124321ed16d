#include "invoicing/models/invoice_json_fields.h"

#include "formatting/iso_date_time.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace orvane::invoicejson {

const Json& valueAt(const Json& object, const char* key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool isMissing(const Json& object, const char* key)
{
    return valueAt(object, key).is_null();
}

void fail(const char* record, const char* key, const char* what)
{
    throw std::invalid_argument(std::string(record) + ": " + key + " " + what);
}

void requireObject(const Json& json, const char* record)
{
    if (!json.is_object())
        throw std::invalid_argument(std::string(record) + ": not an object");
}

namespace {

qint64 invoiceJsonInteger(const Json& value, const char* record, const char* key)
{
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            fail(record, key, "is out of range");
        return qint64(value.get<quint64>());
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    fail(record, key, "is not an integer");
}

QDateTime invoiceJsonDate(const Json& value, const char* record, const char* key)
{
    if (!value.is_string())
        fail(record, key, "is not a date text");
    const std::optional<QDateTime> date =
        parseIsoDateTime(QString::fromStdString(value.get<std::string>()));
    if (!date)
        fail(record, key, "is not a date");
    return *date;
}

} // namespace

qint64 requiredInteger(const Json& object, const char* record, const char* key)
{
    const Json& value = valueAt(object, key);
    if (value.is_null())
        fail(record, key, "is missing");
    return invoiceJsonInteger(value, record, key);
}

std::optional<qint64> optionalInteger(const Json& object, const char* record, const char* key)
{
    const Json& value = valueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    return invoiceJsonInteger(value, record, key);
}

qint64 integerOr(const Json& object, const char* record, const char* key, qint64 fallback)
{
    return optionalInteger(object, record, key).value_or(fallback);
}

QString requiredText(const Json& object, const char* record, const char* key)
{
    const Json& value = valueAt(object, key);
    if (value.is_null())
        fail(record, key, "is missing");
    if (!value.is_string())
        fail(record, key, "is not a text");
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> optionalText(const Json& object, const char* record, const char* key)
{
    if (isMissing(object, key))
        return std::nullopt;
    return requiredText(object, record, key);
}

QString textOr(const Json& object, const char* record, const char* key, const QString& fallback)
{
    return optionalText(object, record, key).value_or(fallback);
}

std::optional<bool> optionalBoolean(const Json& object, const char* record, const char* key)
{
    const Json& value = valueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        fail(record, key, "is not a boolean");
    return value.get<bool>();
}

bool booleanOr(const Json& object, const char* record, const char* key, bool fallback)
{
    return optionalBoolean(object, record, key).value_or(fallback);
}

QDateTime requiredDate(const Json& object, const char* record, const char* key)
{
    const Json& value = valueAt(object, key);
    if (value.is_null())
        fail(record, key, "is missing");
    return invoiceJsonDate(value, record, key);
}

std::optional<QDateTime> optionalDate(const Json& object, const char* record, const char* key)
{
    const Json& value = valueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    return invoiceJsonDate(value, record, key);
}

const Json* objectOrNothing(const Json& object, const char* key)
{
    const Json& value = valueAt(object, key);
    return value.is_object() ? &value : nullptr;
}

} // namespace orvane::invoicejson
