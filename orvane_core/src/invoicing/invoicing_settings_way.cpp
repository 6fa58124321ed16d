/*
 * Maps a server message to the settings page that can resolve it by looking for known phrases,
 * from the most specific to the most general.
 */
#include "invoicing/invoicing_settings_way.h"

#include "formatting/server_text.h"
#include "nav/routes.h"

namespace orvane {

std::optional<InvoicingSettingsWay> invoicingSettingsWayFor(const QString& message)
{
    // Must come first: this text also contains the phrase tested next and would otherwise lead to
    // the stock tab.
    if (serverTextEquals(message, kDefaultInvoiceAccountsText))
        return InvoicingSettingsWay{QStringLiteral("تنظیمات فاکتور"), routes::kSettingsInvoicing};
    if (!serverTextContains(message, QStringLiteral("در تنظیمات مشخص کنید")))
        return std::nullopt;
    const bool purchase = serverTextContains(message, QStringLiteral("خرید")) ||
                          serverTextContains(message, QStringLiteral("پرداختنی"));
    return InvoicingSettingsWay{QStringLiteral("تنظیمات"),
                                routes::kSettingsInvoicing + (purchase
                                                                  ? QStringLiteral("?tab=purchase")
                                                                  : QStringLiteral("?tab=stock"))};
}

} // namespace orvane
