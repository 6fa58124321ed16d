#include "portal/portal_models.h"

#include "formatting/iso_date_time.h"

#include <cmath>
#include <limits>

namespace orvane {
namespace {

const Json& objectOf(const Json& json, const char* what)
{
    if (!json.is_object())
        throw MalformedPortalAnswer(std::string(what) + " is not an object");
    return json;
}

const Json& required(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw MalformedPortalAnswer(std::string("missing ") + key);
    return *it;
}

QString requiredText(const Json& object, const char* key)
{
    const Json& value = required(object, key);
    if (!value.is_string())
        throw MalformedPortalAnswer(std::string(key) + " is not a text");
    return QString::fromStdString(value.get<std::string>());
}

// Any JSON number, truncated toward zero.
qint64 requiredWhole(const Json& object, const char* key)
{
    const Json& value = required(object, key);
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        if (!std::isfinite(number) || number < double(std::numeric_limits<qint64>::min()) ||
            number >= double(std::numeric_limits<qint64>::max()))
            throw MalformedPortalAnswer(std::string(key) + " is out of range");
        return static_cast<qint64>(number);
    }
    throw MalformedPortalAnswer(std::string(key) + " is not a number");
}

QDateTime requiredDateTime(const Json& object, const char* key)
{
    const auto parsed = parseIsoDateTime(requiredText(object, key));
    if (!parsed)
        throw MalformedPortalAnswer(std::string(key) + " is not a date-time");
    return *parsed;
}

bool optionalBool(const Json& object, const char* key, bool fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_boolean())
        throw MalformedPortalAnswer(std::string(key) + " is not a boolean");
    return it->get<bool>();
}

} // namespace

PortalBalanceDirection portalBalanceDirectionFromApi(const Json& value)
{
    if (value.is_string()) {
        const std::string& wire = value.get_ref<const std::string&>();
        if (wire == "party_owes")
            return PortalBalanceDirection::partyOwes;
        if (wire == "business_owes")
            return PortalBalanceDirection::businessOwes;
    }
    return PortalBalanceDirection::settled;
}

QString toWire(PortalBalanceDirection direction)
{
    switch (direction) {
    case PortalBalanceDirection::partyOwes:
        return QStringLiteral("party_owes");
    case PortalBalanceDirection::businessOwes:
        return QStringLiteral("business_owes");
    case PortalBalanceDirection::settled:
        break;
    }
    return QStringLiteral("settled");
}

PortalBalance PortalBalance::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "balance");
    PortalBalance balance;
    balance.net = requiredWhole(object, "net");
    const auto direction = object.find("direction");
    balance.direction = direction == object.end() ? PortalBalanceDirection::settled
                                                  : portalBalanceDirectionFromApi(*direction);
    return balance;
}

PortalAnswer PortalAnswer::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "confirmation");
    PortalAnswer answer;
    answer.status = requiredText(object, "status");
    answer.at = requiredDateTime(object, "at");
    answer.stale = optionalBool(object, "stale", false);
    return answer;
}

PortalAccountSummary PortalAccountSummary::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "account");
    PortalAccountSummary account;
    account.id = requiredText(object, "id");
    account.shopName = requiredText(object, "shop_name");
    account.balance = PortalBalance::fromJson(required(object, "balance"));
    if (const auto confirmation = object.find("confirmation");
        confirmation != object.end() && confirmation->is_object())
        account.answer = PortalAnswer::fromJson(*confirmation);
    return account;
}

} // namespace orvane
