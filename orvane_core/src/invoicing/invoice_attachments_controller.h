#pragma once

// The attachments card of a purchase invoice: its expanded and busy flags, the bytes it has
// downloaded, and the uploads and deletes it runs; nothing resumes after the controller is gone. A picked image is checked and, when larger
// than the card's cap, scaled before it is sent.

#include "platform/providers/providers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace orvane {

class InvoiceRepository;

enum class AttachmentSource { camera, gallery, file };

struct InvoiceAttachmentsCardState
{
    // The user asked to see the card although nothing is attached yet.
    bool expanded = false;
    // An upload or delete is running.
    bool busy = false;
    QHash<qint64, QByteArray> bytesCache;
};

// A picked file made ready to send, or why it is not sent.
struct PreparedAttachment
{
    QByteArray bytes;
    QString fileName;
    std::optional<QString> refusal;
};

// A name ending in .png, .jpg, .jpeg or .webp (any case).
bool isImageName(const QString& fileName);

// Past this many pixels even the header's promise is not believed.
inline constexpr qint64 kAttachmentMaxSourcePixels = 200'000'000;

// Images (by their extension) must decode; one wider or taller than `maxSide` pixels is scaled to
// fit and sent in its own format. Only the image's header is read before the size is known, so a
// huge or broken file never costs a full decode. Other files pass as they are.
PreparedAttachment prepareAttachment(QByteArray bytes, QString fileName, int maxSide = 1800);

class InvoiceAttachmentsController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kUnreadableImageText =
        QStringLiteral("این تصویر خوانده نمی‌شود.");

    InvoiceAttachmentsController(InvoiceRepository& repository, qint64 invoiceId,
                                 QObject* parent = nullptr);

    const InvoiceAttachmentsCardState& state() const { return m_state; }
    qint64 invoiceId() const { return m_invoiceId; }

    void expand();

    // The attachment's bytes, downloaded once and kept; nothing when they could not be had.
    QCoro::Task<std::optional<QByteArray>> bytes(qint64 attachmentId);
    // True when the server took the change; `changed` is emitted then, `failed` otherwise.
    QCoro::Task<bool> upload(QByteArray bytes, QString fileName);
    QCoro::Task<bool> remove(qint64 attachmentId);

signals:
    void stateChanged();
    // After every successful add or delete: the owner fetches the invoice again.
    void changed();
    void failed(const QString& message);

private:
    void setBusy(bool busy);

    InvoiceRepository& m_repository;
    qint64 m_invoiceId;
    InvoiceAttachmentsCardState m_state;
};

// The controller of invoice `invoiceId`'s attachments on the scope's invoice client, owned by
// `parent`: the card asks for it instead of reaching for the client itself.
InvoiceAttachmentsController* makeInvoiceAttachmentsController(ProviderContainer& container,
                                                               qint64 invoiceId, QObject* parent);

} // namespace orvane
