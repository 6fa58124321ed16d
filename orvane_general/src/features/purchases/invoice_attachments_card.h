#pragma once

// The photos and PDF files of a supplier's paper invoice kept with a purchase invoice: thumbnails
// that open the image, an add sheet (the camera where a photo can be taken, the gallery, a file)
// and a confirmed delete. The card's owner reloads the invoice after each change; until then the
// list is the invoice's as given.

#include "invoicing/invoice_attachments_controller.h"
#include "invoicing/models/invoice.h"
#include "platform/providers/provider_entries.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QProgressBar;
class QPushButton;

namespace orvane {

class ProviderContainer;

struct AttachmentPickedFile
{
    QByteArray bytes;
    QString fileName; // without folders
};

// Turns a source into a file; nothing when cancelled, empty or unreadable.
using InvoiceAttachmentPicker = std::function<QCoro::Task<std::optional<AttachmentPickedFile>>(
    QWidget* parent, AttachmentSource source)>;

// The system's open dialog for the gallery (images) and the file (pdf or image) sources. A
// desktop has no camera picker: the camera answers nothing, as a cancel does.
QCoro::Task<std::optional<AttachmentPickedFile>> pickInvoiceAttachment(QWidget* parent,
                                                                       AttachmentSource source);

// pickInvoiceAttachment unless overridden (tests hand in their files).
extern const Provider<InvoiceAttachmentPicker> invoiceAttachmentPickerProvider;

class InvoiceAttachmentsCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kOpenKey = QStringLiteral("invoice-attachments-open");
    static inline const QString kCardKey = QStringLiteral("invoice-attachments-card");
    static inline const QString kAddKey = QStringLiteral("invoice-attachments-add");
    static inline const QString kBusyKey = QStringLiteral("invoice-attachments-busy");
    static inline const QString kEmptyKey = QStringLiteral("invoice-attachments-empty");
    static inline const QString kPreviewKey = QStringLiteral("attachment-preview");
    static inline const QString kDeleteDialogKey = QStringLiteral("attachment-delete-dialog");
    static inline const QString kDeleteConfirmKey = QStringLiteral("attachment-delete-confirm");
    static inline const QString kDeleteCancelKey = QStringLiteral("attachment-delete-cancel");
    static inline const QString kOpenText = QStringLiteral("پیوست عکس یا فایل فاکتور کاغذی");
    static inline const QString kTitleText = QStringLiteral("پیوست‌ها");
    static inline const QString kAddText = QStringLiteral("افزودن");
    static inline const QString kEmptyText = QStringLiteral("هنوز فایلی پیوست نشده است.");
    static constexpr int kThumbSize = 96;

    // "attachment-<id>", and its delete button "attachment-<id>-delete".
    static QString thumbKey(qint64 attachmentId);
    static QString deleteKey(qint64 attachmentId);
    // The keys of the add sheet's rows.
    static QString sourceKey(AttachmentSource source);
    static QString pdfNotOpenedText(const QString& fileName);

    InvoiceAttachmentsCard(ProviderContainer& container, Invoice invoice, bool canEdit,
                           std::function<void()> onChanged, QWidget* parent = nullptr);

    InvoiceAttachmentsController& controller() { return *m_controller; }

private:
    void render();
    QWidget* thumb(const InvoiceAttachment& attachment);
    void showBytes(qint64 attachmentId);
    QCoro::Task<> loadThumb(qint64 attachmentId);
    QCoro::Task<> add();
    QCoro::Task<> open(InvoiceAttachment attachment);
    QCoro::Task<> remove(InvoiceAttachment attachment);

    ProviderContainer& m_container;
    Invoice m_invoice;
    bool m_canEdit;
    std::function<void()> m_onChanged;
    InvoiceAttachmentsController* m_controller = nullptr;
    QWidget* m_content = nullptr;
    QPushButton* m_add = nullptr;
    QProgressBar* m_busy = nullptr;
    // The image boxes shown now, by attachment id, filled once their bytes are in.
    QHash<qint64, QPointer<QWidget>> m_boxes;
};

} // namespace orvane
