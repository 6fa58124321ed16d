// GET and PATCH /api/settings/invoicing: the ledger accounts invoices post to, VAT, the
// currency unit, the edit window of issued invoices, negative stock and side-cost allocation.
#include "tools/stand_in_server/invoicing_rules.h"

#include <array>
#include <cmath>
#include <string_view>

namespace orvane::standin {

namespace {

using SettingsAccount = std::optional<std::int64_t> InvoicingSettingsRecord::*;

// Every account key of the settings, in the order the client reads them.
const std::array<std::pair<const char*, SettingsAccount>, 13> kSettingsAccounts{{
    {"sales_receivable_account_id", &InvoicingSettingsRecord::salesReceivableAccountId},
    {"sales_revenue_account_id", &InvoicingSettingsRecord::salesRevenueAccountId},
    {"vat_payable_account_id", &InvoicingSettingsRecord::vatPayableAccountId},
    {"inventory_account_id", &InvoicingSettingsRecord::inventoryAccountId},
    {"cogs_account_id", &InvoicingSettingsRecord::cogsAccountId},
    {"inventory_adjustment_account_id", &InvoicingSettingsRecord::inventoryAdjustmentAccountId},
    {"purchase_payable_account_id", &InvoicingSettingsRecord::purchasePayableAccountId},
    {"purchase_expense_account_id", &InvoicingSettingsRecord::purchaseExpenseAccountId},
    {"input_vat_account_id", &InvoicingSettingsRecord::inputVatAccountId},
    {"cheque_receivable_holding_account_id",
     &InvoicingSettingsRecord::chequeReceivableHoldingAccountId},
    {"cheque_payable_holding_account_id", &InvoicingSettingsRecord::chequePayableHoldingAccountId},
    {"cheque_receivable_bounced_account_id",
     &InvoicingSettingsRecord::chequeReceivableBouncedAccountId},
    {"cheque_payable_bounced_account_id", &InvoicingSettingsRecord::chequePayableBouncedAccountId},
}};

// Scans the table for the key, comparing text through string_view because two const char pointers
// would compare by address. Null stands for two cases: an account that is not set and a key the
// table lacks, so a misspelt key in the reply shows as null instead of failing.
Json settingsAccountJson(const InvoicingSettingsRecord& settings, const char* key)
{
    for (const auto& [name, field] : kSettingsAccounts)
        if (std::string_view(name) == key)
            return settings.*field ? Json(*(settings.*field)) : Json(nullptr);
    return nullptr;
}

// 9 rather than 9.0, the way the rate was typed.
Json settingsRateJson(double rate)
{
    // 9.0 equals its own floor and goes out as the integer 9; 9.5 floors to 9, differs, and stays
    // 9.5.
    if (std::floor(rate) == rate)
        return static_cast<std::int64_t>(rate);
    return rate;
}

// Joins two records into one flat object: VAT, the currency unit and negative stock live in the
// business setup, the rest in the invoicing settings. A new account needs its row in the table
// above as well as its line here, since the value is found by key.
Json invoicingSettingsJson(const Business& business)
{
    const InvoicingSettingsRecord& settings = business.invoicing.settings;
    const BusinessSetup& setup = business.setup;
    const auto account = [&](const char* key) { return settingsAccountJson(settings, key); };
    return Json{
        {"sales_receivable_account_id", account("sales_receivable_account_id")},
        {"sales_revenue_account_id", account("sales_revenue_account_id")},
        {"vat_payable_account_id", account("vat_payable_account_id")},
        {"vat_rate_percent", settingsRateJson(setup.vatRatePercent)},
        {"vat_enabled", setup.vatEnabled},
        {"show_tax_on_invoice", settings.showTaxOnInvoice},
        {"currency_display_unit", setup.currencyDisplayUnit},
        {"inventory_account_id", account("inventory_account_id")},
        {"cogs_account_id", account("cogs_account_id")},
        {"inventory_adjustment_account_id", account("inventory_adjustment_account_id")},
        {"allow_negative_stock", setup.allowNegativeStock},
        {"invoice_edit_window_days",
         settings.invoiceEditWindowDays ? Json(*settings.invoiceEditWindowDays) : Json(nullptr)},
        {"purchase_payable_account_id", account("purchase_payable_account_id")},
        {"purchase_expense_account_id", account("purchase_expense_account_id")},
        {"input_vat_account_id", account("input_vat_account_id")},
        {"allocate_side_costs", settings.allocateSideCosts},
        {"cheque_receivable_holding_account_id", account("cheque_receivable_holding_account_id")},
        {"cheque_payable_holding_account_id", account("cheque_payable_holding_account_id")},
        {"cheque_receivable_bounced_account_id", account("cheque_receivable_bounced_account_id")},
        {"cheque_payable_bounced_account_id", account("cheque_payable_bounced_account_id")}};
}

Reply showInvoicingSettings(Call& call)
{
    // Relies on call.business being set; both routes that lead here are registered with
    // Access::business.
    return {200, Json{{"data", invoicingSettingsJson(*call.business)}}};
}

// Writes only the keys sent; a null account id clears it.
Reply updateInvoicingSettings(Call& call)
{
    // Comes before the body is read, so a caller without the permission gets no field errors back.
    if (!hasPermission(call, "settings.manage"))
        return forbidden();
    const Json& body = call.body;
    // Changes are made on copies of both records and stored only at the end. A body with a good
    // VAT rate and a bad currency unit therefore changes neither.
    InvoicingSettingsRecord settings = call.business->invoicing.settings;
    BusinessSetup setup = call.business->setup;
    FieldErrors errors;

    for (const auto& [key, field] : kSettingsAccounts) {
        // An absent key must leave its account alone, and body is const, so indexing it could not
        // create the missing entry.
        if (!body.contains(key))
            continue;
        // Null has to be caught before the number check, which would treat it as an invalid id.
        if (body[key].is_null()) {
            (settings.*field).reset();
            continue;
        }
        // Text or 12.5 gives nothing, while 12.0 counts as 12. Zero and negative ids are refused
        // as well.
        const auto id = wholeNumber(body[key]);
        if (!id || *id <= 0)
            errors.add(key, "شناسه‌ی حساب معتبر نیست.");
        else
            settings.*field = id;
    }
    if (body.contains("vat_rate_percent")) {
        const Json& value = body["vat_rate_percent"];
        // Stays empty for any type other than a number or a string, so true, null or a list ends
        // in the same error as unreadable text.
        std::optional<double> rate;
        if (value.is_number()) {
            rate = value.get<double>();
        } else if (value.is_string()) {
            try {
                // std::stod stops at the first character it cannot use. "9%" gives 9 with one of
                // two characters used, so it is refused; trimming first keeps a trailing space
                // from causing the same refusal.
                std::size_t used = 0;
                const std::string text = trimmed(value.get<std::string>());
                rate = std::stod(text, &used);
                if (used != text.size())
                    rate.reset();
            } catch (const std::exception&) {
                // Reached when std::stod throws, for empty text or "abc" as well as for a number
                // too large for a double.
                rate.reset();
            }
        }
        // Both ends are accepted: 0 and 100 are valid rates.
        if (!rate || *rate < 0 || *rate > 100)
            errors.add("vat_rate_percent", "نرخ مالیات باید عددی بین ۰ و ۱۰۰ باشد.");
        else
            setup.vatRatePercent = *rate;
    }
    // The pointers lead into the local copies, not the stored records, so a switch set here is
    // also dropped if another field fails.
    const std::array<std::pair<const char*, bool*>, 4> switches{{
        {"vat_enabled", &setup.vatEnabled},
        {"show_tax_on_invoice", &settings.showTaxOnInvoice},
        {"allow_negative_stock", &setup.allowNegativeStock},
        {"allocate_side_costs", &settings.allocateSideCosts},
    }};
    for (const auto& [key, target] : switches) {
        // Declared inside the loop so that one switch of the wrong type does not mark the
        // following ones.
        bool wrongType = false;
        if (const auto value = boolField(body, key, &wrongType))
            *target = *value;
        if (wrongType)
            errors.add(key, "این گزینه باید روشن یا خاموش باشد.");
    }
    if (body.contains("currency_display_unit")) {
        const Json& unit = body["currency_display_unit"];
        // A value that is not a string compares unequal to both words, so the get below only ever
        // runs on a string. The match is exact: "Toman" is refused.
        if (unit != "toman" && unit != "rial")
            errors.add("currency_display_unit", "واحد پول باید تومان یا ریال باشد.");
        else
            setup.currencyDisplayUnit = unit.get<std::string>();
    }
    if (body.contains("invoice_edit_window_days")) {
        const Json& days = body["invoice_edit_window_days"];
        // An empty count can mean null or an invalid number, which is why null is tested again
        // first below: it clears the window, while 0 is stored as a real value. The upper limit of
        // 3650 also keeps the cast to int within range.
        const auto count = days.is_null() ? std::optional<std::int64_t>() : wholeNumber(days);
        if (days.is_null())
            settings.invoiceEditWindowDays.reset();
        else if (!count || *count < 0 || *count > 3650)
            errors.add("invoice_edit_window_days", "مهلت ویرایش باید عددی بین ۰ و ۳۶۵۰ روز باشد.");
        else
            settings.invoiceEditWindowDays = static_cast<int>(*count);
    }
    // Waits until every field has been checked, so one reply can report all the problems together.
    if (!errors.empty())
        return errors.reply();
    call.business->invoicing.settings = settings;
    call.business->setup = setup;
    // Answers with the full settings as now stored, not just the keys that were sent.
    return showInvoicingSettings(call);
}

} // namespace

void addInvoicingSettingsRoutes(Routes& routes)
{
    routes.get("/api/settings/invoicing", Access::business, showInvoicingSettings);
    // Only the PATCH is wrapped, because the GET writes nothing that a repeated request could
    // apply twice.
    routes.patch("/api/settings/invoicing", Access::business, idempotent(updateInvoicingSettings));
}

} // namespace orvane::standin
