#pragma once

#include "api/hub_api_client.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/models/accounting_settings.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvane {

// The general, sales, VAT and cheque settings, written together. An account given as nothing
// is cleared on the server.
struct InvoicingSettingsUpdate
{
    std::optional<qint64> salesReceivableAccountId;
    std::optional<qint64> salesRevenueAccountId;
    std::optional<qint64> vatPayableAccountId;
    double vatRatePercent = 0;
    bool vatEnabled = true;
    bool showTaxOnInvoice = true;
    CurrencyUnit currencyDisplayUnit = CurrencyUnit::toman;
    std::optional<qint64> chequeReceivableHoldingAccountId;
    std::optional<qint64> chequePayableHoldingAccountId;
    std::optional<qint64> chequeReceivableBouncedAccountId;
    std::optional<qint64> chequePayableBouncedAccountId;
    // Sent only when given; clearInvoiceEditWindow sends it as null instead (and wins).
    std::optional<int> invoiceEditWindowDays;
    bool clearInvoiceEditWindow = false;

    // The request body, keys in the order the server documents.
    Json toJson() const;
};

struct PurchaseSettingsUpdate
{
    std::optional<qint64> purchasePayableAccountId;
    std::optional<qint64> purchaseExpenseAccountId;
    std::optional<qint64> inputVatAccountId;
    bool allocateSideCosts = true;

    Json toJson() const;
};

struct StockSettingsUpdate
{
    std::optional<qint64> inventoryAccountId;
    std::optional<qint64> cogsAccountId;
    std::optional<qint64> inventoryAdjustmentAccountId;
    bool allowNegativeStock = true;

    Json toJson() const;
};

// The business's invoicing settings at "/api/settings/invoicing" on the general API. Each update
// is an independent partial write; every operation answers the settings the server now holds.
// An HTTP failure becomes an InvoicingException; an answer that cannot be read throws
// MalformedAnswer.
class AccountingSettingsRepository
{
public:
    explicit AccountingSettingsRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<AccountingSettings> getSettings();
    QCoro::Task<AccountingSettings> updateSettings(InvoicingSettingsUpdate update);
    QCoro::Task<AccountingSettings> updatePurchaseSettings(PurchaseSettingsUpdate update);
    QCoro::Task<AccountingSettings> updateStockSettings(StockSettingsUpdate update);

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
