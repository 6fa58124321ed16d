/*
 * Declares a widget fed by a provider container, an invoice id and a callback that yields PDF
 * bytes. The public side builds it and reads its texts and controller, while rendering and the
 * handlers for passing a share on stay private. E-mailing and revoking are coroutines; the other
 * handlers return at once. openInvoiceShareSheet takes the same inputs plus an anchor widget and
 * can be awaited.
 */
#pragma once

// The sheet of an invoice's public links: listed, created from the rendered PDF, copied, sent
// through a messenger, SMS or e-mail, and revoked.

#include "invoicing/models/invoice_share.h"
#include "platform/providers/providers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QStackedWidget;

namespace orvane {

class InvoiceShareController;
class PortalShareLauncher;

using InvoiceShareSheetSource = std::function<QCoro::Task<QByteArray>()>;

class InvoiceShareSheet : public QWidget
{
    Q_OBJECT

public:
    // Inline statics give the program one copy of each string, but they are built at start-up, so
    // static initialisers in other source files must not rely on them.
    static inline const QString kKey = QStringLiteral("invoice-share-sheet");
    static inline const QString kCreateKey = QStringLiteral("invoice-share-create-button");
    static inline const QString kEmptyKey = QStringLiteral("invoice-share-empty");
    static inline const QString kLoadErrorKey = QStringLiteral("invoice-share-load-error");
    static inline const QString kRetryKey = QStringLiteral("invoice-share-retry");
    static inline const QString kCopiedText = QStringLiteral("لینک کپی شد.");
    static inline const QString kMessengerFailedText =
        QStringLiteral("برنامه باز نشد؛ لینک کپی شد، آن را برای مشتری بفرستید.");
    static inline const QString kSmsFailedText = QStringLiteral(
        "برنامه‌ی پیامک باز نشد؛ لینک کپی شد، آن را برای مشتری بفرستید.");

    // The container is kept by reference and must outlive the sheet. A missing number is nullopt,
    // which stays distinct from an empty string.
    InvoiceShareSheet(ProviderContainer& container, qint64 invoiceId,
                      std::optional<QString> invoiceNumber, QString sellerName,
                      InvoiceShareSheetSource pdf, QWidget* parent = nullptr);

    QString caption() const;
    QString message(const InvoiceShare& share) const;
    const InvoiceShareController& controller() const { return *m_controller; }

private:
    void render();
    QWidget* shareTile(const InvoiceShare& share, bool busy);
    void copy(const InvoiceShare& share);
    void whatsapp(const InvoiceShare& share);
    void telegram(const InvoiceShare& share);
    void sms(const InvoiceShare& share);
    // Takes the share by value, because a coroutine may still run after the caller's object is
    // gone.
    QCoro::Task<> email(InvoiceShare share);
    QCoro::Task<> revoke(InvoiceShare share);
    void copyBecauseNothingOpened(const InvoiceShare& share, const QString& text);
    void showMessage(const QString& text);

    ProviderContainer& m_container;
    // Has no default value, so the constructor must set it before controller() dereferences it.
    InvoiceShareController* m_controller;
    std::optional<QString> m_number;
    QString m_seller;
    InvoiceShareSheetSource m_pdf;

    // This pointer and the ones below start null, so nothing may use them before they are
    // assigned.
    QPushButton* m_create = nullptr;
    QWidget* m_createSpinner = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_loadError = nullptr;
    QWidget* m_loadErrorView = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_listView = nullptr;
    QVBoxLayout* m_list = nullptr;
};

// Opens the sheet over the window of `anchor`; completes when it closes.
QCoro::Task<> openInvoiceShareSheet(QWidget* anchor, ProviderContainer& container, qint64 invoiceId,
                                    std::optional<QString> invoiceNumber, QString sellerName,
                                    InvoiceShareSheetSource pdf);

} // namespace orvane
