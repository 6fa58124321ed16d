// The files around invoices against the stand-in server: attachments under awkward names, share
// links of a rendered document, and the letterhead with its logo.

#include "auth/auth_controller.h"
#include "e2e/invoicing_flow_fixture.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_attachments_controller.h"
#include "invoicing/invoice_profile_repository.h"
#include "invoicing/invoice_share_repository.h"
#include "invoicing/invoicing_providers.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace orvane {
namespace {

using testing::syncAwait;

// Google Test builds a new fixture object for each test and runs SetUp before the body, so every
// test here starts with an invoice of its own in invoiceId. The tests then call the repositories
// directly, or a controller built over them, and block on each task through syncAwait.
class InvoiceFilesFlowTest : public testing::InvoicingFlowFixture
{
protected:
    // Makes a one-line invoice for a new customer, priced at the product's own sale price. The
    // server assigns the id, so it is taken from the created invoice and not assumed.
    void SetUp() override
    {
        InvoiceLineInput line;
        const Product cover = productCoded(QStringLiteral("D-1201"));
        line.productId = cover.id;
        line.quantity = 1;
        line.unitPrice = cover.salePrice;
        const Party customer = newParty(QStringLiteral("مشتری پیوست"), PartyType::customer);
        invoiceId = syncAwait(invoices().createInvoice(customer.id, clock.now().date(),
                                                       std::nullopt, {line}, {}, std::nullopt))
                        .id;
    }

    // The repository is read from the program on each call, so the reference should be used at
    // once and not kept across a change of business.
    InvoiceShareRepository& shares() { return *program->read(invoiceShareRepositoryProvider); }
    InvoiceProfileRepository& letterhead()
    {
        return *program->read(invoiceProfileRepositoryProvider);
    }

    // The first message the server gave for a refused call.
    template<typename T> QString refusal(QCoro::Task<T> task)
    {
        // The result of the task is thrown away, since the message alone matters. Exceptions other
        // than InvoicingException are not caught here and fail the test by themselves.
        try {
            syncAwait(std::move(task));
        } catch (const InvoicingException& error) {
            return error.message();
        }
        // ADD_FAILURE does not stop the test. The empty string returned after it also fails
        // callers that expect some message or a particular one.
        ADD_FAILURE() << "the server took it";
        return {};
    }

    // Stays 0 until SetUp has stored the server's id.
    qint64 invoiceId = 0;
};

// Sends each awkward name through upload, download and delete by way of the repository, checking
// the stored name, type, size and bytes at each round.
TEST_F(InvoiceFilesFlowTest, AttachmentsKeepTheirBytesAndASafeName)
{
    struct AttachmentCase
    {
        const char* name;
        QString fileName;
        QString storedAs; // empty: checked for safety only
        QString mimeType;
    };
    // In the path case what follows the last backslash is kept, with its space and capitals. In
    // the last case the name is scans\"x".pdf: the backslash counts as a separator, leaving
    // "x".pdf, and each quote is then stored as %22, giving %22x%22.pdf.
    const std::vector<AttachmentCase> cases{
        {"a Persian name", QStringLiteral("رسید پرداخت.pdf"), QStringLiteral("رسید پرداخت.pdf"),
         QStringLiteral("application/pdf")},
        {"a path", QStringLiteral("C:\\Users\\sara\\scan 2.JPG"), QStringLiteral("scan 2.JPG"),
         QStringLiteral("image/jpeg")},
        {"quotes and a line break", QStringLiteral("bill \"final\"\r\nx.png"), QString(),
         QStringLiteral("image/png")},
        {"a folder and a backslash before a quote", QStringLiteral("scans\\\"x\".pdf"),
         QStringLiteral("%22x%22.pdf"), QStringLiteral("application/pdf")},
    };
    std::vector<qint64> uploaded;
    for (const AttachmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name is part of the content, so the bytes differ from case to case and a
        // download of the wrong attachment would not match. They begin like a PDF even for the
        // image names, so the expected MIME type follows the extension and not the content.
        const QByteArray bytes = QByteArray("%PDF-1.4 ") + c.fileName.toUtf8();
        const InvoiceAttachment attachment =
            syncAwait(invoices().uploadAttachment(invoiceId, bytes, c.fileName));
        if (!c.storedAs.isEmpty()) {
            EXPECT_EQ(attachment.name, c.storedAs);
        }
        // In an HTTP header a quote closes a quoted file name and a CR or LF ends the line, so
        // none of them may survive in a stored name, whatever else the name became.
        for (const QChar unsafe : {QChar(u'"'), QChar(u'\r'), QChar(u'\n')})
            EXPECT_FALSE(attachment.name.contains(unsafe)) << attachment.name.toStdString();
        EXPECT_EQ(attachment.mimeType, c.mimeType);
        EXPECT_EQ(attachment.isImage(), c.mimeType.startsWith(QStringLiteral("image/")));
        EXPECT_EQ(attachment.size, bytes.size());
        EXPECT_EQ(syncAwait(invoices().downloadAttachment(invoiceId, attachment.id)), bytes);
        uploaded.push_back(attachment.id);
    }
    EXPECT_EQ(invoiceNumbered(invoiceId).attachments.size(), cases.size());

    EXPECT_FALSE(refusal(invoices().uploadAttachment(invoiceId, QByteArray("MZ"),
                                                     QStringLiteral("setup.exe")))
                     .isEmpty());
    syncAwait(invoices().deleteAttachment(invoiceId, uploaded.front()));
    const std::vector<InvoiceAttachment> left = invoiceNumbered(invoiceId).attachments;
    // Four uploads less one deletion leaves three, which also shows that the refused setup.exe was
    // not stored.
    EXPECT_EQ(left.size(), cases.size() - 1);
    EXPECT_TRUE(std::none_of(left.begin(), left.end(),
                             [&](const InvoiceAttachment& a) { return a.id == uploaded.front(); }));
    // A deleted id has to be refused, not answered with empty bytes.
    EXPECT_FALSE(refusal(invoices().downloadAttachment(invoiceId, uploaded.front())).isEmpty());
}

// Drives one controller through success, cache, refusal and image scaling in sequence. The signal
// counters run on through the whole test, so later expectations depend on the earlier steps.
TEST_F(InvoiceFilesFlowTest, TheAttachmentsControllerUploadsCachesAndDeletes)
{
    InvoiceAttachmentsController controller(invoices(), invoiceId);
    int changes = 0;
    QStringList failures;
    std::vector<bool> busy;
    QObject::connect(&controller, &InvoiceAttachmentsController::changed, [&] { ++changes; });
    QObject::connect(&controller, &InvoiceAttachmentsController::failed,
                     [&](const QString& message) { failures << message; });
    // Records the flag at each notification, so {true, false} means exactly two state changes:
    // busy on, then busy off.
    QObject::connect(&controller, &InvoiceAttachmentsController::stateChanged,
                     [&] { busy.push_back(controller.state().busy); });

    const QByteArray pdf("%PDF-1.4\nthe supplier's bill");
    EXPECT_TRUE(syncAwait(controller.upload(pdf, QStringLiteral("فاکتور خرید.pdf"))));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    // An ASSERT, because front() on the next line is undefined for an empty vector.
    ASSERT_EQ(invoiceNumbered(invoiceId).attachments.size(), 1u);
    const qint64 id = invoiceNumbered(invoiceId).attachments.front().id;

    // Downloaded once: with the server's copy gone the card still has the bytes.
    EXPECT_EQ(syncAwait(controller.bytes(id)), pdf);
    // Deleted through the repository, so the controller is not told and its cached bytes stay. It
    // also leaves the changes count at 1.
    syncAwait(invoices().deleteAttachment(invoiceId, id));
    EXPECT_EQ(syncAwait(controller.bytes(id)), pdf);
    // A failed download answers nothing and keeps nothing, so the next showing asks again.
    EXPECT_EQ(syncAwait(controller.bytes(id + 1000)), std::nullopt);
    EXPECT_FALSE(controller.state().bytesCache.contains(id + 1000));
    // A failed download is reported by the empty result alone; the failed signal stays silent,
    // unlike for the refused remove and upload below.
    EXPECT_TRUE(failures.isEmpty());

    // Refusals reach the owner as the server's message and change nothing.
    EXPECT_FALSE(syncAwait(controller.remove(id)));
    EXPECT_FALSE(syncAwait(controller.upload(QByteArray("MZ"), QStringLiteral("setup.exe"))));
    // One message from removing the id already deleted, one from the refused setup.exe, in that
    // order.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(failures[0], QStringLiteral("پیوست پیدا نشد."));
    EXPECT_FALSE(failures[1].isEmpty());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(controller.state().busy);

    // A broken image is refused before anything is sent; a big one goes scaled to the cap.
    busy.clear();
    // The repository took PDF bytes under a .JPG name in the test above, so this check belongs to
    // the controller, and the message is its own constant, not the server's text.
    EXPECT_FALSE(
        syncAwait(controller.upload(QByteArray("not a picture"), QStringLiteral("a.png"))));
    EXPECT_EQ(failures.last(), InvoiceAttachmentsController::kUnreadableImageText);
    EXPECT_EQ(busy, (std::vector<bool>{true, false})) << "busy while the image is checked";
    EXPECT_TRUE(invoiceNumbered(invoiceId).attachments.empty());
    QImage photo(3600, 2400, QImage::Format_RGB32);
    // QImage leaves the pixels of a new image uninitialised, so they are filled before encoding.
    photo.fill(Qt::darkYellow);
    QByteArray photoBytes;
    QBuffer photoBuffer(&photoBytes);
    photoBuffer.open(QIODevice::WriteOnly);
    photo.save(&photoBuffer, "png");
    EXPECT_TRUE(syncAwait(controller.upload(photoBytes, QStringLiteral("photo.png"))));
    ASSERT_EQ(invoiceNumbered(invoiceId).attachments.size(), 1u);
    const qint64 photoId = invoiceNumbered(invoiceId).attachments.front().id;
    QByteArray sent = syncAwait(invoices().downloadAttachment(invoiceId, photoId));
    QBuffer sentBuffer(&sent);
    sentBuffer.open(QIODevice::ReadOnly);
    // The longer side goes from 3600 to 1800, a factor of one half, and 2400 becomes 1200, so the
    // 3:2 shape is kept. The size is read from what the server stored, not from the controller.
    EXPECT_EQ(QImageReader(&sentBuffer).size(), QSize(1800, 1200));

    EXPECT_TRUE(syncAwait(controller.remove(photoId)));
    // The first upload, the photo and this removal make three. Neither the refusals nor the
    // deletion made through the repository added to the count.
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(invoiceNumbered(invoiceId).attachments.empty());
}

// Follows one link from creation through viewing, mailing and revoking; the view count and the
// final 404 depend on this order.
TEST_F(InvoiceFilesFlowTest, AShareLinkIsMadeMailedAndRevoked)
{
    const QByteArray pdf("%PDF-1.7\nan invoice\n%%EOF");
    const InvoiceShare share = syncAwait(shares().createShare(invoiceId, pdf));
    EXPECT_FALSE(share.id.isEmpty());
    EXPECT_EQ(share.viewCount, 0);
    ASSERT_TRUE(share.expiresAt.has_value());
    EXPECT_GT(*share.expiresAt, share.createdAt);
    EXPECT_EQ(syncAwait(shares().listShares(invoiceId)), std::vector<InvoiceShare>{share});

    // The link is public: anyone who has it opens the document, and the view is counted.
    HttpClientOptions anyone;
    // Lets the 404 after revocation come back as a response whose status can be read. The client
    // is separate from the program's own and is given no session.
    anyone.acceptEveryStatus = true;
    HttpClient browser(anyone);
    const auto open = [&] {
        HttpRequest request;
        request.method = QStringLiteral("GET");
        request.path = share.url;
        request.responseType = ResponseType::bytes;
        return syncAwait(browser.send(request));
    };
    const HttpResponse opened = open();
    EXPECT_EQ(opened.status, 200);
    EXPECT_EQ(opened.rawBody, pdf);
    // The count was 0 when the link was made and open() has run once since.
    EXPECT_EQ(syncAwait(shares().listShares(invoiceId)).at(0).viewCount, 1);

    syncAwait(shares().email(QStringLiteral("sara@example.com"), invoiceId, share.id));
    {
        // The output lines are shared, so they are read under their mutex; the block releases it
        // before the next server call.
        std::lock_guard lock(outputMutex);
        EXPECT_TRUE(std::any_of(output.begin(), output.end(), [&](const std::string& line) {
            return line == "email for sara@example.com: " + share.url.toStdString();
        }));
    }
    EXPECT_EQ(refusal(shares().email(QStringLiteral("not an address"), invoiceId, share.id)),
              QStringLiteral("نشانی ایمیل معتبر نیست."));
    EXPECT_EQ(refusal(shares().createShare(invoiceId, QByteArray("plain text"))),
              QStringLiteral("فایل فرستاده‌شده PDF نیست."));

    syncAwait(shares().revoke(invoiceId, share.id));
    EXPECT_TRUE(syncAwait(shares().listShares(invoiceId)).empty());
    // The same URL that answered 200 above. Revoking a second time is refused, not quietly
    // accepted.
    EXPECT_EQ(open().status, 404);
    EXPECT_FALSE(refusal(shares().revoke(invoiceId, share.id)).isEmpty());
}

// Saves the letterhead, then refuses a malformed one, then takes a logo through upload, fetch and
// deletion.
TEST_F(InvoiceFilesFlowTest, TheLetterheadIsSavedTrimmedAndItsLogoComesBackAsSent)
{
    InvoiceProfile profile = syncAwait(letterhead().getProfile());
    EXPECT_FALSE(profile.hasLogo);
    EXPECT_EQ(syncAwait(letterhead().fetchLogo()), std::nullopt);

    profile.displayName = QStringLiteral("  فروشگاه دیجیتال آرین  ");
    // Nothing is left of the blanks after trimming, and the field comes back as nullopt, not as an
    // empty string.
    profile.phone = QStringLiteral("   ");
    profile.nationalId = QStringLiteral("10320654789");
    profile.paperSize = InvoicePaperSize::thermal80;
    profile.accentColor = InvoiceAccentColor::rose;
    profile.showItemCode = true;
    const InvoiceProfile saved = syncAwait(letterhead().updateProfile(profile));
    EXPECT_EQ(saved.displayName, QStringLiteral("فروشگاه دیجیتال آرین"));
    EXPECT_EQ(saved.phone, std::nullopt);
    EXPECT_EQ(saved.nationalId, profile.nationalId);
    EXPECT_EQ(saved.paperSize, InvoicePaperSize::thermal80);
    EXPECT_EQ(saved.accentColor, InvoiceAccentColor::rose);
    EXPECT_TRUE(saved.showItemCode);
    EXPECT_EQ(syncAwait(letterhead().getProfile()), saved);

    // Copied from the accepted profile with one field changed, so the refusal can come only from
    // the national id: 3 digits, where 10 or 11 are needed.
    InvoiceProfile malformed = saved;
    malformed.nationalId = QStringLiteral("123");
    EXPECT_EQ(refusal(letterhead().updateProfile(malformed)),
              QStringLiteral("شناسه ملی باید ۱۰ یا ۱۱ رقم باشد."));

    // The 8-byte PNG signature and 64 filler bytes, 72 in all and not a decodable picture. It is
    // accepted and must come back byte for byte, so the logo is neither decoded nor re-encoded on
    // the way.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\x01');
    const InvoiceProfile withLogo =
        syncAwait(letterhead().uploadLogo(png, QStringLiteral("/tmp/لوگو \"نهایی\"\n.png")));
    EXPECT_TRUE(withLogo.hasLogo);
    EXPECT_TRUE(withLogo.logoVersion.has_value());
    EXPECT_EQ(syncAwait(letterhead().fetchLogo()), png);
    EXPECT_EQ(refusal(letterhead().uploadLogo(QByteArray("GIF89a"), QStringLiteral("x.gif"))),
              QStringLiteral("لوگو باید تصویر PNG، JPG یا WebP باشد."));

    const InvoiceProfile withoutLogo = syncAwait(letterhead().deleteLogo());
    EXPECT_FALSE(withoutLogo.hasLogo);
    EXPECT_EQ(withoutLogo.logoVersion, std::nullopt);
    EXPECT_EQ(syncAwait(letterhead().fetchLogo()), std::nullopt);
}

// The letterhead entry reads again when the user switches to another business, which has its own.
TEST_F(InvoiceFilesFlowTest, TheLetterheadEntryFollowsTheActiveBusiness)
{
    // The callback does nothing; the subscription is held so that the provider stays listened to
    // until the test ends.
    const Subscription watching = program->listen(invoiceProfileProvider, [](auto&&...) {});
    const auto settled = [&] {
        const AsyncValue<InvoiceProfile> profile = program->read(invoiceProfileProvider);
        return !profile.isLoading() && profile.hasValue();
    };
    // The value is read straight afterwards, so the test stops here if the first load never
    // finishes.
    ASSERT_TRUE(testing::driveUntil(settled));
    EXPECT_EQ(program->read(invoiceProfileProvider).value().displayName, std::nullopt)
        << "the shop's letterhead is empty";

    syncAwait(session(*program).switchTenant(tenantNamed(*program, testing::kDemoMarket)));
    // Being settled is not enough after the switch, because the shop's old value could still be in
    // place. The shop has no display name, so waiting for one tells the market's letterhead apart.
    ASSERT_TRUE(testing::driveUntil([&] {
        return settled() && program->read(invoiceProfileProvider).value().displayName.has_value();
    })) << "the market's letterhead never arrived";
    // Compares the provider's value with a direct read made for the business now active.
    EXPECT_EQ(program->read(invoiceProfileProvider).value(), syncAwait(letterhead().getProfile()));
}

} // namespace
} // namespace orvane
