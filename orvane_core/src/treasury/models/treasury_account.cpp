#include "treasury/models/treasury_account.h"

#include <string>

namespace orvane {

namespace {

[[noreturn]] void typeFailure(const std::string& key, const std::string& expected,
                              const Json& value)
{
    throw Json::type_error::create(302, key + " must be " + expected, &value);
}

const Json& required(const Json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        typeFailure(key, "present", json);
    return *it;
}

qint64 requiredInteger(const Json& json, const char* key)
{
    const Json& value = required(json, key);
    if (!value.is_number_integer())
        typeFailure(key, "an integer", value);
    return value.get<qint64>();
}

QString requiredText(const Json& json, const char* key)
{
    const Json& value = required(json, key);
    if (!value.is_string())
        typeFailure(key, "a text", value);
    return QString::fromStdString(value.get<std::string>());
}

bool requiredBool(const Json& json, const char* key)
{
    const Json& value = required(json, key);
    if (!value.is_boolean())
        typeFailure(key, "a boolean", value);
    return value.get<bool>();
}

std::optional<QString> optionalAccountText(const Json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        typeFailure(key, "a text", *it);
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

TreasuryAccountType treasuryAccountTypeFromValue(const QString& wire)
{
    if (wire == u"cash")
        return TreasuryAccountType::cash;
    if (wire == u"bank")
        return TreasuryAccountType::bank;
    return TreasuryAccountType::unknown;
}

QString toWire(TreasuryAccountType type)
{
    switch (type) {
    case TreasuryAccountType::cash:
        return QStringLiteral("cash");
    case TreasuryAccountType::bank:
        return QStringLiteral("bank");
    case TreasuryAccountType::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

TreasuryAccount TreasuryAccount::fromJson(const Json& json)
{
    if (!json.is_object())
        typeFailure("treasury account", "an object", json);
    TreasuryAccount account;
    account.id = requiredInteger(json, "id");
    account.type = treasuryAccountTypeFromValue(requiredText(json, "type"));
    account.name = requiredText(json, "name");
    account.bankName = optionalAccountText(json, "bank_name");
    account.accountNumber = optionalAccountText(json, "account_number");
    account.iban = optionalAccountText(json, "iban");
    account.accountId = requiredInteger(json, "account_id");
    account.isActive = requiredBool(json, "is_active");
    return account;
}

} // namespace orvane
