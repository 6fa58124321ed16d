// A queued invoice's tax-system card from the program's root against the stand-in server: the
// card over the current page for the market's queued sale, the send pressed, and the card built
// again from the invoice the server then gives, as the invoice's page does.

#include "features/mudian/mudian_status_card.h"
#include "features/mudian/mudian_status_chip.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "support/program_fixture.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

class MudianStatusFlowTest : public testing::ProgramFixture
{
protected:
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
        InvoiceListQuery query;
        query.type = InvoiceType::sales;
        const InvoicePage sales = testing::syncAwait(invoices().listInvoices(query));
        for (const Invoice& listed : sales.data)
            if (listed.mudian && listed.mudian->status == QLatin1String(kMudianStatusPending))
                pendingId = listed.id;
        ASSERT_NE(pendingId, 0) << "the market has a queued sale";
    }

    InvoiceRepository& invoices() { return *program().read(invoiceRepositoryProvider); }

    // The card over the current page, built again from the server's invoice on each reload.
    void showCard()
    {
        delete m_card;
        QWidget* page = router().currentPage();
        ASSERT_NE(page, nullptr);
        const Invoice invoice = testing::syncAwait(invoices().getInvoice(pendingId));
        m_card = new MudianStatusCard(
            program(), invoice,
            [this] {
                ++reloads;
                QMetaObject::invokeMethod(
                    qApp, [this] { showCard(); }, Qt::QueuedConnection);
            },
            page);
        m_card->setGeometry(0, 0, page->width(), 420);
        m_card->setAutoFillBackground(true);
        m_card->show();
        m_card->raise();
        ++shown;
        testing::processEvents(3);
    }

    // Not waited for, so that an absent part is told at once.
    bool inCard(const QString& key)
    {
        const QWidget* widget = m_card ? m_card->findChild<QWidget*>(key) : nullptr;
        return widget && widget->isVisible();
    }

    const MudianStatusChip* chip()
    {
        return m_card ? m_card->findChild<MudianStatusChip*>(MudianStatusCard::kStatusChipKey)
                      : nullptr;
    }

    QPointer<MudianStatusCard> m_card;
    qint64 pendingId = 0;
    int reloads = 0;
    int shown = 0;
};

TEST_F(MudianStatusFlowTest, AQueuedSaleIsSentByHandAndItsCardShowsItSent)
{
    showCard();
    ASSERT_NE(chip(), nullptr);
    EXPECT_EQ(chip()->status(), QStringLiteral("pending"));
    EXPECT_NE(visible(MudianStatusCard::kDueKey), nullptr);
    auto* send = visible<QPushButton>(MudianStatusCard::kSendKey);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->text(), MudianStatusCard::kSendText);

    click(MudianStatusCard::kSendKey);
    ASSERT_TRUE(testing::driveUntil([&] { return reloads == 1 && shown == 2; }));
    testing::processEvents(5);
    ASSERT_NE(chip(), nullptr);
    EXPECT_EQ(chip()->status(), QStringLiteral("sent"));
    EXPECT_EQ(chip()->label(), QStringLiteral("ارسال شده"));
    EXPECT_FALSE(inCard(MudianStatusCard::kSendKey)) << "a sent invoice waits";
    EXPECT_FALSE(inCard(MudianStatusCard::kDueKey));
    EXPECT_TRUE(inCard(MudianStatusCard::kTaxIdRowKey));
    ASSERT_NE(visible(MudianStatusCard::kHistoryKey), nullptr);
    EXPECT_EQ(visible<MudianExpandable>(MudianStatusCard::kHistoryKey)->title(),
              QStringLiteral("سوابق ارسال (1)"));
}

} // namespace
} // namespace orvane
