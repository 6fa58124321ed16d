/*
 * Configures the shared tabbed invoice page for purchases, passing it the title, widget keys and
 * two tabs, invoices first and returns second, then adds the inbox button to its header.
 */
#include "features/invoicing/purchases_page.h"

#include "features/invoicing/received_inbox_action.h"
#include "widgets/orvane_sub_page_app_bar.h"

namespace orvane {

PurchasesPage::PurchasesPage(ProviderContainer& container, int initialTab, QWidget* parent)
    : InvoiceTabsPage(container,
                      {kTitle,
                       kTabsKey,
                       kAddKey,
                       {{{kInvoicesTabKey, QStringLiteral("فاکتورهای خرید"), InvoiceType::purchase,
                          QStringLiteral("فاکتور خرید جدید"), false},
                         {kReturnsTabKey, QStringLiteral("برگشت از خرید"),
                          InvoiceType::purchaseReturn, QStringLiteral("برگشت جدید"), false}}}},
                      initialTab, parent)
{
    // Done in the body because appBar() comes from the base, which is constructed first.
    appBar()->addAction(new ReceivedInboxAction(container));
}

} // namespace orvane
