// Feeds arbitrary bytes to the readers of pictures from outside: a picked attachment, a cheque
// photo and its thumbnail. The first byte names the attachment (even: .png, odd: .jpg), the rest
// is the file. Nothing may crash, and a picture that Qt decodes without any limit, within the
// reader's own pixel cap, must not be called unreadable.
//
// Built with ORVANE_FUZZ=ON (clang) it is a libFuzzer target; built without, it is a plain
// program that runs the files it is given once each, so a finding can be replayed anywhere.

#include "invoicing/invoice_attachments_controller.h"
#include "tools/fuzz/fuzz_support.h"
#include "treasury/cheque_photo.h"

#include <QBuffer>
#include <QImageReader>

namespace {

using namespace orvane;

[[noreturn]] void finding(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Whether Qt itself, under no allocation limit, decodes the bytes into at most `maxPixels`.
bool decodesWithoutLimit(const QByteArray& bytes, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > maxPixels)
        return false;
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    const bool decoded = !reader.read().isNull();
    QImageReader::setAllocationLimit(limit);
    return decoded;
}

void readAttachment(const QByteArray& bytes, const QString& fileName)
{
    const PreparedAttachment prepared = prepareAttachment(bytes, fileName);
    if (prepared.refusal && decodesWithoutLimit(bytes, kAttachmentMaxSourcePixels))
        finding("an attachment under the cap was called unreadable");
    if (!prepared.refusal && prepared.bytes.isEmpty() && !bytes.isEmpty())
        finding("an accepted attachment lost its bytes");
}

void readChequePhoto(const QByteArray& bytes, std::optional<int> width)
{
    const DecodedChequePhoto photo = decodeChequePhoto(bytes, width);
    if (photo.failure == kChequePhotoUnreadableText &&
        decodesWithoutLimit(bytes, kChequePhotoMaxPixels))
        finding("a cheque photo under the cap was called unreadable");
    if (photo.failure.has_value() != photo.image.isNull())
        finding("a cheque photo is both a picture and a message");
    if (width && !photo.image.isNull() && photo.image.width() > *width &&
        photo.image.height() > *width)
        finding("a thumbnail came back wider than asked");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    readAttachment(bytes,
                   data[0] % 2 == 0 ? QStringLiteral("photo.png") : QStringLiteral("photo.jpg"));
    readChequePhoto(bytes, std::nullopt);
    readChequePhoto(bytes, 168);
    return 0;
}

ORVANE_FUZZ_REPLAY_MAIN
