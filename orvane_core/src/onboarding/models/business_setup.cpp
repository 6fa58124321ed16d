#include "onboarding/models/business_setup.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>
#include <string>

namespace orvane {

namespace {

// Null counts as missing.
const Json* setupValueAt(const Json& json, const char* key)
{
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

QString setupText(const Json& value)
{
    // get<> refuses every other JSON type with a type_error.
    return QString::fromStdString(value.get<std::string>());
}

bool requiredFlag(const Json& json, const char* key)
{
    const Json* value = setupValueAt(json, key);
    if (!value)
        throw Json::type_error::create(302, std::string(key) + " is required", &json);
    return value->get<bool>();
}

bool flagOr(const Json& json, const char* key, bool fallback)
{
    const Json* value = setupValueAt(json, key);
    return value ? value->get<bool>() : fallback;
}

const Json* listAt(const Json& json, const char* key)
{
    const Json* value = setupValueAt(json, key);
    if (value && !value->is_array())
        throw Json::type_error::create(302, std::string(key) + " must be a list", value);
    return value;
}

// The value as text, parsed as a decimal number: 9, 9.5 and "9.5" all read.
double vatRateOf(const Json* value)
{
    constexpr double kDefault = 10;
    if (!value)
        return kDefault;
    if (value->is_number())
        return value->get<double>();
    if (!value->is_string())
        return kDefault;
    bool ok = false;
    const double rate = setupText(*value).toDouble(&ok);
    return ok && std::isfinite(rate) ? rate : kDefault;
}

// A calendar date, optionally followed by a time of day and a zone: "2025-03-21",
// "2025-03-21T00:00:00.000Z", "2025-03-21 08:30+03:30".
void checkIsoDate(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ]([01]\d|2[0-3])(?::[0-5]\d(?::[0-5]\d(?:\.\d+)?)?)?)"
        R"((?:Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch match = shape.match(text);
    if (match.hasMatch() &&
        QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
            .isValid())
        return;
    throw std::invalid_argument("fiscal_year_start_date is not an ISO 8601 date: " +
                                text.toStdString());
}

} // namespace

BusinessSetupData BusinessSetupData::fromJson(const Json& data)
{
    if (!data.is_object())
        throw Json::type_error::create(302, "business setup must be an object", &data);
    BusinessSetupData setup;
    setup.chartSeeded = requiredFlag(data, "chart_seeded");
    if (const Json* categories = listAt(data, "categories")) {
        for (const Json& text : *categories) {
            const BusinessCategory category = businessCategoryFromWire(setupText(text));
            if (category != BusinessCategory::unknown)
                setup.categories.push_back(category);
        }
    }
    if (const Json* seller = setupValueAt(data, "seller_name"))
        setup.sellerName = setupText(*seller);
    setup.vatEnabled = flagOr(data, "vat_enabled", true);
    setup.vatRatePercent = vatRateOf(setupValueAt(data, "vat_rate_percent"));
    if (const Json* unit = setupValueAt(data, "currency_display_unit"); unit && unit->is_string())
        setup.currencyDisplayUnit = currencyUnitFromApi(setupText(*unit));
    setup.allowNegativeStock = flagOr(data, "allow_negative_stock", true);
    if (const Json* accounts = listAt(data, "treasury_accounts")) {
        for (const Json& account : *accounts)
            setup.treasuryAccounts.push_back(TreasuryAccount::fromJson(account));
    }
    // Validated, not kept.
    requiredFlag(data, "completed");
    if (const Json* start = setupValueAt(data, "fiscal_year_start_date"))
        checkIsoDate(setupText(*start));
    return setup;
}

Json NewTreasuryAccount::toJson() const
{
    Json json = Json::object();
    json["type"] = toWire(type).toStdString();
    json["name"] = name.toStdString();
    if (bankName)
        json["bank_name"] = bankName->toStdString();
    if (openingBalance)
        json["opening_balance"] = *openingBalance;
    return json;
}

const BusinessSetupSubmission& BusinessSetupSubmission::skipping()
{
    static const BusinessSetupSubmission submission = [] {
        BusinessSetupSubmission skip;
        skip.skip = true;
        return skip;
    }();
    return submission;
}

Json BusinessSetupSubmission::toJson() const
{
    Json json = Json::object();
    if (skip)
        json["skip"] = true;
    if (businessCategory)
        json["business_category"] = toWire(*businessCategory).toStdString();
    if (sellerName)
        json["seller_name"] = sellerName->toStdString();
    if (vatEnabled)
        json["vat_enabled"] = *vatEnabled;
    if (vatRatePercent)
        json["vat_rate_percent"] = *vatRatePercent;
    if (currencyDisplayUnit)
        json["currency_display_unit"] = toWire(*currencyDisplayUnit).toStdString();
    if (allowNegativeStock)
        json["allow_negative_stock"] = *allowNegativeStock;
    if (!newTreasuryAccounts.empty()) {
        Json accounts = Json::array();
        for (const auto& account : newTreasuryAccounts)
            accounts.push_back(account.toJson());
        json["treasury_accounts"] = std::move(accounts);
    }
    return json;
}

} // namespace orvane
