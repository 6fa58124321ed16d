#pragma once

// What the dialog that records a payment or a receipt against an issued invoice starts with,
// checks and sends. The dialog holds the texts; this answers every question about them.

#include "formatting/money_format.h"
#include "invoicing/models/invoice.h"
#include "platform/providers/providers.h"
#include "treasury/models/treasury_account.h"
#include "treasury/models/treasury_values.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

struct TreasuryTransactionDraft;

class RecordPaymentForm
{
public:
    static inline const QString kNoAccount = QStringLiteral("ابتدا یک صندوق یا حساب بانکی بسازید.");
    static inline const QString kAmountNotPositive = QStringLiteral("مبلغ باید بیشتر از صفر باشد.");
    static inline const QString kAmountAboveOutstanding = QStringLiteral(
        "مبلغ نمی‌تواند از مانده‌ی فاکتور بیشتر باشد.");

    // The idempotency key is made here, once, and sent with every submit of this form.
    RecordPaymentForm(Invoice invoice, MoneyFormatter money);

    const Invoice& invoice() const { return m_invoice; }
    const MoneyFormatter& money() const { return m_money; }
    const QString& idempotencyKey() const { return m_idempotencyKey; }

    // Money leaves the business: a purchase or a sales return. Otherwise it comes in.
    bool paysOut() const;
    TreasuryTransactionType transactionType() const;
    // The invoice's outstanding total, 0 when the server gave none.
    qint64 outstanding() const;

    QString initialAmountText() const;
    // Rials of the typed amount, 0 when it does not parse. The text as it was filled in stands
    // for the exact outstanding total: in toman it may have rounded a remainder of rials away.
    qint64 amount(const QString& amountText) const;

    // Why the submit stops, in the order the checks run; nothing when it may be sent.
    std::optional<QString> refusal(const QString& amountText, bool hasAccount) const;

    // What is sent for the amount on the account at the date; assumes no refusal.
    TreasuryTransactionDraft transaction(const QString& amountText, qint64 accountId,
                                         const QDateTime& date) const;

private:
    Invoice m_invoice;
    MoneyFormatter m_money;
    QString m_idempotencyKey;
};

// The accounts a payment may use: the active ones, by id ascending.
std::vector<TreasuryAccount> offeredPaymentAccounts(std::vector<TreasuryAccount> accounts);

// Sends the form's transaction through the scope's treasury client, with the form's key. A
// refusal or a failed connection throws TreasuryException with its message.
QCoro::Task<> recordInvoicePayment(ProviderContainer& container, RecordPaymentForm form,
                                   QString amountText, qint64 accountId, QDateTime date);

} // namespace orvane
