#pragma once

// What every invoice screen does to an invoice it shows: cancel it with a reason, erase it after
// the user typed its number, and reload the invoice lists after such a change. The flows report
// through the window's snack bars and answer whether the invoice changed.

#include "invoicing/models/invoice.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

// Invalidates what money and stock feed (the dashboard's cards, the treasury, the parties), then
// reloads the invoice lists.
void reloadInvoiceLists(ProviderContainer& container);
// Reloads the sales list, creating it when no screen has, and the other three lists only where
// they exist: a list no screen opened costs no request.
void reloadInvoiceListRows(ProviderContainer& container);

// The number as the erase confirmation sends it: trimmed, with Latin digits.
QString typedInvoiceNumber(const QString& typed);
// Whether the typed text confirms erasing the invoice numbered `expected`. Both sides are read
// with Latin digits, so a number stored or typed with Persian digits still matches; an invoice
// without a number never matches.
bool invoiceNumberMatches(const QString& expected, const QString& typed);

class CancelInvoiceDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kReasonMaxLength = 500;
    static inline const QString kKey = QStringLiteral("invoice-cancel-dialog");
    static inline const QString kReasonKey = QStringLiteral("invoice-cancel-reason");
    static inline const QString kCounterKey = QStringLiteral("invoice-cancel-reason-counter");
    static inline const QString kBackKey = QStringLiteral("invoice-cancel-back");
    static inline const QString kConfirmKey = QStringLiteral("invoice-cancel-confirm");

    // Closes with the trimmed reason, possibly empty, when confirmed.
    CancelInvoiceDialog(const Invoice& invoice, ModalCloser<QString> closer,
                        QWidget* parent = nullptr);

    QPlainTextEdit* reasonField() const { return m_reason; }

private:
    void reasonChanged();

    ModalCloser<QString> m_closer;
    QPlainTextEdit* m_reason = nullptr;
    QLabel* m_counter = nullptr;
};

class EraseInvoiceDialog : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("invoice-erase-dialog");
    static inline const QString kNumberKey = QStringLiteral("invoice-erase-number");
    static inline const QString kBackKey = QStringLiteral("invoice-erase-back");
    static inline const QString kConfirmKey = QStringLiteral("invoice-erase-confirm");

    // Closes with the typed number (trimmed, Latin digits) when confirmed.
    EraseInvoiceDialog(const Invoice& invoice, ModalCloser<QString> closer,
                       QWidget* parent = nullptr);

    QLineEdit* numberField() const { return m_number; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    QString m_expected;
    ModalCloser<QString> m_closer;
    QLineEdit* m_number = nullptr;
    QPushButton* m_confirm = nullptr;
};

// The trimmed reason when the user confirms; nothing when dismissed or turned back.
QCoro::Task<std::optional<QString>> confirmCancelInvoice(QWidget* anchor, Invoice invoice);
// The number the user typed (trimmed, Latin digits) when confirmed; nothing otherwise.
QCoro::Task<std::optional<QString>> confirmEraseInvoice(QWidget* anchor, Invoice invoice);

// Ask, cancel, reload, report; true when the invoice was cancelled. A refusal is shown in a snack
// bar; failures other than InvoicingException reach the caller.
QCoro::Task<bool> cancelInvoiceFlow(QWidget* anchor, ProviderContainer& container, Invoice invoice);
// Ask for the number, erase, reload, report; true when the invoice was erased.
QCoro::Task<bool> eraseInvoiceFlow(QWidget* anchor, ProviderContainer& container, Invoice invoice);

} // namespace orvane
