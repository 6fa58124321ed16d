// The attachments card of a purchase invoice against the stand-in server: what it shows with and
// without the right to change attachments, the add sheet (with a camera only where a photo can be
// taken) and its cancellations, the opening of an image (downloaded once) and of a PDF, and the
// confirmed delete.

#include "features/catalog/catalog_forms_fixture.h"
#include "features/purchases/invoice_attachments_card.h"
#include "handoff/handoff_providers.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "widgets/picker_option_row.h"

#include <QBuffer>
#include <QImage>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace orvane::testing {
namespace {

// Encodes a single-colour image in memory, so the upload carries real PNG bytes that the thumbnail
// and the preview can decode, without any file on disk.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// Signs in to the demo market with the attachment picker replaced: the replacement notes each
// source in `asked` and answers whatever `picked` holds at that moment. A test therefore sets
// `picked` before it clicks a source, and while it is empty every pick counts as cancelled.
// `changes` counts the card's change callbacks and so tells when an upload or a delete has gone
// through.
class InvoiceAttachmentsCardTest : public CatalogFormsFixture
{
protected:
    // On a device with a camera unless told otherwise (nothing: the program's own answer).
    explicit InvoiceAttachmentsCardTest(std::optional<bool> camera = true)
    {
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
            invoiceAttachmentPickerProvider.overrideWithValue(
                InvoiceAttachmentPicker([this](QWidget*, AttachmentSource source)
                                            -> QCoro::Task<std::optional<AttachmentPickedFile>> {
                    // Noted before the answer, so that a cancelled pick still shows which source
                    // was asked for.
                    asked.push_back(source);
                    co_return picked;
                }))};
        if (camera)
            overrides.push_back(cameraAvailableProvider.overrideWithValue(*camera));
        // The overrides are handed over at sign-in, so the list has to be complete by this point.
        program = signedInTo(kDemoMarket, std::move(overrides));
        InvoiceListQuery query;
        query.type = InvoiceType::purchase;
        const InvoicePage purchases = syncAwait(repository().listInvoices(query));
        // ASSERT_* returns from the function and cannot be used in a constructor. EXPECT_* only
        // records the failure, so the guard below is what keeps front() off an empty list;
        // purchaseId then stays 0.
        EXPECT_FALSE(purchases.data.empty());
        if (!purchases.data.empty())
            purchaseId = purchases.data.front().id;
    }

    InvoiceRepository& repository() { return *program->read(invoiceRepositoryProvider); }
    // Asks the repository again on each call, so a check made through it sees the server's state
    // and not what the card holds.
    Invoice purchase() { return syncAwait(repository().getInvoice(purchaseId)); }

    // The card over the purchase as the server has it now; a change reloads it, as the detail
    // page does.
    InvoiceAttachmentsCard* showCard(bool canEdit)
    {
        // The callback only counts. The card keeps the invoice it was built with until a test
        // calls reload().
        auto* card =
            new InvoiceAttachmentsCard(*program, purchase(), canEdit, [this] { ++changes; });
        show(card, 640);
        return card;
    }
    // Drops the old window, lets pending events run and builds a new card from a freshly fetched
    // invoice. It also serves as the first show, when there is no window yet.
    void reload(bool canEdit = true)
    {
        window.reset();
        processEvents(3);
        showCard(canEdit);
    }

    std::vector<AttachmentSource> asked;
    std::optional<AttachmentPickedFile> picked;
    int changes = 0;
    qint64 purchaseId = 0;
};

// A reader without the right to edit sees nothing at all. An editor first gets only the open
// button, which gives way to the empty card once clicked, so the two are never shown together.
TEST_F(InvoiceAttachmentsCardTest, WithoutAttachmentsOnlyAnEditorIsOfferedToAttach)
{
    // The checks below hold only for a purchase that has no attachments on the server yet.
    ASSERT_TRUE(purchase().attachments.empty());
    auto* hidden = showCard(false);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(shown(InvoiceAttachmentsCard::kOpenKey));
    EXPECT_FALSE(shown(InvoiceAttachmentsCard::kCardKey));

    reload(true);
    EXPECT_EQ(find<QAbstractButton>(InvoiceAttachmentsCard::kOpenKey)->text(),
              InvoiceAttachmentsCard::kOpenText);
    EXPECT_FALSE(shown(InvoiceAttachmentsCard::kCardKey));
    click(InvoiceAttachmentsCard::kOpenKey);
    EXPECT_TRUE(shown(InvoiceAttachmentsCard::kCardKey));
    EXPECT_FALSE(shown(InvoiceAttachmentsCard::kOpenKey));
    EXPECT_EQ(labelText(InvoiceAttachmentsCard::kEmptyKey), InvoiceAttachmentsCard::kEmptyText);
    EXPECT_EQ(find<QAbstractButton>(InvoiceAttachmentsCard::kAddKey)->text(),
              InvoiceAttachmentsCard::kAddText);
    EXPECT_FALSE(shown(InvoiceAttachmentsCard::kBusyKey));
}

TEST_F(InvoiceAttachmentsCardTest, CancellingTheSheetOrThePickerSendsNothing)
{
    reload(true);
    click(InvoiceAttachmentsCard::kOpenKey);

    // The sheet closed without a choice: the picker is not asked.
    click(InvoiceAttachmentsCard::kAddKey);
    ASSERT_NE(modal(), nullptr);
    // One table drives both the label check and the choices further down, so each source is
    // matched with its own row.
    const std::vector<std::pair<AttachmentSource, QString>> rows{
        {AttachmentSource::camera, QStringLiteral("عکس گرفتن")},
        {AttachmentSource::gallery, QStringLiteral("انتخاب از گالری")},
        {AttachmentSource::file, QStringLiteral("انتخاب فایل (تصویر یا PDF)")}};
    for (const auto& [source, text] : rows)
        EXPECT_EQ(find<PickerOptionRow>(InvoiceAttachmentsCard::sourceKey(source))->title(), text);
    // The key goes to the widget that has the focus, as a real key press would, and to the sheet
    // itself when nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal(),
                    Qt::Key_Escape);
    processEvents(5);
    EXPECT_EQ(modal(), nullptr);
    EXPECT_TRUE(asked.empty());

    // Each source chosen, the picker answering nothing.
    for (const auto& [source, text] : rows) {
        SCOPED_TRACE(text.toStdString());
        click(InvoiceAttachmentsCard::kAddKey);
        click(InvoiceAttachmentsCard::sourceKey(source));
        processEvents(5);
        // Stops here on an empty list, because back() in the next line needs an element.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), source);
    }
    // Three rows give three requests to the picker: a cancelled pick leaves the add button working
    // for the next round.
    EXPECT_EQ(asked.size(), rows.size());
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(purchase().attachments.empty());
    EXPECT_TRUE(shown(InvoiceAttachmentsCard::kEmptyKey));
}

// This desktop program, which has no camera to take a photo with.
class DesktopAttachmentsCardTest : public InvoiceAttachmentsCardTest
{
protected:
    // With nothing passed, cameraAvailableProvider gets no override and keeps the value the
    // program itself gives it.
    DesktopAttachmentsCardTest() : InvoiceAttachmentsCardTest(std::nullopt) {}
};

TEST_F(DesktopAttachmentsCardTest, TheSheetOffersNoCameraWhereNoPhotoCanBeTaken)
{
    // States the precondition: if this program did report a camera, the missing row below would
    // prove nothing.
    EXPECT_FALSE(program->read(cameraAvailableProvider));
    reload(true);
    click(InvoiceAttachmentsCard::kOpenKey);
    click(InvoiceAttachmentsCard::kAddKey);
    ASSERT_NE(modal(), nullptr);
    EXPECT_EQ(find<PickerOptionRow>(InvoiceAttachmentsCard::sourceKey(AttachmentSource::camera)),
              nullptr);
    for (const AttachmentSource offered : {AttachmentSource::gallery, AttachmentSource::file}) {
        click(InvoiceAttachmentsCard::sourceKey(offered));
        processEvents(5);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), offered);
        // A choice ends the sheet, so it is opened again for the second source. After the last
        // source nothing is left to choose and it stays closed.
        if (offered == AttachmentSource::gallery)
            click(InvoiceAttachmentsCard::kAddKey);
    }
}

// One long run in which each step needs the state left by the one before: two uploads, a reload,
// the two ways of opening, then the deletes. `changes` goes to 1 and 2 with the uploads and to 3
// with the confirmed delete; a cancelled or refused delete must leave it alone.
TEST_F(InvoiceAttachmentsCardTest, AttachOpenAndDelete)
{
    reload(true);
    click(InvoiceAttachmentsCard::kOpenKey);
    picked = AttachmentPickedFile{pngBytes(300, 200), QStringLiteral("رسید.png")};
    click(InvoiceAttachmentsCard::kAddKey);
    click(InvoiceAttachmentsCard::sourceKey(AttachmentSource::gallery));
    // The upload finishes in the event loop, so the test drives the loop until the callback has
    // raised the counter.
    ASSERT_TRUE(driveUntil([&] { return changes == 1; }));
    // Shown only once the owner has fetched the invoice again.
    EXPECT_TRUE(shown(InvoiceAttachmentsCard::kEmptyKey));
    // Only a PDF header and a word of text, not a complete document. That is enough here, since
    // the card does not open PDFs.
    picked = AttachmentPickedFile{QByteArray("%PDF-1.4\nbill"), QStringLiteral("فاکتور.pdf")};
    click(InvoiceAttachmentsCard::kAddKey);
    click(InvoiceAttachmentsCard::sourceKey(AttachmentSource::file));
    ASSERT_TRUE(driveUntil([&] { return changes == 2; }));

    reload(true);
    // Kept in a local copy because `image` and `pdf` below are references into it, and both are
    // still used after the server has dropped the attachments.
    const std::vector<InvoiceAttachment> attachments = purchase().attachments;
    ASSERT_EQ(attachments.size(), 2u);
    // The attachments come in the order they were uploaded: the image first, then the PDF.
    const InvoiceAttachment& image = attachments[0];
    const InvoiceAttachment& pdf = attachments[1];
    EXPECT_TRUE(shown(InvoiceAttachmentsCard::thumbKey(image.id)));
    EXPECT_TRUE(shown(InvoiceAttachmentsCard::thumbKey(pdf.id)));
    EXPECT_FALSE(shown(InvoiceAttachmentsCard::kEmptyKey));
    EXPECT_EQ(find<QToolButton>(InvoiceAttachmentsCard::deleteKey(pdf.id))->toolTip(),
              QStringLiteral("حذف"));

    // A PDF is not opened here: a message says so.
    click(InvoiceAttachmentsCard::thumbKey(pdf.id));
    EXPECT_EQ(snackText(), InvoiceAttachmentsCard::pdfNotOpenedText(pdf.name));
    EXPECT_EQ(modal(), nullptr);
    snackBars->hideCurrent();

    // The image opens from the bytes its thumbnail already fetched.
    auto& controller = window->findChild<InvoiceAttachmentsCard*>()->controller();
    // The thumbnail's download has to be in the cache before the next line removes the server's
    // copy; otherwise the preview would have nothing to show.
    ASSERT_TRUE(driveUntil([&] { return controller.state().bytesCache.contains(image.id); }));
    // Deleted through the repository and not the card, so `changes` stays at 2 and the card still
    // shows the image's row, which the last step of the test needs.
    syncAwait(repository().deleteAttachment(purchaseId, image.id)); // the server's copy is gone
    // Opened twice to show that closing the preview does not use up the cached bytes.
    for (int i = 0; i < 2; ++i) {
        click(InvoiceAttachmentsCard::thumbKey(image.id));
        ASSERT_TRUE(driveUntil([&] { return shown(InvoiceAttachmentsCard::kPreviewKey); }));
        QTest::keyClick(find(InvoiceAttachmentsCard::kPreviewKey), Qt::Key_Escape);
        processEvents(5);
        EXPECT_EQ(modal(), nullptr);
    }

    // Delete asks first; "انصراف" keeps it.
    click(InvoiceAttachmentsCard::deleteKey(pdf.id));
    ASSERT_TRUE(shown(InvoiceAttachmentsCard::kDeleteDialogKey));
    EXPECT_EQ(find<QAbstractButton>(InvoiceAttachmentsCard::kDeleteConfirmKey)->text(),
              QStringLiteral("حذف"));
    // The question is looked for among all labels of the dialog, and one exact match is enough: |=
    // keeps a match when later labels differ.
    bool asksByName = false;
    for (QLabel* label : find(InvoiceAttachmentsCard::kDeleteDialogKey)->findChildren<QLabel*>())
        asksByName |= label->text() == QStringLiteral("«فاکتور.pdf» حذف شود؟");
    EXPECT_TRUE(asksByName);
    click(InvoiceAttachmentsCard::kDeleteCancelKey);
    processEvents(5);
    // Two were uploaded and the image was removed directly above, so the one left is the PDF that
    // the cancelled dialog spared.
    EXPECT_EQ(purchase().attachments.size(), 1u);
    EXPECT_EQ(changes, 2);

    click(InvoiceAttachmentsCard::deleteKey(pdf.id));
    click(InvoiceAttachmentsCard::kDeleteConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return changes == 3; }));
    EXPECT_TRUE(purchase().attachments.empty());

    // The server refuses a second delete of the image already gone: its message, no change.
    click(InvoiceAttachmentsCard::deleteKey(image.id));
    click(InvoiceAttachmentsCard::kDeleteConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return snackText() == QStringLiteral("پیوست پیدا نشد."); }));
    EXPECT_EQ(changes, 3);
    // A refused request must not leave the card locked: adding is possible again.
    EXPECT_TRUE(find<QAbstractButton>(InvoiceAttachmentsCard::kAddKey)->isEnabled());
}

} // namespace
} // namespace orvane::testing
