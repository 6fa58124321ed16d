#pragma once

// The purchases screen of the demo supermarket on a stand-in server of its own, signed in as the
// demo user, on either tab, with the inbox badge counted.

#include "features/invoicing/invoice_list_page.h"
#include "features/invoicing/purchases_page.h"
#include "features/invoicing/received_inbox_action.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"

#include <QVBoxLayout>

namespace orvane::screenshots {

class PurchasesScene final : public StandInScene
{
public:
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    explicit PurchasesScene(int tab)
        : StandInScene(standin::kDemoMobile, standin::kDemoPassword, kMarket)
    {
        m_page = new PurchasesPage(container(), tab, this);
        layout()->addWidget(m_page);
        new SnackBarHost(this);
    }

    static PurchasesScene& of(QWidget* page) { return *static_cast<PurchasesScene*>(page); }

    // Until the list has its answer, the background refresh is over and the badge has its count.
    void loaded()
    {
        wait([this] {
            InvoiceListView* view = m_page->currentView();
            auto* inbox = m_page->findChild<ReceivedInboxAction*>();
            return view && !view->isOpening() && !view->isRefreshing() &&
                   std::holds_alternative<InvoiceListLoaded>(
                       invoiceListStateFor(container(), view->type())) &&
                   inbox && inbox->count() > 0;
        });
    }

private:
    PurchasesPage* m_page = nullptr;
};

} // namespace orvane::screenshots
