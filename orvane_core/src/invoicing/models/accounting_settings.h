#pragma once

#include "api/json_read.h"
#include "formatting/currency_unit.h"

#include <QtGlobal>

#include <optional>

namespace orvane {

// The business's invoicing and accounting settings: the ledger accounts invoices, VAT, stock and
// cheques post to, the VAT rate, the display unit of money and a few switches.
struct AccountingSettings
{
    std::optional<qint64> salesReceivableAccountId;
    std::optional<qint64> salesRevenueAccountId;
    std::optional<qint64> vatPayableAccountId;
    double vatRatePercent = 0;
    bool vatEnabled = true;
    bool showTaxOnInvoice = true;
    CurrencyUnit currencyDisplayUnit = CurrencyUnit::toman;
    std::optional<qint64> inventoryAccountId;
    std::optional<qint64> cogsAccountId;
    std::optional<qint64> inventoryAdjustmentAccountId;
    bool allowNegativeStock = true;
    // Days after issuing during which an invoice may still be edited.
    std::optional<int> invoiceEditWindowDays;
    std::optional<qint64> purchasePayableAccountId;
    std::optional<qint64> purchaseExpenseAccountId;
    std::optional<qint64> inputVatAccountId;
    bool allocateSideCosts = true;
    std::optional<qint64> chequeReceivableHoldingAccountId;
    std::optional<qint64> chequePayableHoldingAccountId;
    std::optional<qint64> chequeReceivableBouncedAccountId;
    std::optional<qint64> chequePayableBouncedAccountId;

    // The `data` object of an answer. `vat_rate_percent` is required, as a number or as a text
    // holding one; ids and days are integers or missing/null; the four switches are true when
    // missing or null; an unknown or missing unit is toman. Anything else throws
    // MalformedAnswer.
    static AccountingSettings fromJson(const Json& json);

    friend bool operator==(const AccountingSettings&, const AccountingSettings&) = default;
};

} // namespace orvane
