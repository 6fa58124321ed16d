/*
 * Declares a modal dialog that takes an amount, an account and a date for one invoice and answers
 * its opener with a bool. Account lists come in through setAccounts, the members hold accounts and
 * one account id, and effectiveAccount answers with one account or with none. The widget keys and
 * texts are public constants, so other code can use the same strings.
 */
#pragma once

// The dialog that records one payment (on a purchase or a sales return) or one receipt (on a sale
// or a purchase return) against an issued invoice, on a cash box or bank account.

#include "invoicing/record_payment_form.h"
#include "treasury/treasury_account_list_controller.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/form_controls.h"

#include <QDateTime>

#include <vector>

class QLineEdit;

namespace orvane {

class TreasuryAccountPickerField;

class RecordPaymentDialog : public ResultDialog<bool>
{
    Q_OBJECT

public:
    static constexpr int kWidth = 440;
    static inline const QString kDialogKey = QStringLiteral("invoice-record-payment-dialog");
    static inline const QString kTitleKey = QStringLiteral("invoice-record-payment-title");
    static inline const QString kOutstandingKey =
        QStringLiteral("invoice-record-payment-outstanding");
    static inline const QString kAmountKey = QStringLiteral("invoice-record-payment-amount");
    static inline const QString kAccountKey = QStringLiteral("invoice-record-payment-account");
    static inline const QString kNoAccountKey = QStringLiteral("invoice-record-payment-no-account");
    static inline const QString kDateKey = QStringLiteral("invoice-record-payment-date");
    static inline const QString kErrorKey = QStringLiteral("invoice-record-payment-error");
    static inline const QString kCancelKey = QStringLiteral("invoice-record-payment-cancel");
    static inline const QString kSubmitKey = QStringLiteral("invoice-record-payment-submit");

    // The title, account label and picker title come in pay and receive pairs. One direction has
    // to pick the same side in all three, such as kPayTitle with kPayAccountLabel and
    // kPayPickerTitle.
    static inline const QString kPayTitle = QStringLiteral("ثبت پرداخت");
    static inline const QString kReceiveTitle = QStringLiteral("ثبت دریافت");
    static inline const QString kPayAccountLabel = QStringLiteral("پرداخت از");
    static inline const QString kReceiveAccountLabel = QStringLiteral("دریافت در");
    static inline const QString kPayPickerTitle = QStringLiteral("پرداخت از کدام حساب؟");
    static inline const QString kReceivePickerTitle = QStringLiteral("دریافت در کدام حساب؟");
    static inline const QString kOutstandingPrefix =
        QStringLiteral("مانده‌ی فاکتور: ");
    static inline const QString kAmountLabel = QStringLiteral("مبلغ");
    static inline const QString kDatePrefix = QStringLiteral("تاریخ: ");
    static inline const QString kCancelText = QStringLiteral("انصراف");
    static inline const QString kSubmitText = QStringLiteral("ثبت");

    // An account's row in the picker.
    static QString accountOptionKey(qint64 accountId);

    RecordPaymentDialog(ProviderContainer& container, Invoice invoice, ModalCloser<bool> closer,
                        QWidget* parent = nullptr);
    ~RecordPaymentDialog() override;

private:
    void setAccounts(const TreasuryAccountList& list);
    // The result may be empty, so a caller has to test it before reading an account from it.
    std::optional<TreasuryAccount> effectiveAccount() const;
    void render() override;
    void submit();
    // A coroutine: the caller can get control back before a date is chosen, so m_date is not
    // settled until the task has finished.
    QCoro::Task<> pickDate();

    RecordPaymentForm m_form;
    QDateTime m_date;
    std::vector<TreasuryAccount> m_offered;
    // Holds an id and not an account, so it has to be matched against a list of accounts to give
    // one.
    std::optional<qint64> m_chosenId;
    // Members are destroyed in reverse order, so this subscription goes before the id, accounts,
    // date and form declared above it.
    Subscription m_accountList;

    QLineEdit* m_amount = nullptr;
    CheckedField<TreasuryAccountPickerField> m_account;
    QPushButton* m_dateButton = nullptr;
};

} // namespace orvane
