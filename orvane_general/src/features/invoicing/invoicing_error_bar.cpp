#include "features/invoicing/invoicing_error_bar.h"

#include "platform/providers/providers.h"
#include "platform/router/router.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/router_entry.h"

namespace orvane {

void showInvoicingError(QWidget* anchor, ProviderContainer& container, const QString& message)
{
    SnackBarHost* host = SnackBarHost::of(anchor);
    if (!host)
        return;
    SnackBar bar;
    bar.text = message;
    ProviderContainer* scope = &container;
    const auto goTo = [scope](QString location) {
        return [scope, location] { scope->read(routerProvider)->go(location); };
    };
    if (message == kDefaultInvoiceAccountsText) {
        bar.action = SnackBarAction{QStringLiteral("تنظیمات فاکتور"),
                                    goTo(QStringLiteral("/settings/invoicing"))};
    } else if (message.contains(QStringLiteral("در تنظیمات مشخص کنید"))) {
        const bool purchase = message.contains(QStringLiteral("خرید")) ||
                              message.contains(QStringLiteral("پرداختنی"));
        bar.action =
            SnackBarAction{QStringLiteral("تنظیمات"),
                           goTo(purchase ? QStringLiteral("/settings/invoicing?tab=purchase")
                                         : QStringLiteral("/settings/invoicing?tab=stock"))};
    }
    host->show(std::move(bar));
}

} // namespace orvane
