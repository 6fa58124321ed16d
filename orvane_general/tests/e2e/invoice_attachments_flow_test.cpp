// Attachments of a purchase from the program's root against the stand-in server: the card in the
// program's window, a PDF and a photo attached through the add sheet and the file dialog's
// stand-in, the invoice fetched again after each change as its page does, and the PDF deleted
// after its confirmation.

#include "features/purchases/invoice_attachments_card.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "support/program_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace orvane {
namespace {

// Drives a purchase's attachments card from picker to server and back. The provider override hands
// the card queued files in place of a file dialog; the card's change callback counts the change
// and queues showCard, which fetches the invoice again and builds a new card. The test therefore
// waits on two counters together: the first card is built before a change happens, so after change
// n the card to click is number n + 1. The PickedFiles object is shared by the override's lambda
// and the fixture, so a test can fill the queue after the program was given its overrides.
const QString kAttachMarket = QString::fromUtf8(standin::kDemoMarket);

// The files the dialog's stand-in hands over, in turn.
struct PickedFiles
{
    // Taken from the front; an empty queue stands for a dialog closed without a choice.
    std::deque<AttachmentPickedFile> queue;
    // Recorded before the queue is looked at, so a request that gets no file is noted too.
    std::vector<AttachmentSource> asked;
};

std::vector<Override> pickerFrom(std::shared_ptr<PickedFiles> files)
{
    return {invoiceAttachmentPickerProvider.overrideWithValue(InvoiceAttachmentPicker(
        [files](QWidget*,
                AttachmentSource source) -> QCoro::Task<std::optional<AttachmentPickedFile>> {
            files->asked.push_back(source);
            if (files->queue.empty())
                co_return std::nullopt;
            // Copied out before the pop, which destroys the front element.
            AttachmentPickedFile next = files->queue.front();
            files->queue.pop_front();
            co_return next;
        }))};
}

class InvoiceAttachmentsFlowTest : public testing::ProgramFixture
{
protected:
    // The shared object has to exist before the base class is built, since the override handed to
    // the base captures it; hence the delegation.
    InvoiceAttachmentsFlowTest() : InvoiceAttachmentsFlowTest(std::make_shared<PickedFiles>()) {}
    explicit InvoiceAttachmentsFlowTest(std::shared_ptr<PickedFiles> files)
        : ProgramFixture(pickerFrom(files)), m_files(std::move(files))
    {
    }

    void SetUp() override
    {
        signInTo(kAttachMarket, QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
        InvoiceListQuery query;
        query.type = InvoiceType::purchase;
        const InvoicePage purchases = testing::syncAwait(invoices().listInvoices(query));
        // Stops here on an empty list, because front() on an empty vector is undefined.
        ASSERT_FALSE(purchases.data.empty());
        purchaseId = purchases.data.front().id;
    }

    InvoiceRepository& invoices() { return *program().read(invoiceRepositoryProvider); }
    // Asks the server on each call, so two calls around a change can differ while an Invoice kept
    // from before stays as it was.
    Invoice purchase() { return testing::syncAwait(invoices().getInvoice(purchaseId)); }

    // The card over the current page, built again from the server's invoice after each change.
    void showCard()
    {
        // Deleting null does nothing on the first call, and the QPointer turns null by itself if
        // the page has already destroyed its child card.
        delete m_card;
        QWidget* page = router().currentPage();
        ASSERT_NE(page, nullptr);
        m_card = new InvoiceAttachmentsCard(program(), purchase(), true, [this] {
            ++changes;
            // Queued rather than called directly: showCard deletes the card, and this callback
            // runs from within that card's own code.
            QMetaObject::invokeMethod(
                qApp, [this] { showCard(); }, Qt::QueuedConnection);
        });
        // setParent hides a widget, so show() has to come after it. No layout places the card; it
        // is laid over the page's top 260 pixels and raised so that clicks reach it.
        m_card->setParent(page);
        m_card->setGeometry(0, 0, page->width(), 260);
        m_card->setAutoFillBackground(true);
        m_card->show();
        m_card->raise();
        ++shown;
        testing::processEvents(3);
    }

    std::shared_ptr<PickedFiles> m_files;
    QPointer<InvoiceAttachmentsCard> m_card;
    qint64 purchaseId = 0;
    int changes = 0;
    // Cards built; the next step waits for the card built after its change, not the old one.
    int shown = 0;
};

TEST_F(InvoiceAttachmentsFlowTest, APdfAndAPhotoAreAttachedAndThePdfDeleted)
{
    ASSERT_TRUE(purchase().attachments.empty());
    // Height is the longer side: 3200 scaled to 1800 is a factor of 0.5625, which takes the width
    // from 2400 to 1350, the size expected of the upload below.
    QImage photo(2400, 3200, QImage::Format_RGB32);
    photo.fill(Qt::darkGray);
    QByteArray photoBytes;
    QBuffer buffer(&photoBytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "jpeg");
    const QByteArray pdf("%PDF-1.4\nthe supplier's paper invoice\n%%EOF");
    m_files->queue = {{pdf, QStringLiteral("فاکتور کاغذی.pdf")},
                      {photoBytes, QStringLiteral("عکس رسید.jpg")}};

    showCard();
    click(InvoiceAttachmentsCard::kOpenKey);
    click(InvoiceAttachmentsCard::kAddKey);
    click(InvoiceAttachmentsCard::sourceKey(AttachmentSource::file));
    // The change count alone would let the next click fall on the old card, which stands until the
    // queued showCard runs.
    ASSERT_TRUE(testing::driveUntil([&] { return changes == 1 && shown == 2; }));
    click(InvoiceAttachmentsCard::kAddKey);
    click(InvoiceAttachmentsCard::sourceKey(AttachmentSource::gallery));
    ASSERT_TRUE(testing::driveUntil([&] { return changes == 2 && shown == 3; }));
    EXPECT_EQ(m_files->asked,
              (std::vector<AttachmentSource>{AttachmentSource::file, AttachmentSource::gallery}));

    const std::vector<InvoiceAttachment> attached = purchase().attachments;
    ASSERT_EQ(attached.size(), 2u);
    EXPECT_EQ(attached[0].name, QStringLiteral("فاکتور کاغذی.pdf"));
    EXPECT_EQ(attached[0].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(attached[1].name, QStringLiteral("عکس رسید.jpg"));
    EXPECT_TRUE(attached[1].isImage());
    // The photo went scaled to the card's cap.
    QByteArray sent = testing::syncAwait(invoices().downloadAttachment(purchaseId, attached[1].id));
    QBuffer sentBuffer(&sent);
    sentBuffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader(&sentBuffer).size(), QSize(1350, 1800));

    ASSERT_NE(visible(InvoiceAttachmentsCard::thumbKey(attached[0].id)), nullptr);
    ASSERT_NE(visible(InvoiceAttachmentsCard::thumbKey(attached[1].id)), nullptr);
    click(InvoiceAttachmentsCard::deleteKey(attached[0].id));
    ASSERT_NE(visible(InvoiceAttachmentsCard::kDeleteDialogKey), nullptr);
    click(InvoiceAttachmentsCard::kDeleteConfirmKey);
    ASSERT_TRUE(testing::driveUntil([&] { return changes == 3 && shown == 4; }));
    const std::vector<InvoiceAttachment> left = purchase().attachments;
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, attached[1].id);
    testing::processEvents(5);
    EXPECT_NE(visible(InvoiceAttachmentsCard::thumbKey(attached[1].id)), nullptr);
    // findChild also finds hidden widgets, so null means that the new card has no thumbnail for
    // the PDF at all.
    EXPECT_EQ(m_card->findChild<QWidget*>(InvoiceAttachmentsCard::thumbKey(attached[0].id)),
              nullptr);
}

} // namespace
} // namespace orvane
