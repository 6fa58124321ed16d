/*
 * Checks and shrinks picked files, sends them to an invoice, and downloads or deletes its
 * attachments, keeping the busy flag and the downloaded bytes for the card. An upload has two
 * stages: prepareAttachment runs in the background on data it owns, then the repository call is
 * awaited. An InvoicingException does not reach the caller; it becomes an empty or false result,
 * and for an upload or delete also a failed signal. The busy flag falls before changed or failed
 * goes out, so a listener finds the card idle.
 */
#include "invoicing/invoice_attachments_controller.h"

#include "api/picture_allowance.h"
#include "api/picture_fit.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"
#include "platform/async/in_background.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace orvane {

bool isImageName(const QString& fileName)
{
    const QString extension = fileName.section(QLatin1Char('.'), -1).toLower();
    // Without a dot, section() returns the whole name, so a file called just "png" would match;
    // the check for a dot rules it out.
    return fileName.contains(QLatin1Char('.')) &&
           (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") ||
            extension == QLatin1String("png") || extension == QLatin1String("webp"));
}

PreparedAttachment prepareAttachment(QByteArray bytes, QString fileName, int maxSide)
{
    PreparedAttachment prepared{std::move(bytes), std::move(fileName), std::nullopt};
    if (!isImageName(prepared.fileName))
        return prepared;

    // A refused file gives up its bytes, and upload tests the refusal before it calls the
    // repository.
    const auto refuse = [&] {
        prepared.bytes.clear();
        prepared.refusal = InvoiceAttachmentsController::kUnreadableImageText;
        return prepared;
    };
    // Without a reader for the kind (webp on some systems) the server judges the file.
    const QByteArray extension =
        prepared.fileName.section(QLatin1Char('.'), -1).toLower().toLatin1();
    if (!QImageReader::supportedImageFormats().contains(extension == "jpg" ? "jpeg" : extension))
        return prepared;
    QBuffer source(&prepared.bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // Detected from the content, not the name, and used again by the writer below: a PNG named
    // photo.jpg is still written as a PNG.
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    // The product is taken in 64 bits because two int sides can overflow: 50,000 by 50,000 is
    // 2,500,000,000, more than a 32-bit int holds, and is refused here.
    if (format.isEmpty() || !size.isValid() || size.isEmpty() ||
        qint64(size.width()) * size.height() > kAttachmentMaxSourcePixels)
        return refuse();
    const PictureAllowance allowance(kAttachmentMaxSourcePixels);
    // Both sides must fit. At the default of 1800, an image of 1800 by 1200 keeps its original
    // bytes, while one of 1801 by 900 is encoded again.
    if (size.width() <= maxSide && size.height() <= maxSide) {
        // Decoded once to be sure it is whole; the bytes go as they came.
        if (reader.read().isNull())
            return refuse();
        return prepared;
    }

    // Must be set before read(), which then returns the image already scaled.
    reader.setScaledSize(fittedPictureSize(size, QSize(maxSide, maxSide)));
    const QImage scaled = reader.read();
    if (scaled.isNull())
        return refuse();
    QByteArray encoded;
    QBuffer target(&encoded);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, format);
    if (!writer.write(scaled))
        return refuse();
    target.close();
    // The buffer points at prepared.bytes, so it is closed before those bytes are replaced.
    source.close();
    prepared.bytes = std::move(encoded);
    return prepared;
}

InvoiceAttachmentsController::InvoiceAttachmentsController(InvoiceRepository& repository,
                                                           qint64 invoiceId, QObject* parent)
    : QObject(parent), m_repository(repository), m_invoiceId(invoiceId)
{
}

void InvoiceAttachmentsController::expand()
{
    // A repeated call changes nothing and sends no signal.
    if (m_state.expanded)
        return;
    m_state.expanded = true;
    emit stateChanged();
}

void InvoiceAttachmentsController::setBusy(bool busy)
{
    m_state.busy = busy;
    emit stateChanged();
}

QCoro::Task<std::optional<QByteArray>> InvoiceAttachmentsController::bytes(qint64 attachmentId)
{
    if (const auto cached = m_state.bytesCache.constFind(attachmentId);
        cached != m_state.bytesCache.cend())
        co_return *cached;
    try {
        QByteArray downloaded =
            co_await guarded(this, m_repository.downloadAttachment(m_invoiceId, attachmentId));
        // Filling the cache sends no stateChanged; the caller gets the bytes as the result.
        m_state.bytesCache.insert(attachmentId, downloaded);
        co_return downloaded;
    } catch (const InvoicingException&) {
        // Nothing is kept, so the next showing asks again.
        co_return std::nullopt;
    }
}

QCoro::Task<bool> InvoiceAttachmentsController::upload(QByteArray bytes, QString fileName)
{
    // Busy from the start: checking a large image takes a while, off the window's thread.
    setBusy(true);
    // The lambda owns the bytes and the name and touches no member, since it runs away from the
    // controller's thread; mutable lets it move them on.
    PreparedAttachment prepared = co_await inBackground(
        this, [bytes = std::move(bytes), fileName = std::move(fileName)]() mutable {
            return prepareAttachment(std::move(bytes), std::move(fileName));
        });
    if (prepared.refusal) {
        setBusy(false);
        emit failed(*prepared.refusal);
        co_return false;
    }
    // Kept past the try so that both outcomes clear the busy flag first and then emit just one of
    // failed and changed.
    std::optional<QString> failure;
    try {
        co_await guarded(this, m_repository.uploadAttachment(m_invoiceId, std::move(prepared.bytes),
                                                             std::move(prepared.fileName)));
    } catch (const InvoicingException& error) {
        failure = error.message();
    }
    setBusy(false);
    if (failure)
        emit failed(*failure);
    else
        emit changed();
    co_return !failure;
}

QCoro::Task<bool> InvoiceAttachmentsController::remove(qint64 attachmentId)
{
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await guarded(this, m_repository.deleteAttachment(m_invoiceId, attachmentId));
    } catch (const InvoicingException& error) {
        failure = error.message();
    }
    // Dropped only after the server has deleted the attachment; after a refusal it still exists
    // and its cached bytes stay usable.
    if (!failure)
        m_state.bytesCache.remove(attachmentId);
    setBusy(false);
    if (failure)
        emit failed(*failure);
    else
        emit changed();
    co_return !failure;
}

InvoiceAttachmentsController* makeInvoiceAttachmentsController(ProviderContainer& container,
                                                               qint64 invoiceId, QObject* parent)
{
    // The controller stores a plain reference and takes no share in ownership, so the repository
    // must outlive it.
    return new InvoiceAttachmentsController(*container.read(invoiceRepositoryProvider), invoiceId,
                                            parent);
}

} // namespace orvane
