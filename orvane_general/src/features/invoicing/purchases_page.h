#pragma once

// The purchases screen at "/purchases": purchase invoices and purchase returns in two tabs, the
// button that starts a new one of the tab's kind, and in the header the inbox of invoices that
// connected suppliers have sent.

#include "features/invoicing/invoice_tabs_page.h"

namespace orvane {

class PurchasesPage : public InvoiceTabsPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("خرید");
    static inline const QString kTabsKey = QStringLiteral("purchases-tabs");
    static inline const QString kInvoicesTabKey = QStringLiteral("purchases-tab-invoices");
    static inline const QString kReturnsTabKey = QStringLiteral("purchases-tab-returns");
    static inline const QString kAddKey = QStringLiteral("purchases-add-button");

    explicit PurchasesPage(ProviderContainer& container, int initialTab = 0,
                           QWidget* parent = nullptr);
};

} // namespace orvane
