#pragma once

// The sales screen of the demo supermarket on a stand-in server of its own, signed in as the
// demo user, for the screenshot scenes of the invoice list, its row menu and its dialogs.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/invoicing/invoice_list_page.h"
#include "invoicing/invoice_list_controller.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"
#include "support/local_scope.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace orvane::screenshots {

class InvoicesScene final : public StandInScene
{
public:
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    InvoicesScene() : StandInScene(standin::kDemoMobile, standin::kDemoPassword, kMarket)
    {
        m_page = new InvoiceListPage(container(), false, 0, this);
        layout()->addWidget(m_page);
        new SnackBarHost(this);
    }

    static InvoicesScene& of(QWidget* page) { return *static_cast<InvoicesScene*>(page); }
    InvoiceListPage* page() const { return m_page; }

    // Until the list has its answer and the background refresh is over.
    void loaded()
    {
        wait([this] {
            InvoiceListView* view = m_page->currentView();
            return view && !view->isOpening() && !view->isRefreshing() &&
                   std::holds_alternative<InvoiceListLoaded>(
                       invoiceListStateFor(container(), view->type()));
        });
    }

    // The first listed invoice that offers the row action.
    const Invoice* firstWith(const std::function<bool(const Invoice&)>& test)
    {
        m_state = invoiceListStateFor(container(), m_page->currentView()->type());
        if (const auto* list = std::get_if<InvoiceListLoaded>(&m_state))
            for (const Invoice& invoice : list->invoices)
                if (test(invoice))
                    return &invoice;
        return nullptr;
    }

    // Opens the invoice's menu and, with an action, chooses it.
    QMenu* openMenu(const Invoice& invoice, const QString& action = {})
    {
        InvoiceListView* view = m_page->currentView();
        view->openMenuOf(invoice.id);
        wait([] { return false; }, 150);
        auto* menu = view->findChild<QMenu*>(QStringLiteral("invoice-menu-%1").arg(invoice.id));
        if (action.isEmpty() || !menu)
            return menu;
        if (auto* entry = view->findChild<QAction*>(InvoiceListView::actionKey(action, invoice.id)))
            entry->trigger();
        menu->close();
        return nullptr;
    }

private:
    InvoiceListPage* m_page = nullptr;
    InvoiceListState m_state;
};

} // namespace orvane::screenshots
