#pragma once

// Which settings an invoicing failure asks for: the server's message names the default ledger
// accounts, or a purchase or stock account to be set in the settings.

#include <QString>

#include <optional>

namespace orvane {

inline const QString kDefaultInvoiceAccountsText = QStringLiteral(
    "لطفاً ابتدا حساب‌های پیش‌فرض فاکتور را در تنظیمات مشخص کنید.");

struct InvoicingSettingsWay
{
    QString label;
    QString location;

    friend bool operator==(const InvoicingSettingsWay&, const InvoicingSettingsWay&) = default;
};

// "تنظیمات فاکتور" to the invoicing settings for the default accounts; "تنظیمات" to the purchase
// tab (a purchase or payable account) or the stock tab for any other message asking to set
// something in the settings; nothing otherwise. Joiners and direction marks do not count.
std::optional<InvoicingSettingsWay> invoicingSettingsWayFor(const QString& message);

} // namespace orvane
