/*
 * Reads the setup wizard's defaults from JSON and writes its answers as JSON. fromJson() starts
 * from the struct's defaults and fills in what the answer holds, throwing MalformedAnswer for a
 * required value that is missing and for a bad date. The toJson() methods go by presence: an unset
 * optional leaves its key out.
 */
#include "onboarding/models/business_setup.h"

#include "api/json_read.h"

#include <QDate>
#include <QRegularExpression>

#include <stdexcept>
#include <string>

namespace orvane {

namespace {

constexpr const char* kSetupRecord = "business setup";

// Gives null when present() finds nothing, so a missing categories list leaves the vector empty.
const Json* listAt(const Json& json, const char* key)
{
    const Json* value = json_read::present(json, key);
    return value ? &json_read::list(*value, kSetupRecord, key) : nullptr;
}

// A calendar date, optionally followed by a time of day and a zone: "2025-03-21",
// "2025-03-21T00:00:00.000Z", "2025-03-21 08:30+03:30".
void checkIsoDate(const QString& text)
{
    // The zone belongs to the time part, so "2025-03-21T08Z" passes and "2025-03-21Z" does not.
    // Hours end at 23, so a time of 24:00 is refused.
    static const QRegularExpression shape(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ]([01]\d|2[0-3])(?::[0-5]\d(?::[0-5]\d(?:\.\d+)?)?)?)"
        R"((?:Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    // The pattern lets 2025-02-30 through; QDate, which knows the month lengths, refuses it.
    const QRegularExpressionMatch match = shape.match(text);
    if (match.hasMatch() &&
        QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
            .isValid())
        return;
    throw MalformedAnswer("fiscal_year_start_date is not an ISO 8601 date: " + text.toStdString(),
                          MalformedAnswer::Fault::unreadableText);
}

} // namespace

BusinessSetupData BusinessSetupData::fromJson(const Json& data)
{
    using namespace json_read;
    requireObject(data, kSetupRecord);
    BusinessSetupData setup;
    setup.chartSeeded = requiredBool(data, kSetupRecord, "chart_seeded");
    if (const Json* categories = listAt(data, "categories")) {
        for (const Json& wire : *categories) {
            const BusinessCategory category =
                fromWire<BusinessCategory>(text(wire, kSetupRecord, "categories"));
            // Of three entries with one unknown, two are kept in order, so a category new to this
            // program does not spoil the answer.
            if (category != BusinessCategory::unknown)
                setup.categories.push_back(category);
        }
    }
    if (auto seller = optionalText(data, kSetupRecord, "seller_name"))
        setup.sellerName = *seller;
    setup.vatEnabled = optionalBool(data, kSetupRecord, "vat_enabled").value_or(true);
    // 9, 9.5 and "9.5" all read; anything else is the usual rate.
    setup.vatRatePercent = lenientNumber(present(data, "vat_rate_percent")).value_or(10);
    if (const auto unit = textIfText(present(data, "currency_display_unit")))
        setup.currencyDisplayUnit = fromWire<CurrencyUnit>(*unit);
    setup.allowNegativeStock =
        optionalBool(data, kSetupRecord, "allow_negative_stock").value_or(true);
    setup.treasuryAccounts =
        optionalListOf<TreasuryAccount>(data, kSetupRecord, "treasury_accounts");
    // Validated, not kept.
    requiredBool(data, kSetupRecord, "completed");
    // The date is checked and then dropped, as the struct has no field for it; a missing one is
    // accepted.
    if (auto start = optionalText(data, kSetupRecord, "fiscal_year_start_date"))
        checkIsoDate(*start);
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
    // Built once on the first call and shared from then on, so the returned reference does not
    // dangle between calls.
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
    // Does not suppress the other keys: the body is skip alone only while the other answers are
    // unset, as in skipping().
    if (skip)
        json["skip"] = true;
    if (businessCategory)
        json["business_category"] = toWire(*businessCategory).toStdString();
    if (sellerName)
        json["seller_name"] = sellerName->toStdString();
    // Tests whether an answer was given, not its value: false sends "vat_enabled": false, while
    // unset sends no key.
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
