// The share sheet's links against the stand-in server: a new link goes first without a reload,
// a PDF that does not build ends in a message with the button usable again, revoking drops the
// link, a failed list offers its message; and the texts and the address check the sheet uses.

#include "invoicing/invoice_repository.h"
#include "invoicing/invoice_share_controller.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/detached.h"
#include "support/stand_in_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::syncAwait;

TEST(InvoiceShareTextsTest, CaptionsAndAddresses)
{
    EXPECT_EQ(invoiceShareCaption(std::nullopt, QString()),
              QStringLiteral("پیش‌نویس فاکتور:"));
    EXPECT_EQ(invoiceShareCaption(QStringLiteral("1402/15"), QStringLiteral("فروشگاه")),
              QStringLiteral("فاکتور شماره 1402/15 از فروشگاه:"));
    EXPECT_EQ(invoiceShareMessage(QStringLiteral("c:"), QStringLiteral("https://x/s/1")),
              QStringLiteral("c:\nhttps://x/s/1"));

    const std::vector<std::pair<const char*, bool>> addresses{
        {"a@b.co", true},    {"  a@b.co  ", true}, {"a@bco", false}, {"a@b@c.co", false},
        {"a b@c.co", false}, {"a@.co", false},     {"a@b.", false},  {"", false},
        {"@b.co", false},    {"a@b.c.d", true},
    };
    for (const auto& [text, valid] : addresses)
        EXPECT_EQ(isEmailAddress(QString::fromUtf8(text)), valid) << text;
}

class InvoiceShareControllerTest : public testing::StandInFixture
{
protected:
    qint64 anInvoice(ProviderContainer& program)
    {
        InvoiceListQuery query;
        query.anyType = true;
        const auto listed =
            syncAwait(program.read(invoiceRepositoryProvider)->listInvoices(query)).data;
        EXPECT_FALSE(listed.empty());
        return listed.empty() ? 0 : listed.front().id;
    }
};

TEST_F(InvoiceShareControllerTest, LinksAreCreatedFirstAndRevokedAndFailuresEndInAMessage)
{
    auto program = signedInTo(testing::kDemoShop);
    const qint64 id = anInvoice(*program);
    std::unique_ptr<InvoiceShareController> controller(
        makeInvoiceShareController(*program, id, nullptr));
    QSignalSpy messages(controller.get(), &InvoiceShareController::message);
    syncAwait(controller->load());
    ASSERT_TRUE(controller->state().shares);
    EXPECT_TRUE(controller->state().shares->empty());

    const auto pdf = []() -> QCoro::Task<QByteArray> { co_return QByteArray("%PDF-1.4 one"); };
    syncAwait(controller->create(pdf));
    syncAwait(controller->create(pdf));
    const std::vector<InvoiceShare> shares = *controller->state().shares;
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_GT(shares[0].createdAt, shares[1].createdAt.addMSecs(-1));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1][0].toString(), InvoiceShareController::kCreatedText);
    // The server lists the newest first too: the list shown matches a reload.
    syncAwait(controller->load());
    EXPECT_EQ(*controller->state().shares, shares);

    // A document that does not build: a message, and the button usable again.
    syncAwait(controller->create([]() -> QCoro::Task<QByteArray> {
        throw std::runtime_error("the document does not build");
        co_return QByteArray();
    }));
    EXPECT_FALSE(controller->state().creating);
    EXPECT_EQ(messages.back()[0].toString(), InvoiceShareController::kFailedText);
    EXPECT_EQ(controller->state().shares->size(), 2u);

    syncAwait(controller->revoke(shares[0].id));
    ASSERT_EQ(controller->state().shares->size(), 1u);
    EXPECT_EQ(controller->state().shares->front().id, shares[1].id);
    EXPECT_FALSE(controller->state().actingOn);

    // Revoking what is already gone: the server's message, the list as it was.
    syncAwait(controller->revoke(shares[0].id));
    EXPECT_EQ(messages.back()[0].toString(), QStringLiteral("لینک اشتراک پیدا نشد."));
    EXPECT_EQ(controller->state().shares->size(), 1u);

    syncAwait(controller->email(shares[1].id, QStringLiteral("customer@example.com")));
    EXPECT_EQ(messages.back()[0].toString(), InvoiceShareController::kEmailQueuedText);
}

TEST_F(InvoiceShareControllerTest, AFailedListShowsItsMessageForTheRetry)
{
    auto program = signedInTo(testing::kDemoShop);
    std::unique_ptr<InvoiceShareController> controller(
        makeInvoiceShareController(*program, 999999, nullptr));
    syncAwait(controller->load());
    EXPECT_FALSE(controller->state().shares);
    ASSERT_TRUE(controller->state().loadError);
    EXPECT_FALSE(controller->state().loadError->isEmpty());
}

} // namespace
} // namespace orvane
