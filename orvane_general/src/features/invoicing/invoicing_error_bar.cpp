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
    if (std::optional<InvoicingSettingsWay> way = invoicingSettingsWayFor(message)) {
        ProviderContainer* scope = &container;
        bar.action = SnackBarAction{way->label, [scope, location = way->location] {
                                        scope->read(routerProvider)->go(location);
                                    }};
    }
    host->show(std::move(bar));
}

} // namespace orvane
