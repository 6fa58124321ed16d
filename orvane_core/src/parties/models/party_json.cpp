#include "parties/models/party_json.h"

#include "formatting/iso_date_time.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace orvane::party_json {

void typeFailure(const std::string& what, const Json& value)
{
    throw Json::type_error::create(302, what, &value);
}

const Json* present(const Json& json, const char* key)
{
    if (!json.is_object())
        typeFailure(std::string("an object was expected around ") + key, json);
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

namespace {

const Json& requiredPartyValue(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        typeFailure(std::string(key) + " is missing", json);
    return *value;
}

} // namespace

qint64 requiredInteger(const Json& json, const char* key)
{
    const Json& value = requiredPartyValue(json, key);
    if (value.is_number_unsigned() &&
        value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        typeFailure(std::string(key) + " is out of range", value);
    if (!value.is_number_integer())
        typeFailure(std::string(key) + " must be an integer", value);
    return value.get<qint64>();
}

QString requiredText(const Json& json, const char* key)
{
    const Json& value = requiredPartyValue(json, key);
    if (!value.is_string())
        typeFailure(std::string(key) + " must be a text", value);
    return QString::fromStdString(value.get<std::string>());
}

bool requiredBool(const Json& json, const char* key)
{
    const Json& value = requiredPartyValue(json, key);
    if (!value.is_boolean())
        typeFailure(std::string(key) + " must be a boolean", value);
    return value.get<bool>();
}

std::optional<QString> optionalText(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        typeFailure(std::string(key) + " must be a text", *value);
    return QString::fromStdString(value->get<std::string>());
}

const Json& requiredObject(const Json& json, const char* key)
{
    const Json& value = requiredPartyValue(json, key);
    if (!value.is_object())
        typeFailure(std::string(key) + " must be an object", value);
    return value;
}

const Json& requiredArray(const Json& json, const char* key)
{
    const Json& value = requiredPartyValue(json, key);
    if (!value.is_array())
        typeFailure(std::string(key) + " must be a list", value);
    return value;
}

namespace {

qint64 saturatedPartyTruncation(double number)
{
    // 2^63 is exact in a double; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isnan(number))
        return 0;
    if (number >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (number < -kLimit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(number));
}

} // namespace

qint64 truncatedNumber(const Json& number)
{
    if (number.is_number_unsigned()) {
        const quint64 value = number.get<quint64>();
        return value > quint64(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(value);
    }
    if (number.is_number_integer())
        return number.get<qint64>();
    if (number.is_number_float())
        return saturatedPartyTruncation(number.get<double>());
    typeFailure("a number was expected", number);
}

std::optional<qint64> optionalAmount(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        typeFailure(std::string(key) + " must be a number", *value);
    return truncatedNumber(*value);
}

qint64 amountOrZero(const Json& json, const char* key)
{
    return optionalAmount(json, key).value_or(0);
}

QString textOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    return QString::fromStdString(value.dump());
}

std::optional<qint64> integerFromText(const QString& text)
{
    qsizetype start = 0;
    if (text.startsWith(u'-') || text.startsWith(u'+'))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

double lenientReal(const Json* value)
{
    if (!value)
        return 0;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        bool ok = false;
        const double number =
            QLocale::c().toDouble(QString::fromStdString(value->get<std::string>()).trimmed(), &ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return 0;
}

qint64 lenientInteger(const Json* value)
{
    // Exact integers stay exact; only fractions and texts go through a double.
    if (value && value->is_number())
        return truncatedNumber(*value);
    if (value && value->is_string()) {
        const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
        if (const auto exact = integerFromText(text))
            return *exact;
    }
    return saturatedPartyTruncation(lenientReal(value));
}

QDateTime isoDateTime(const Json& value, const char* key)
{
    if (!value.is_string())
        typeFailure(std::string(key) + " must be a date text", value);
    const auto moment = parseIsoDateTime(QString::fromStdString(value.get<std::string>()));
    if (!moment)
        throw std::invalid_argument(std::string(key) + " is not an ISO-8601 date");
    return *moment;
}

} // namespace orvane::party_json
