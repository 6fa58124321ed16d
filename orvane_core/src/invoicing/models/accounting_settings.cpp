#include "invoicing/models/accounting_settings.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace orvane {

namespace {

// The value under `key`, or null when the key is missing.
const Json& valueOf(const Json& json, const char* key)
{
    static const Json null;
    const auto it = json.find(key);
    return it == json.end() ? null : *it;
}

std::optional<qint64> optionalInteger(const Json& json, const char* key)
{
    const Json& value = valueOf(json, key);
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            throw std::invalid_argument(std::string("settings: ") + key + " is out of range");
        return qint64(value.get<quint64>());
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    throw std::invalid_argument(std::string("settings: ") + key + " is not an integer");
}

std::optional<int> optionalDays(const Json& json, const char* key)
{
    const std::optional<qint64> days = optionalInteger(json, key);
    if (days &&
        (*days < std::numeric_limits<int>::min() || *days > std::numeric_limits<int>::max()))
        throw std::invalid_argument(std::string("settings: ") + key + " is out of range");
    return days ? std::optional<int>(int(*days)) : std::nullopt;
}

bool switchOn(const Json& json, const char* key)
{
    const Json& value = valueOf(json, key);
    if (value.is_null())
        return true;
    if (!value.is_boolean())
        throw std::invalid_argument(std::string("settings: ") + key + " is not a boolean");
    return value.get<bool>();
}

double ratePercent(const Json& json)
{
    const Json& value = valueOf(json, "vat_rate_percent");
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double rate =
            QLocale::c().toDouble(QString::fromStdString(value.get<std::string>()).trimmed(), &ok);
        if (ok && std::isfinite(rate))
            return rate;
    }
    throw std::invalid_argument("settings: vat_rate_percent is not a number");
}

} // namespace

AccountingSettings AccountingSettings::fromJson(const Json& json)
{
    if (!json.is_object())
        throw std::invalid_argument("settings: not an object");
    AccountingSettings settings;
    settings.salesReceivableAccountId = optionalInteger(json, "sales_receivable_account_id");
    settings.salesRevenueAccountId = optionalInteger(json, "sales_revenue_account_id");
    settings.vatPayableAccountId = optionalInteger(json, "vat_payable_account_id");
    settings.vatRatePercent = ratePercent(json);
    settings.vatEnabled = switchOn(json, "vat_enabled");
    settings.showTaxOnInvoice = switchOn(json, "show_tax_on_invoice");
    const Json& unit = valueOf(json, "currency_display_unit");
    settings.currencyDisplayUnit = currencyUnitFromApi(
        unit.is_string() ? std::optional(QString::fromStdString(unit.get<std::string>()))
                         : std::nullopt);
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
