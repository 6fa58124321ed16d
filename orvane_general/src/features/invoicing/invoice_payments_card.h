#pragma once

// What has been paid or received against an issued invoice, and the ways to settle the rest: a
// payment through a treasury account, a card payment on a paired terminal, a cheque in hand, and
// the removal of a payment or a cheque. Every change is the server's; after one the card runs the
// dashboard refresh and then its owner's callback, which reloads the invoice and rebuilds the card.

#include "formatting/money_format.h"
#include "invoicing/invoice_payments_controller.h"
#include "invoicing/models/invoice.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

namespace orvane {

class InvoicePaymentsCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kCardKey = QStringLiteral("invoice-payments-card");
    static inline const QString kTitleKey = QStringLiteral("invoice-payments-title");
    static inline const QString kPosKey = QStringLiteral("invoice-payments-pos");
    static inline const QString kAttachChequeKey = QStringLiteral("invoice-payments-attach-cheque");
    static inline const QString kRecordKey = QStringLiteral("invoice-payments-record");
    static inline const QString kPendingBadgeKey = QStringLiteral("invoice-cheque-pending-badge");
    static inline const QString kBouncedBadgeKey = QStringLiteral("invoice-cheque-bounced-badge");
    static inline const QString kEmptyKey = QStringLiteral("invoice-payments-empty");
    static inline const QString kSheetKey = QStringLiteral("invoice-attach-cheque-sheet");
    static inline const QString kSheetEmptyKey = QStringLiteral("invoice-attach-cheque-empty");
    static inline const QString kSheetErrorKey = QStringLiteral("invoice-attach-cheque-error");
    static inline const QString kRemoveDialogKey = QStringLiteral("invoice-payment-remove-dialog");
    static inline const QString kRemoveConfirmKey =
        QStringLiteral("invoice-payment-remove-confirm");
    static inline const QString kRemoveCancelKey = QStringLiteral("invoice-payment-remove-cancel");
    static inline const QString kRemoveErrorKey = QStringLiteral("invoice-payment-remove-error");

    static inline const QString kPosText = QStringLiteral("کارت‌خوان");
    static inline const QString kAttachChequeText = QStringLiteral("وصل کردن چک");
    static inline const QString kEmptyText = QStringLiteral("هنوز چیزی ثبت نشده است.");
    static inline const QString kBouncedText = QStringLiteral("چک برگشتی");
    static inline const QString kSheetTitleText = QStringLiteral("کدام چک به این فاکتور وصل شود؟");
    static inline const QString kSheetEmptyText = QStringLiteral(
        "چکی از این طرف‌حساب در دست نیست که هنوز به فاکتوری وصل نشده باشد.");

    // "invoice-payment-<id>", its remove button "invoice-payment-<id>-remove", and the attach
    // sheet's row of a cheque "invoice-attach-cheque-<id>".
    static QString rowKey(qint64 entryId);
    static QString removeKey(qint64 entryId);
    static QString sheetRowKey(qint64 chequeId);

    // `treasury` and `cheques`: whether the user holds "treasury.manage" and "cheques.manage".
    InvoicePaymentsCard(ProviderContainer& container, Invoice invoice, bool treasury, bool cheques,
                        std::function<void()> onChanged, QWidget* parent = nullptr);

    bool canSettle() const;
    bool canAttachCheque() const;

    // Each reports through the window's snack bars and the dialogs it opens, and never throws.
    QCoro::Task<> record();
    QCoro::Task<> recordByCard();
    QCoro::Task<> attachCheque();
    QCoro::Task<> remove(InvoicePaymentEntry entry);

private:
    void render();
    QWidget* actionsRow();
    QWidget* chipsRow();
    // `alignRemove`: another row has a remove button, whose place this one keeps.
    QWidget* entryRow(const InvoicePaymentEntry& entry, bool alignRemove);
    void afterChange();
    void showSnack(const QString& text);

    ProviderContainer& m_container;
    Invoice m_invoice;
    bool m_treasury;
    bool m_cheques;
    std::function<void()> m_onChanged;
    InvoicePaymentsController* m_controller = nullptr;
    bool m_posAvailable = false;
    Subscription m_posWatch;
    MoneyFormatter m_money;
    Subscription m_moneyWatch;
    QWidget* m_content = nullptr;
};

} // namespace orvane
