/*
 * Chooses the seller name for a printed invoice; a display name of blanks counts as missing.
 */
#include "invoicing/invoice_print_data.h"

namespace orvane {

QString InvoicePrintData::sellerName() const
{
    const QString display = profile.displayName.value_or(QString()).trimmed();
    if (!display.isEmpty())
        return display;
    return tenantName.value_or(QString()).trimmed();
}

} // namespace orvane
