/*
 * Brings a page's address in line with its invoice's type, leaving the router alone when another
 * page is on top or nothing would change.
 */
#include "widgets/invoice_page_location.h"

#include "invoicing/invoice_labels.h"
#include "platform/router/router.h"

namespace orvane {

void followInvoiceType(QWidget* page, Router& router, InvoiceType type)
{
    if (!page || router.currentPage() != page)
        return;
    const QString location = router.location();
    const QString typed = withInvoiceType(location, type);
    if (typed != location)
        router.replace(typed);
}

} // namespace orvane
