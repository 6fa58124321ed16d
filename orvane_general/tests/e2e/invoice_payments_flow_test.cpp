// The payments card of a sale from the program's root against the stand-in server: a cheque of
// the customer attached although a whole page of the customer's cheques in hand comes before it
// already spent, and that payment removed again, which puts the debt back.

#include "features/invoicing/invoice_payments_card.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "support/program_fixture.h"
#include "treasury/cheque_repository.h"
#include "treasury/treasury_providers.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace orvane {
namespace {

const QString kPaymentsMarket = QString::fromUtf8(standin::kDemoMarket);

class InvoicePaymentsFlowTest : public testing::ProgramFixture
{
protected:
    void SetUp() override
    {
        signInTo(kPaymentsMarket, QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
        // A sale owing enough for a page of small cheques, of a customer with no cheque in hand
        // that could still pay something.
        InvoiceListQuery query;
        query.type = InvoiceType::sales;
        for (query.page = 1; !saleId; ++query.page) {
            const InvoicePage page = testing::syncAwait(invoices().listInvoices(query));
            for (const Invoice& candidate : page.data)
                if (!saleId && candidate.status == InvoiceStatus::issued &&
                    candidate.outstandingTotal.value_or(0) > 1'000'000 && !hasOpenCheque(candidate))
                    saleId = candidate.id;
            if (!page.hasMore)
                break;
        }
        ASSERT_NE(saleId, 0) << "no sale fits";
    }

    InvoiceRepository& invoices() { return *program().read(invoiceRepositoryProvider); }
    ChequeRepository& cheques() { return *program().read(chequeRepositoryProvider); }
    Invoice sale() { return testing::syncAwait(invoices().getInvoice(saleId)); }

    ChequePage inHand(qint64 partyId, int page)
    {
        ChequeListRequest request;
        request.direction = ChequeDirection::receivable;
        request.status = ChequeStatus::inHand;
        request.partyId = partyId;
        request.page = page;
        return testing::syncAwait(cheques().listCheques(request));
    }
    bool hasOpenCheque(const Invoice& invoice)
    {
        for (int page = 1;; ++page) {
            const ChequePage found = inHand(invoice.partyId, page);
            for (const Cheque& cheque : found.data)
                if (cheque.unappliedAmount.value_or(0) > 0)
                    return true;
            if (!found.hasMore)
                return false;
        }
    }

    // A cheque of the sale's customer, due that day; `spent` applies all of it to the sale.
    Cheque received(const QString& number, qint64 amount, QDate due, bool spent)
    {
        NewCheque cheque;
        cheque.accountId = 1103;
        cheque.amount = amount;
        cheque.bankName = QStringLiteral("بانک صادرات");
        cheque.chequeNumber = number;
        cheque.direction = ChequeDirection::receivable;
        cheque.dueDate = due;
        cheque.idempotencyKey = number;
        cheque.partyId = sale().partyId;
        if (spent)
            cheque.allocations.push_back({amount, saleId});
        return testing::syncAwait(cheques().createCheque(cheque));
    }

    // The card over the current page, built again from the server's invoice after each change,
    // as the detail page does.
    void showCard()
    {
        delete m_card;
        QWidget* page = router().currentPage();
        ASSERT_NE(page, nullptr);
        m_card = new InvoicePaymentsCard(program(), sale(), true, true, [this] {
            ++changes;
            QMetaObject::invokeMethod(
                qApp, [this] { showCard(); }, Qt::QueuedConnection);
        });
        m_card->setParent(page);
        m_card->setGeometry(0, 0, page->width(), 420);
        m_card->setAutoFillBackground(true);
        m_card->show();
        m_card->raise();
        ++shown;
        testing::processEvents(3);
    }

    QPointer<InvoicePaymentsCard> m_card;
    qint64 saleId = 0;
    int changes = 0;
    int shown = 0;
};

TEST_F(InvoicePaymentsFlowTest, AChequeBehindAPageOfSpentOnesIsAttachedAndThenRemoved)
{
    const qint64 partyId = sale().partyId;
    // A full page of the stand-in (20) of spent cheques, all due before the one that can pay.
    for (int i = 0; i < 20; ++i)
        received(QStringLiteral("77%1").arg(i, 4, 10, QLatin1Char('0')), 1'000,
                 QDate(2025, 1, 1).addDays(i), true);
    const Cheque open = received(QStringLiteral("990001"), 250'000, QDate(2027, 1, 1), false);
    const ChequePage first = inHand(partyId, 1);
    ASSERT_TRUE(first.hasMore);
    for (const Cheque& cheque : first.data)
        ASSERT_EQ(cheque.unappliedAmount.value_or(0), 0) << "the first page has one to attach";
    const qint64 owed = sale().outstandingTotal.value_or(0);

    showCard();
    click(InvoicePaymentsCard::kAttachChequeKey);
    ASSERT_NE(inModal(InvoicePaymentsCard::sheetRowKey(open.id)), nullptr);
    EXPECT_EQ(modal()->findChild<QWidget*>(InvoicePaymentsCard::kSheetEmptyKey), nullptr);
    click(InvoicePaymentsCard::sheetRowKey(open.id));
    ASSERT_TRUE(testing::driveUntil([&] { return changes == 1 && shown == 2; }));
    const Invoice attached = sale();
    EXPECT_EQ(attached.outstandingTotal.value_or(0), owed - 250'000);
    ASSERT_FALSE(attached.payments.empty());
    const InvoicePaymentEntry& entry = attached.payments.back();
    ASSERT_TRUE(entry.cheque.has_value());
    EXPECT_EQ(entry.cheque->id, open.id);

    // The new card shows the cheque's row; removing it puts the debt back.
    click(InvoicePaymentsCard::removeKey(entry.id));
    ASSERT_NE(inModal(InvoicePaymentsCard::kRemoveDialogKey), nullptr);
    click(InvoicePaymentsCard::kRemoveConfirmKey);
    ASSERT_TRUE(testing::driveUntil([&] { return changes == 2 && shown == 3; }));
    EXPECT_EQ(sale().outstandingTotal.value_or(0), owed);
    EXPECT_EQ(testing::syncAwait(cheques().getCheque(open.id)).unappliedAmount, 250'000);
    testing::processEvents(5);
    EXPECT_EQ(m_card->findChild<QWidget*>(InvoicePaymentsCard::rowKey(entry.id)), nullptr);
}

} // namespace
} // namespace orvane
