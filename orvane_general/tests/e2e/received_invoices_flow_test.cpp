// The buyer's side of connected businesses from the program's root, as the supermarket's owner:
// the inbox says when its invoice list failed and reads it again, an offer is accepted to a new
// supplier, and a received invoice has its lines matched (the server's suggestions first, the
// rest from the product search by keyboard) and is imported into a draft purchase that opens in
// the invoice form.

#include "connected_business/received_invoice_review.h"
#include "features/invoicing/invoice_detail_page.h"
#include "features/received_invoices/received_invoice_detail_page.h"
#include "features/received_invoices/received_invoices_page.h"
#include "platform/ui/snack_bar_host.h"
#include "support/program_fixture.h"
#include "tools/stand_in_server/stand_in_server.h"
#include "widgets/error_state_view.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

class ReceivedInvoicesFlowTest : public testing::ProgramFixture
{
protected:
    QString productOfLine(int index)
    {
        auto* label = visible<QLabel>(ReceivedInvoiceDetailPage::productKey(index));
        return label ? label->text() : QString();
    }

    bool shown(const QString& key) { return visible(key) != nullptr; }
    // Whether a widget of that name is on show now, without waiting for one.
    static bool onShow(const QString& key)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* widget : top->findChildren<QWidget*>(key))
                if (top->isVisible() && widget->isVisible())
                    return true;
        return false;
    }
};

TEST_F(ReceivedInvoicesFlowTest, ABuyerAcceptsAnOfferAndImportsAReceivedInvoice)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromLatin1(standin::kMarketOwnerMobile),
             QString::fromLatin1(standin::kMarketOwnerPassword));

    // A failed invoice list is said as such beside the offer, and its retry reads it again.
    m_standIn.server().failOnce("GET", "/api/received-invoices");
    router().go(QStringLiteral("/purchases/received"));
    awaitLocation(QStringLiteral("/purchases/received"));
    ASSERT_TRUE(shown(ReceivedInvoicesPage::offerKey(QStringLiteral("conn-golrang"))));
    auto* failed = visible(ReceivedInvoicesPage::kInvoicesErrorKey);
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(onShow(ReceivedInvoicesPage::kEmptyKey));
    auto* retry = failed->findChild<QPushButton*>(ErrorStateView::kRetryObjectName);
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(shownRow(ReceivedInvoicesPage::invoiceKey(QStringLiteral("rinv-1057"))).list);

    // The offer, to a new supplier named after the seller.
    click(ReceivedInvoicesPage::kAcceptKey);
    auto* fresh = inModal<QPushButton>(ReceivedInvoicesPage::kAcceptNewKey);
    ASSERT_NE(fresh, nullptr);
    QTest::mouseClick(fresh, Qt::LeftButton);
    EXPECT_TRUE(snackShows(QStringLiteral("اتصال برقرار شد. از این به بعد فاکتورهای «") +
                           QStringLiteral("بازرگانی گلرنگ") +
                           QStringLiteral("» اینجا می‌رسد.")));
    ASSERT_TRUE(shown(ReceivedInvoicesPage::activeKey(QStringLiteral("conn-golrang"))));
    EXPECT_TRUE(driveUntil(
        [&] { return !onShow(ReceivedInvoicesPage::offerKey(QStringLiteral("conn-golrang"))); }));

    const auto [list, row] =
        shownRow(ReceivedInvoicesPage::invoiceKey(QStringLiteral("rinv-1057")));
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    awaitLocation(QStringLiteral("/purchases/received/rinv-1057"));

    // Milk and cheese come suggested; the yogurt waits for the user.
    ASSERT_TRUE(driveUntil([&] {
        return productOfLine(1) == QStringLiteral("شیر کم‌چرب 1 لیتری") &&
               productOfLine(3) == QStringLiteral("پنیر سفید 400 گرمی");
    }));
    EXPECT_EQ(productOfLine(2), QStringLiteral("انتخاب کالای خودم"));
    auto* import = visible<QPushButton>(ReceivedInvoiceDetailPage::kImportKey);
    ASSERT_NE(import, nullptr);
    EXPECT_FALSE(import->isEnabled());
    EXPECT_TRUE(shown(ReceivedInvoiceDetailPage::kNeedsMatchingKey));

    // The search by keyboard: a new text, Down into the list, Enter on the product.
    click(ReceivedInvoiceDetailPage::pickKey(2));
    auto* search = inModal<QLineEdit>(ProductChoiceSheet::kSearchKey);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(), QStringLiteral("ماست پرچرب ۹۰۰ گرمی"));
    search->setFocus();
    search->selectAll();
    testing::typeText(search, QStringLiteral("ماست همزده"));
    ASSERT_TRUE(driveUntil([&] {
        auto* sheet = inModal<ProductChoiceSheet>(QString());
        return sheet && !sheet->search().searching() && sheet->search().products().size() == 1;
    }));
    QTest::keyClick(search, Qt::Key_Down);
    ASSERT_NE(QApplication::focusWidget(), search);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    ASSERT_TRUE(
        driveUntil([&] { return productOfLine(2) == QStringLiteral("ماست همزده 1.5 کیلویی"); }));

    import = visible<QPushButton>(ReceivedInvoiceDetailPage::kImportKey);
    ASSERT_TRUE(driveUntil([&] { return import && import->isEnabled(); }));
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_TRUE(snackShows(ReceivedInvoiceDetailPage::kImportedText));
    ASSERT_TRUE(
        driveUntil([&] { return router().location().startsWith(QStringLiteral("/invoices/")); }));
    // Filed under purchases: the draft's address names its type.
    const QString draft = router().location().section(u'?', 0, 0);
    EXPECT_EQ(router().location(), draft + QStringLiteral("?type=purchase"));

    // The draft opens for review, and from there in the invoice form.
    click(InvoiceDetailPage::kEditKey);
    ASSERT_TRUE(driveUntil([&] {
        return router().location().startsWith(draft + QStringLiteral("/edit"));
    })) << router().location().toStdString();
}

} // namespace
} // namespace orvane
