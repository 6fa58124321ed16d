/*
 * Shows the two sides of a shared account: a customer looking at what a business has recorded, and
 * a buyer working through invoices received. The chosen screen decides both the sign-in and the
 * page, which the constructor creates. prepare() is called afterwards and waits for a sign that
 * the page has loaded, such as a keyed widget, a list row or the number of review choices. For the
 * dispute and the product sheet it goes on to open the sheet and cover the scene with it.
 */
#pragma once

// The customer's account pages, signed in as the stand-in's portal-only user, and the buyer's
// received-invoice inbox and review, signed in as the supermarket's owner.

#include "connected_business/received_invoice_review.h"
#include "features/portal/my_account_detail_page.h"
#include "features/portal/my_accounts_page.h"
#include "features/received_invoices/received_invoice_detail_page.h"
#include "features/received_invoices/received_invoices_page.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"
#include "widgets/paged_list_view.h"

#include <QVBoxLayout>

namespace orvane::screenshots {

class ConnectedBusinessScene final : public StandInScene
{
public:
    enum class Screen { accounts, account, dispute, inbox, review, productSheet };

    // The sign-in is chosen while the base class is being constructed, before m_screen has a
    // value, so buyer() is static and works from the argument.
    explicit ConnectedBusinessScene(Screen screen)
        : StandInScene(buyer(screen) ? standin::kMarketOwnerMobile : standin::kPortalOnlyMobile,
                       buyer(screen) ? standin::kMarketOwnerPassword : standin::kPortalOnlyPassword,
                       buyer(screen) ? QString::fromUtf8(standin::kDemoMarket) : QString()),
          m_screen(screen)
    {
        switch (screen) {
        case Screen::accounts:
            m_page = new MyAccountsPage(container(), this);
            break;
        // The two screens share a page and differ only in prepare(), which opens the dispute over
        // it.
        case Screen::account:
        case Screen::dispute:
            m_page = new MyAccountDetailPage(container(), QStringLiteral("pa-maryam-cafe"), this);
            break;
        case Screen::inbox:
            m_page = new ReceivedInvoicesPage(container(), this);
            break;
        case Screen::review:
        case Screen::productSheet:
            m_page = new ReceivedInvoiceDetailPage(container(), QStringLiteral("rinv-1057"), this);
            break;
        }
        layout()->addWidget(m_page);
        new SnackBarHost(this);
    }

    static ConnectedBusinessScene& of(QWidget* page)
    {
        return *static_cast<ConnectedBusinessScene*>(page);
    }

    // Loaded, and for the dialog and the sheet, open over it.
    void prepare()
    {
        switch (m_screen) {
        case Screen::accounts:
            shown(StartBusinessCard::kKey);
            break;
        case Screen::account:
            shown(MyAccountDetailPage::kQuestionKey);
            break;
        case Screen::dispute:
            click(MyAccountDetailPage::kDisputeKey);
            coverWithSheet();
            break;
        case Screen::inbox:
            // The list may not exist yet when this is first checked, hence the test of the
            // pointer. The row for this one invoice stands for the whole inbox having arrived.
            settleUntil([this] {
                auto* list = shown<PagedListView>(ReceivedInvoicesPage::kInvoiceListKey);
                return list && list->indexOfKey(ReceivedInvoicesPage::invoiceKey(
                                                    QStringLiteral("rinv-1063")))
                                   .isValid();
            });
            break;
        case Screen::review:
            // The review of this demo invoice has two choices once loaded. The test is for exactly
            // 2, so it has to change along with the demo data.
            wait([this] { return review().choices().size() == 2; });
            break;
        case Screen::productSheet:
            wait([this] { return review().choices().size() == 2; });
            click(ReceivedInvoiceDetailPage::pickKey(2));
            // A plain pause of 300 ms, as the condition is never true: the sheet's search field
            // must be there before text is typed into it.
            settleUntil([] { return false; }, 300);
            // The line's own wording finds nothing in the demo catalog; a shorter search does.
            type(ProductChoiceSheet::kSearchKey, QStringLiteral("ماست"));
            settleUntil([this] {
                // The rows' full names are not known in advance, so all buttons in the scene are
                // scanned for the prefix. Visibility is checked so that a hidden row does not end
                // the wait early.
                for (QAbstractButton* row : findChildren<QAbstractButton*>())
                    if (row->isVisible() && row->objectName().startsWith(u"received-product-"))
                        return true;
                return false;
            });
            coverWithSheet();
            break;
        }
    }

private:
    static bool buyer(Screen screen)
    {
        return screen == Screen::inbox || screen == Screen::review ||
               screen == Screen::productSheet;
    }
    // Valid only for the review and productSheet screens, where m_page is a
    // ReceivedInvoiceDetailPage; the cast does not check this.
    ReceivedInvoiceReview& review()
    {
        return static_cast<ReceivedInvoiceDetailPage*>(m_page)->review();
    }

    Screen m_screen;
    QWidget* m_page = nullptr;
};

} // namespace orvane::screenshots
