// A picked file before it is sent: images must decode, big ones are scaled to the cap, and a
// huge or broken one is refused without being decoded whole.
#include "invoicing/invoice_attachments_controller.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace orvane {
namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// A PNG whose header claims `side` by `side` pixels, its checksum left stale.
QByteArray claimingPng(quint32 side)
{
    QByteArray bytes = encoded(filled(4, 4), "png");
    for (int at : {16, 20}) { // IHDR width, then height, big-endian
        bytes[at] = char(side >> 24);
        bytes[at + 1] = char(side >> 16);
        bytes[at + 2] = char(side >> 8);
        bytes[at + 3] = char(side);
    }
    return bytes;
}

QSize sizeOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

TEST(AttachmentUpload, ImagesAreCheckedAndScaledBeforeTheyAreSent)
{
    const QByteArray small = encoded(filled(640, 480), "png");
    const QByteArray pdf("%PDF-1.4\nnot an image");
    QByteArray truncated = small.left(small.size() / 2);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString fileName;
        bool refused;
        QSize sentSize; // invalid: not an image, the bytes go as they came
    };
    const std::vector<Case> cases{
        {"a small image", small, QStringLiteral("small.PNG"), false, QSize(640, 480)},
        {"a wide image", encoded(filled(4000, 1000), "png"), QStringLiteral("wide.png"), false,
         QSize(1800, 450)},
        {"a tall image", encoded(filled(900, 3600), "png"), QStringLiteral("tall.png"), false,
         QSize(450, 1800)},
        // Scaled in proportion a thin picture's short side would be 0 pixels: it keeps one.
        {"a thin image a pixel past the cap", encoded(filled(1801, 1), "png"),
         QStringLiteral("strip.png"), false, QSize(1800, 1)},
        {"a thin image twice the cap", encoded(filled(3601, 1), "png"), QStringLiteral("strip.png"),
         false, QSize(1800, 1)},
        {"a long thin image", encoded(filled(4000, 1), "png"), QStringLiteral("strip.png"), false,
         QSize(1800, 1)},
        {"a tall thin image", encoded(filled(1, 4000), "png"), QStringLiteral("strip.png"), false,
         QSize(1, 1800)},
        // Decoded whole (its reader cannot scale while reading), it is more than Qt allocates by
        // default, but under the cap.
        {"a 6000 x 6000 bitmap named as a photo", encoded(filled(6000, 6000), "bmp"),
         QStringLiteral("scan.png"), false, QSize(1800, 1800)},
        {"a PDF", pdf, QStringLiteral("bill.pdf"), false, QSize()},
        {"garbage named as an image", QByteArray("not a picture at all"),
         QStringLiteral("scan.png"), true, QSize()},
        {"a cut off image", truncated, QStringLiteral("cut.png"), true, QSize()},
        {"a header claiming a huge image", claimingPng(100'000), QStringLiteral("huge.png"), true,
         QSize()},
        {"an empty image", QByteArray(), QStringLiteral("empty.png"), true, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedAttachment prepared = prepareAttachment(c.bytes, c.fileName);
        EXPECT_EQ(prepared.fileName, c.fileName);
        if (c.refused) {
            EXPECT_EQ(prepared.refusal, InvoiceAttachmentsController::kUnreadableImageText);
            EXPECT_TRUE(prepared.bytes.isEmpty());
            continue;
        }
        EXPECT_FALSE(prepared.refusal.has_value());
        if (!c.sentSize.isValid()) {
            EXPECT_EQ(prepared.bytes, c.bytes);
        } else {
            EXPECT_EQ(sizeOf(prepared.bytes), c.sentSize);
            if (c.sentSize == sizeOf(c.bytes))
                EXPECT_EQ(prepared.bytes, c.bytes); // within the cap: sent untouched
        }
    }
}

} // namespace
} // namespace orvane
