// A card payment from the program's root against the stand-in server: signed in as the
// supermarket's owner with one terminal paired, a payment started for an issued sale through its
// entry or from the "کارت‌خوان" button of the sale's payments card, the terminal's outcome played
// by the stand-in's control route, and the sheet closing itself with true (the card then calls
// back). Once heard on the request's realtime channel, once with the realtime socket down and
// only the poll left. The program runs on a fake clock: the poll comes only when the test moves
// time on, so which of the two brought the news is known without timing either.

#include "features/invoicing/invoice_payments_card.h"
#include "features/treasury/pos_remote_sheet.h"
#include "foundation/foundation_providers.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/testing/kept_clock.h"
#include "platform/time/clock.h"
#include "pos_remote/pos_remote_flow.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_repository.h"
#include "support/program_fixture.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/pos_payment_entry.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <gtest/gtest.h>

namespace orvane {
namespace {

const QString kPaymentMarket = QString::fromUtf8(standin::kDemoMarket);

QCoro::Task<> payInto(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> result)
{
    *result = co_await std::move(task);
}

// Where the payment starts: the entry itself, or the payments card's button.
enum class PaymentStart { entry, card };

struct ProgramClock
{
    FakeClock& clock = testing::keptFakeClock(QDateTime::currentDateTime());
};

class CardPaymentFlowTest : protected ProgramClock,
                            public testing::ProgramFixture,
                            public ::testing::WithParamInterface<PaymentStart>
{
protected:
    CardPaymentFlowTest()
        : ProgramFixture({clockProvider.overrideWithValue(static_cast<Clock*>(&clock))})
    {
    }

    void SetUp() override
    {
        signInTo(kPaymentMarket, QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
        tenant = tenantIdOf(kPaymentMarket);
        InvoiceListQuery query;
        query.type = InvoiceType::sales;
        for (query.page = 1; !invoice; ++query.page) {
            const InvoicePage page =
                testing::syncAwait(program().read(invoiceRepositoryProvider)->listInvoices(query));
            for (const Invoice& candidate : page.data)
                if (!invoice && candidate.status == InvoiceStatus::issued &&
                    candidate.outstandingTotal.value_or(0) > 0)
                    invoice = candidate;
            if (!page.hasMore)
                break;
        }
        ASSERT_TRUE(invoice.has_value()) << "no sale with something owed";
        qint64 account = 0;
        for (const TreasuryAccount& candidate : testing::syncAwait(
                 program().read(treasuryAccountRepositoryProvider)->listTreasuryAccounts()))
            if (candidate.isActive && !account)
                account = candidate.id;
        testing::syncAwait(
            program().read(posRemoteRepositoryProvider)->pair(QStringLiteral("پیشخوان"), account));
    }

    // From the entry: what it answers. From the card: whether it called back only once the
    // sheet had closed itself.
    std::shared_ptr<std::optional<bool>> pay()
    {
        auto result = std::make_shared<std::optional<bool>>();
        if (GetParam() == PaymentStart::entry) {
            payInto(program().read(posPaymentStarterProvider)(router().currentPage(), program(),
                                                              *invoice),
                    result);
            return result;
        }
        // The terminal was paired after the program first asked for the terminals.
        program().invalidate(posTerminalsProvider);
        QWidget* page = router().currentPage();
        m_card = new InvoicePaymentsCard(program(), *invoice, true, true,
                                         [result] { *result = !modalOpen(); });
        m_card->setParent(page);
        m_card->setGeometry(0, 0, page->width(), 300);
        m_card->setAutoFillBackground(true);
        m_card->show();
        m_card->raise();
        click(InvoicePaymentsCard::kPosKey);
        return result;
    }

    // The control route of the stand-in: what the terminal would report.
    void settle(const QString& requestId, const char* status)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(
            m_standIn.baseUrl() + QStringLiteral("/_stand-in/pos-payment-requests/") + requestId));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const Json body{{"status", status}, {"tenant_id", tenant}, {"ref_num", "REF-771"}};
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));
        ASSERT_TRUE(testing::driveUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
            << reply->readAll().toStdString();
        reply->deleteLater();
    }

    QString title() const
    {
        auto* label = inModal<QLabel>(PosRemoteSheet::kTitleKey);
        return label ? label->text() : QString();
    }

    qint64 tenant = 0;
    std::optional<Invoice> invoice;
    QPointer<InvoicePaymentsCard> m_card;
};

// The stand-in numbers a business's requests from 1: this is the first of a fresh server.
const QString kFirstPaymentRequest = QStringLiteral("pr-1");

TEST_P(CardPaymentFlowTest, APaymentHeardOnItsChannelClosesTheSheetWithTrue)
{
    const auto result = pay();
    ASSERT_TRUE(testing::driveUntil(
        [&] { return title() == PosRemoteSheet::titleOf(PosFlowPhase::waitingTerminal); }));
    const std::string channel = "private-pos-request." + kFirstPaymentRequest.toStdString();
    ASSERT_TRUE(
        testing::driveUntil([&] { return m_standIn.server().realtimeSubscribers(channel) == 1; }));

    // Time stands still: no poll can come, only the channel can bring the news.
    settle(kFirstPaymentRequest, "paid");
    ASSERT_TRUE(testing::driveUntil([&] { return title() == QStringLiteral("پرداخت شد"); }))
        << "the paid status did not come by the channel";
    // The sheet shows its outcome a moment before it closes.
    testing::processEvents();
    EXPECT_FALSE(result->has_value());
    clock.advance(PosRemoteSheet::kPaidCloseDelay);
    ASSERT_TRUE(testing::driveUntil([&] { return result->has_value(); }));
    EXPECT_EQ(*result, true);
    EXPECT_TRUE(testing::driveUntil([&] { return !modalOpen(); }));
}

TEST_P(CardPaymentFlowTest, WithTheRealtimeSocketDownThePollAloneClosesTheSheet)
{
    m_standIn.server().setRealtimeUp(false);
    const auto result = pay();
    ASSERT_TRUE(testing::driveUntil(
        [&] { return title() == PosRemoteSheet::titleOf(PosFlowPhase::waitingTerminal); }));
    settle(kFirstPaymentRequest, "paid");
    // Without the socket nothing tells the program until its next poll.
    testing::processEvents();
    EXPECT_EQ(title(), PosRemoteSheet::titleOf(PosFlowPhase::waitingTerminal));
    clock.advance(PosRemoteFlow::kPollInterval);
    ASSERT_TRUE(testing::driveUntil([&] { return title() == QStringLiteral("پرداخت شد"); }));
    clock.advance(PosRemoteSheet::kPaidCloseDelay);
    ASSERT_TRUE(testing::driveUntil([&] { return result->has_value(); }));
    EXPECT_EQ(*result, true);
    EXPECT_EQ(m_standIn.server().realtimeSubscribers("private-pos-request." +
                                                     kFirstPaymentRequest.toStdString()),
              0);
}

INSTANTIATE_TEST_SUITE_P(Starts, CardPaymentFlowTest,
                         ::testing::Values(PaymentStart::entry, PaymentStart::card),
                         [](const ::testing::TestParamInfo<PaymentStart>& info) {
                             return info.param == PaymentStart::entry ? "FromTheEntry"
                                                                      : "FromThePaymentsCard";
                         });

} // namespace
} // namespace orvane
