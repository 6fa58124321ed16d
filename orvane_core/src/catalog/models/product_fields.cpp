#include "catalog/models/product_fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace orvane::product_fields {

namespace {

const Json& requiredValue(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        fail(record, key, "is missing");
    return *value;
}

qint64 integerOf(const Json& value, const char* record, const char* key)
{
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            fail(record, key, "is out of range");
        return qint64(value.get<quint64>());
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 itself is out of range; every whole double below it converts exactly.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -0x1p63 &&
            number < 0x1p63)
            return qint64(number);
        fail(record, key, "is not a whole number");
    }
    fail(record, key, "is not an integer");
}

QString textOf(const Json& value, const char* record, const char* key)
{
    if (!value.is_string())
        fail(record, key, "is not a text");
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

void fail(const char* record, const char* key, const char* what)
{
    throw std::invalid_argument(std::string(record) + ": " + key + " " + what);
}

void requireObject(const Json& json, const char* record)
{
    if (!json.is_object())
        throw std::invalid_argument(std::string(record) + ": not an object");
}

const Json* present(const Json& json, const char* key)
{
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

qint64 requiredInteger(const Json& json, const char* record, const char* key)
{
    return integerOf(requiredValue(json, record, key), record, key);
}

std::optional<qint64> optionalInteger(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    return integerOf(*value, record, key);
}

QString requiredText(const Json& json, const char* record, const char* key)
{
    return textOf(requiredValue(json, record, key), record, key);
}

std::optional<QString> optionalText(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    return textOf(*value, record, key);
}

bool requiredBool(const Json& json, const char* record, const char* key)
{
    const Json& value = requiredValue(json, record, key);
    if (!value.is_boolean())
        fail(record, key, "is not a boolean");
    return value.get<bool>();
}

bool boolOrFalse(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return false;
    if (!value->is_boolean())
        fail(record, key, "is not a boolean");
    return value->get<bool>();
}

std::optional<double> decimalFromText(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    if (begin < end && text[begin] == '+')
        ++begin;
    if (begin == end)
        return std::nullopt;
    double number = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [stop, error] = std::from_chars(first, last, number, std::chars_format::general);
    if (error != std::errc() || stop != last || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<double> lenientDecimal(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        if (auto number = decimalFromText(value->get<std::string>()))
            return number;
        fail(record, key, "is not a number");
    }
    return std::nullopt;
}

double requiredDecimal(const Json& json, const char* record, const char* key)
{
    const Json& value = requiredValue(json, record, key);
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        if (auto number = decimalFromText(value.get<std::string>()))
            return *number;
    fail(record, key, "is not a number");
}

QStringList textList(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return {};
    if (!value->is_array())
        fail(record, key, "is not a list");
    QStringList texts;
    texts.reserve(qsizetype(value->size()));
    for (const Json& element : *value)
        texts.append(textOf(element, record, key));
    return texts;
}

PageEnvelope pageEnvelope(const Json& body, const char* record)
{
    requireObject(body, record);
    const Json* items = present(body, "data");
    if (!items || !items->is_array())
        fail(record, "data", "is not a list");
    const Json* meta = present(body, "meta");
    if (!meta || !meta->is_object())
        fail(record, "meta", "is not an object");
    const qint64 current = requiredInteger(*meta, record, "current_page");
    const qint64 last = requiredInteger(*meta, record, "last_page");
    return PageEnvelope{items, current < last};
}

} // namespace orvane::product_fields
