// The purchases from the program's root as the demo user with the supermarket chosen: reached from
// the sidebar, whose entry lights up, both tabs listing the stand-in's documents, the inbox badge
// counting what the stand-in holds for review, and its button opening the inbox's location. A
// pointer resting under the rows does not take the program down. A purchase's own pages are
// filed under purchases, also when a link named only its id.

#include "features/invoicing/invoice_detail_page.h"
#include "features/invoicing/invoice_list_page.h"
#include "features/invoicing/invoice_save_bar.h"
#include "features/invoicing/purchases_page.h"
#include "features/invoicing/received_inbox_action.h"
#include "features/received_invoices/received_invoices_page.h"
#include "invoicing/invoice_list_state.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "nav/routes.h"
#include "support/program_fixture.h"
#include "widgets/navigation_places.h"
#include "widgets/orvane_breadcrumbs.h"
#include "widgets/orvane_sidebar.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

class PurchasesFlowTest : public testing::ProgramFixture
{
protected:
    OrvaneSidebar* sidebar()
    {
        for (OrvaneSidebar* bar : m_root->findChildren<OrvaneSidebar*>())
            if (bar->isVisible())
                return bar;
        return nullptr;
    }
    // The sidebar entry named as the purchases place, once the business's rights have arrived.
    int purchasesEntry()
    {
        const QString label = navigationPlace(Place::purchases).label;
        int found = -1;
        driveUntil(
            [&] {
                OrvaneSidebar* bar = sidebar();
                for (int i = 0; bar; ++i) {
                    auto* item = bar->findChild<NavDestinationButton*>(OrvaneSidebar::itemKey(i));
                    if (!item)
                        break;
                    if (item->destination().label == label)
                        return (found = i) >= 0;
                }
                return false;
            },
            10000);
        return found;
    }
    PurchasesPage* purchasesPage()
    {
        QWidget* page = router().currentPage();
        return page ? page->findChild<PurchasesPage*>() : nullptr;
    }
    // The ids of the rows the shown list draws, once its answer is in; all of `type`.
    std::vector<qint64> rowsOf(InvoiceType type)
    {
        std::vector<qint64> ids;
        const bool loaded = driveUntil(
            [&] {
                PurchasesPage* page = purchasesPage();
                if (!page || page->currentView()->type() != type)
                    return false;
                const auto* list = std::get_if<InvoiceListLoaded>(
                    &(m_state = invoiceListStateFor(program(), type)));
                return list && !list->invoices.empty() &&
                       page->currentView()->listView()->isVisible();
            },
            10000);
        if (!loaded)
            return ids;
        PagedListView* view = purchasesPage()->currentView()->listView();
        for (const Invoice& invoice : std::get<InvoiceListLoaded>(m_state).invoices) {
            EXPECT_EQ(invoice.type, type) << invoice.id;
            if (view->indexOfKey(QStringLiteral("invoice-row-%1").arg(invoice.id)).isValid())
                ids.push_back(invoice.id);
        }
        return ids;
    }

    // The titles of the breadcrumb trail shown above the page.
    QStringList crumbs()
    {
        QStringList titles;
        for (OrvaneBreadcrumbs* bar : m_root->findChildren<OrvaneBreadcrumbs*>())
            if (bar->isVisible())
                for (const BreadcrumbItem& item : bar->trail())
                    titles << item.title;
        return titles;
    }

    InvoiceListState m_state;
};

TEST_F(PurchasesFlowTest, TheSidebarLeadsToBothListsAndTheInboxButton)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    awaitLocation(routes::kHome);
    const int entry = purchasesEntry();
    ASSERT_GE(entry, 0) << "no purchases entry in the sidebar";
    click(OrvaneSidebar::itemKey(entry));
    awaitLocation(routes::kPurchases);
    EXPECT_EQ(sidebar()->selectedIndex(), entry);

    ASSERT_NE(purchasesPage(), nullptr);
    EXPECT_EQ(purchasesPage()->currentTab(), 0);
    EXPECT_FALSE(rowsOf(InvoiceType::purchase).empty());
    // The pointer resting on the empty space under the rows asks for a tooltip there.
    PagedListView* list = purchasesPage()->currentView()->listView();
    const QPoint belowTheRows(list->viewport()->width() / 2, list->viewport()->height() - 10);
    ASSERT_FALSE(list->indexAt(belowTheRows).isValid());
    QHelpEvent help(QEvent::ToolTip, belowTheRows, list->viewport()->mapToGlobal(belowTheRows));
    QApplication::sendEvent(list->viewport(), &help);
    processEvents();
    click(PurchasesPage::kReturnsTabKey);
    EXPECT_FALSE(rowsOf(InvoiceType::purchaseReturn).empty());
    EXPECT_EQ(visible<QAbstractButton>(PurchasesPage::kAddKey)->text(),
              QStringLiteral("برگشت جدید"));

    // The stand-in's supermarket has two received invoices waiting and one offer to connect.
    auto* badge = visible<QLabel>(ReceivedInboxAction::kBadgeKey);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("3"));

    // The inbox, whose way back returns to the purchases.
    click(ReceivedInboxAction::kKey);
    awaitLocation(routes::kPurchasesReceived);
    ASSERT_TRUE(driveUntil([&] {
        QWidget* page = router().currentPage();
        return page && page->findChild<ReceivedInvoicesPage*>();
    }));
    click(OrvaneSubPageAppBar::kBackObjectName);
    awaitLocation(routes::kPurchases);
    EXPECT_EQ(sidebar()->selectedIndex(), entry);
}

TEST_F(PurchasesFlowTest, APurchasesDetailAndPrintPagesAreFiledUnderPurchases)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    awaitLocation(routes::kHome);
    const int entry = purchasesEntry();
    ASSERT_GE(entry, 0) << "no purchases entry in the sidebar";
    InvoiceListQuery query;
    query.type = InvoiceType::purchase;
    std::optional<Invoice> purchase;
    for (const Invoice& invoice :
         testing::syncAwait(program().read(invoiceRepositoryProvider)->listInvoices(query)).data)
        if (!purchase && invoice.status != InvoiceStatus::draft)
            purchase = invoice;
    ASSERT_TRUE(purchase) << "the market has an issued purchase";

    // A link that knows only the id, as a statement row or an imported invoice gives it.
    const QString detail = QStringLiteral("/invoices/%1").arg(purchase->id);
    router().go(detail);
    awaitLocation(detail + QStringLiteral("?type=purchase"));
    EXPECT_TRUE(driveUntil([&] {
        return crumbs() == QStringList{QStringLiteral("خرید"), QStringLiteral("جزئیات فاکتور")};
    })) << crumbs().join(u'|').toStdString();
    EXPECT_EQ(sidebar()->selectedIndex(), entry);

    click(QStringLiteral("invoice-detail-pdf-button"));
    awaitLocation(QStringLiteral("/invoices/%1/print?type=purchase").arg(purchase->id));
    EXPECT_TRUE(driveUntil([&] {
        return crumbs() == QStringList{QStringLiteral("خرید"), QStringLiteral("جزئیات فاکتور"),
                                       QStringLiteral("چاپ فاکتور")};
    })) << crumbs().join(u'|').toStdString();
    EXPECT_EQ(sidebar()->selectedIndex(), entry);

    // Back on the detail, which its push still waits for.
    click(OrvaneSubPageAppBar::kBackObjectName);
    awaitLocation(detail + QStringLiteral("?type=purchase"));
    EXPECT_EQ(sidebar()->selectedIndex(), entry);
}

// A purchase saved as a draft says so as it goes on to the draft's page, which reads the draft and
// only then shows its own bar with «صدور فاکتور»: the message stands above that bar.
TEST_F(PurchasesFlowTest, TheDraftSavedMessageStandsAboveTheDraftsIssueBar)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    InvoiceListQuery query;
    query.type = InvoiceType::purchase;
    std::optional<Invoice> model;
    for (const Invoice& invoice :
         testing::syncAwait(program().read(invoiceRepositoryProvider)->listInvoices(query)).data)
        if (!model && invoice.party && !invoice.lines.empty() && invoice.lines.front().productId)
            model = invoice;
    ASSERT_TRUE(model) << "the market has a purchase to copy";
    InvoiceLineInput line;
    line.productId = *model->lines.front().productId;
    line.quantity = 1;
    line.unitPrice = model->lines.front().unitPrice;
    const Invoice draft = testing::syncAwait(
        program()
            .read(invoiceRepositoryProvider)
            ->createInvoice(model->party->id, model->date.date(), std::nullopt, {line},
                            InvoiceExtras{}, std::nullopt, {.type = InvoiceType::purchase}));

    // As the form's save does: the message, then the draft's page in the form's place.
    snackBars()->show(SnackBar{InvoiceSaveBar::kDraftSaved});
    const QString detail = QStringLiteral("/invoices/%1?type=purchase").arg(draft.id);
    router().go(detail);
    awaitLocation(detail);
    auto* issue = visible<QPushButton>(InvoiceDetailPage::kIssueKey);
    ASSERT_NE(issue, nullptr);
    awaitLoaded();
    ASSERT_EQ(snackText(), InvoiceSaveBar::kDraftSaved);
    EXPECT_TRUE(testing::underTheSnackBar(snackBars(), {issue}).empty())
        << "«صدور فاکتور» is under the message";
}

} // namespace
} // namespace orvane
