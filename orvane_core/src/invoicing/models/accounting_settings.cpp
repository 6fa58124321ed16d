/*
 * Turns the settings object of an answer into an AccountingSettings. The file-local helpers bind
 * each lookup to one record name, so a failure names both the record and the key. fromJson fills a
 * local value field by field and returns it at the end, so an exception part way through leaves
 * the caller with no half-filled settings.
 */
#include "invoicing/models/accounting_settings.h"

#include "api/json_read.h"

#include <QString>

#include <limits>

namespace orvane {

namespace {

constexpr const char* kSettingsRecord = "settings";

std::optional<qint64> optionalInteger(const Json& json, const char* key)
{
    return json_read::optionalInteger(json, kSettingsRecord, key);
}

// Reads as 64 bits first, so that a number too large for int is reported rather than wrapped:
// 2147483648 fails, 30 passes. Nothing stays nothing and is not turned into 0.
std::optional<int> optionalDays(const Json& json, const char* key)
{
    const std::optional<qint64> days = optionalInteger(json, key);
    // The range test has to come before the narrowing cast below.
    if (days &&
        (*days < std::numeric_limits<int>::min() || *days > std::numeric_limits<int>::max()))
        json_read::fail(kSettingsRecord, key, "is out of range");
    return days ? std::optional<int>(int(*days)) : std::nullopt;
}

bool switchOn(const Json& json, const char* key)
{
    // value_or replaces only an absent value, so an explicit false is kept.
    return json_read::optionalBool(json, kSettingsRecord, key).value_or(true);
}

double ratePercent(const Json& json)
{
    // A missing rate ends in the same failure as an unreadable one, because 0 would pass for a
    // real rate.
    if (const auto rate = json_read::lenientNumber(json_read::present(json, "vat_rate_percent")))
        return *rate;
    // There is no return after this call, so fail must not return.
    json_read::fail(kSettingsRecord, "vat_rate_percent", "is not a number");
}

} // namespace

AccountingSettings AccountingSettings::fromJson(const Json& json)
{
    json_read::requireObject(json, kSettingsRecord);
    AccountingSettings settings;
    settings.salesReceivableAccountId = optionalInteger(json, "sales_receivable_account_id");
    settings.salesRevenueAccountId = optionalInteger(json, "sales_revenue_account_id");
    settings.vatPayableAccountId = optionalInteger(json, "vat_payable_account_id");
    settings.vatRatePercent = ratePercent(json);
    settings.vatEnabled = switchOn(json, "vat_enabled");
    settings.showTaxOnInvoice = switchOn(json, "show_tax_on_invoice");
    // Unlike the ids, an unmatched unit falls back instead of failing, so no record name or key is
    // passed.
    settings.currencyDisplayUnit = fromWire<CurrencyUnit>(
        json_read::textIfText(json_read::present(json, "currency_display_unit")));
    settings.inventoryAccountId = optionalInteger(json, "inventory_account_id");
    settings.cogsAccountId = optionalInteger(json, "cogs_account_id");
    settings.inventoryAdjustmentAccountId =
        optionalInteger(json, "inventory_adjustment_account_id");
    settings.allowNegativeStock = switchOn(json, "allow_negative_stock");
    settings.invoiceEditWindowDays = optionalDays(json, "invoice_edit_window_days");
    settings.purchasePayableAccountId = optionalInteger(json, "purchase_payable_account_id");
    settings.purchaseExpenseAccountId = optionalInteger(json, "purchase_expense_account_id");
    settings.inputVatAccountId = optionalInteger(json, "input_vat_account_id");
    settings.allocateSideCosts = switchOn(json, "allocate_side_costs");
    settings.chequeReceivableHoldingAccountId =
        optionalInteger(json, "cheque_receivable_holding_account_id");
    settings.chequePayableHoldingAccountId =
        optionalInteger(json, "cheque_payable_holding_account_id");
    settings.chequeReceivableBouncedAccountId =
        optionalInteger(json, "cheque_receivable_bounced_account_id");
    settings.chequePayableBouncedAccountId =
        optionalInteger(json, "cheque_payable_bounced_account_id");
    return settings;
}

} // namespace orvane
