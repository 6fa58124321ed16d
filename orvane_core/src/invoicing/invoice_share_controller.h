#pragma once

// The share sheet's links of one invoice: listed once (and again on retry), created by uploading
// the rendered PDF, revoked and e-mailed one at a time per link. Nothing resumes after the
// controller is gone.

#include "invoicing/models/invoice_share.h"
#include "platform/providers/providers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class InvoiceShareRepository;

struct InvoiceShareSheetState
{
    // Absent until the first list answers.
    std::optional<std::vector<InvoiceShare>> shares;
    std::optional<QString> loadError;
    bool creating = false;
    // The link being revoked or e-mailed.
    std::optional<QString> actingOn;
};

// "پیش‌نویس فاکتور" or "فاکتور شماره N", then " از " and the seller when there is one, then ":".
QString invoiceShareCaption(const std::optional<QString>& number, const QString& sellerName);
// The caption, a line break and the link.
QString invoiceShareMessage(const QString& caption, const QString& url);
// One at-sign, no white space, and a dot with text on both sides after the at-sign.
bool isEmailAddress(const QString& text);

class InvoiceShareController : public QObject
{
    Q_OBJECT

public:
    using PdfSource = std::function<QCoro::Task<QByteArray>()>;

    static inline const QString kCreatedText = QStringLiteral("لینک فاکتور ساخته شد.");
    static inline const QString kEmailQueuedText =
        QStringLiteral("ایمیل فاکتور در صف ارسال قرار گرفت.");
    // A failure that carries no message of the server's (a document that did not build, an
    // answer that does not read).
    static inline const QString kFailedText = QStringLiteral("عملیات انجام نشد. دوباره تلاش کنید.");

    InvoiceShareController(std::shared_ptr<InvoiceShareRepository> repository, qint64 invoiceId,
                           QObject* parent = nullptr);

    const InvoiceShareSheetState& state() const { return m_state; }

    // Also the retry; a list already shown stays until the answer.
    QCoro::Task<> load();
    // Puts the new link first.
    QCoro::Task<> create(PdfSource pdf);
    QCoro::Task<> revoke(QString shareId);
    QCoro::Task<> email(QString shareId, QString address);

signals:
    void stateChanged();
    // A snack bar's text.
    void message(const QString& text);

private:
    void setActingOn(std::optional<QString> shareId);

    std::shared_ptr<InvoiceShareRepository> m_repository;
    qint64 m_invoiceId;
    InvoiceShareSheetState m_state;
};

InvoiceShareController* makeInvoiceShareController(ProviderContainer& container, qint64 invoiceId,
                                                   QObject* parent);

} // namespace orvane
