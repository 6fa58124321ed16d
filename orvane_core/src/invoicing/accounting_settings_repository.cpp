/*
 * Reads and changes the invoicing settings through one server path, with a GET for reading and a
 * PATCH for the sales, purchase and stock updates. An update builds its own JSON body,
 * settingsExchange sends the request, and the answer to either method is read into an
 * AccountingSettings. A caller can therefore show the result of a write without reading again. The
 * repository holds nothing but the shared client.
 */
#include "invoicing/accounting_settings_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/json_read.h"

#include <stdexcept>

namespace orvane {

namespace {

const QString kPath = QStringLiteral("/api/settings/invoicing");

// An empty id becomes an explicit null instead of a missing key, because in a partial write a
// missing key would mean "leave it alone": 12 gives 12, nothing gives null.
Json idOrNull(const std::optional<qint64>& id)
{
    return id ? Json(*id) : Json(nullptr);
}

AccountingSettings settingsOf(const HttpResponse& response)
{
    return AccountingSettings::fromJson(
        json_read::answerData(response.data, "settings answer", {.nullIsMissing = false}));
}

// Owns the client and the request by value and uses nothing of the repository, so the exchange can
// finish even if the repository is destroyed while it waits.
QCoro::Task<AccountingSettings> settingsExchange(std::shared_ptr<HubApiClient> client,
                                                 HttpRequest request)
{
    const HttpResponse response =
        co_await sendApi(std::move(client), std::move(request), &InvoicingException::fromFailure);
    co_return settingsOf(response);
}

} // namespace

Json InvoicingSettingsUpdate::toJson() const
{
    Json body = Json::object();
    body["sales_receivable_account_id"] = idOrNull(salesReceivableAccountId);
    body["sales_revenue_account_id"] = idOrNull(salesRevenueAccountId);
    body["vat_payable_account_id"] = idOrNull(vatPayableAccountId);
    // These plain values have no "unchanged" state and go out with every update. Filling in only
    // the accounts also sends the defaults, such as a rate of 0, so start from the settings last
    // read.
    body["vat_rate_percent"] = vatRatePercent;
    body["vat_enabled"] = vatEnabled;
    body["show_tax_on_invoice"] = showTaxOnInvoice;
    body["currency_display_unit"] = toWire(currencyDisplayUnit).toStdString();
    // Unlike the account ids, an empty number here leaves the key out. The separate flag is needed
    // because one optional cannot express both "not sent" and "sent as null".
    if (clearInvoiceEditWindow)
        body["invoice_edit_window_days"] = nullptr;
    else if (invoiceEditWindowDays)
        body["invoice_edit_window_days"] = *invoiceEditWindowDays;
    body["cheque_receivable_holding_account_id"] = idOrNull(chequeReceivableHoldingAccountId);
    body["cheque_payable_holding_account_id"] = idOrNull(chequePayableHoldingAccountId);
    body["cheque_receivable_bounced_account_id"] = idOrNull(chequeReceivableBouncedAccountId);
    body["cheque_payable_bounced_account_id"] = idOrNull(chequePayableBouncedAccountId);
    return body;
}

// All four keys are written each time, so changing one field means filling in the others with
// their present values; an id left empty goes out as null.
Json PurchaseSettingsUpdate::toJson() const
{
    Json body = Json::object();
    body["purchase_payable_account_id"] = idOrNull(purchasePayableAccountId);
    body["purchase_expense_account_id"] = idOrNull(purchaseExpenseAccountId);
    body["input_vat_account_id"] = idOrNull(inputVatAccountId);
    body["allocate_side_costs"] = allocateSideCosts;
    return body;
}

Json StockSettingsUpdate::toJson() const
{
    Json body = Json::object();
    body["inventory_account_id"] = idOrNull(inventoryAccountId);
    body["cogs_account_id"] = idOrNull(cogsAccountId);
    body["inventory_adjustment_account_id"] = idOrNull(inventoryAdjustmentAccountId);
    body["allow_negative_stock"] = allowNegativeStock;
    return body;
}

AccountingSettingsRepository::AccountingSettingsRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<AccountingSettings> AccountingSettingsRepository::getSettings()
{
    return settingsExchange(m_client, apiRequest("GET", kPath));
}

QCoro::Task<AccountingSettings>
AccountingSettingsRepository::updateSettings(InvoicingSettingsUpdate update)
{
    // The body is built before this call returns, so the task does not depend on `update`
    // afterwards.
    return settingsExchange(m_client, apiRequest("PATCH", kPath, {}, update.toJson()));
}

QCoro::Task<AccountingSettings>
AccountingSettingsRepository::updatePurchaseSettings(PurchaseSettingsUpdate update)
{
    return settingsExchange(m_client, apiRequest("PATCH", kPath, {}, update.toJson()));
}

QCoro::Task<AccountingSettings>
AccountingSettingsRepository::updateStockSettings(StockSettingsUpdate update)
{
    return settingsExchange(m_client, apiRequest("PATCH", kPath, {}, update.toJson()));
}

} // namespace orvane
