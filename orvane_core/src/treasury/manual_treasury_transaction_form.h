#pragma once

// What the sheet that records a receipt, a payment or a transfer by hand on one treasury account
// holds, checks and sends. The sheet holds the typed texts; this answers every question about
// them.

#include "accounting/models/account.h"
#include "formatting/money_format.h"
#include "parties/models/party.h"
#include "platform/providers/providers.h"
#include "treasury/models/treasury_account.h"
#include "treasury/models/treasury_values.h"
#include "treasury/treasury_account_repository.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace orvane {

// The sheet's own choice.
enum class ManualTransactionMode { receipt, payment, transfer };

class ManualTreasuryTransactionForm
{
public:
    static inline const QString kRequired = QStringLiteral("این فیلد الزامی است.");
    static inline const QString kAmountNotPositive = QStringLiteral("مبلغ باید بیشتر از صفر باشد.");
    static inline const QString kSaved = QStringLiteral("تراکنش ثبت شد.");

    // The reasons in the order the sheet offers them.
    static const std::vector<TreasuryTransactionReason>& offeredReasons();
    // The chip's label in the mode: receipt labels for `receipt`, payment labels otherwise.
    static QString reasonLabel(TreasuryTransactionReason reason, ManualTransactionMode mode);

    // With a settlement party the form is locked to a settlement with it: the mode follows the
    // type (payment, else receipt), the reason is the party's settlement, and neither changes.
    // The idempotency key is made here, once, and sent with every save of this form.
    ManualTreasuryTransactionForm(
        TreasuryAccount account, MoneyFormatter money, QDateTime openedAt,
        std::optional<Party> settlementParty = std::nullopt,
        TreasuryTransactionType settlementType = TreasuryTransactionType::receipt);

    const TreasuryAccount& account() const { return m_account; }
    const MoneyFormatter& money() const { return m_money; }
    const QString& idempotencyKey() const { return m_idempotencyKey; }
    bool partyLocked() const { return m_locked; }
    ManualTransactionMode mode() const { return m_mode; }
    std::optional<TreasuryTransactionReason> reason() const { return m_reason; }
    const std::optional<Party>& party() const { return m_party; }
    const std::optional<Account>& ledgerAccount() const { return m_ledgerAccount; }
    const std::optional<TreasuryAccount>& transferTarget() const { return m_transferTarget; }
    const QDateTime& date() const { return m_date; }

    QString title() const;

    // Which fields the sheet shows.
    bool showsModeSelector() const { return !m_locked; }
    bool showsReason() const;
    bool showsParty() const;
    bool showsLedgerAccount() const;
    bool showsTransferTarget() const { return m_mode == ManualTransactionMode::transfer; }
    // A settlement waits for its party.
    bool submitEnabled() const;

    // Each does nothing on a locked form except where it says.
    void selectMode(ManualTransactionMode mode);
    void selectReason(TreasuryTransactionReason reason);
    void setParty(Party party);
    void setLedgerAccount(Account account);
    void setTransferTarget(TreasuryAccount target);
    // A picked day stands for its local midnight; allowed on a locked form.
    void pickDay(const QDate& day);

    // The transfer targets: every account of the list but this one, in list order.
    std::vector<TreasuryAccount> transferTargets(const std::vector<TreasuryAccount>& all) const;

    // The first message of each shown field that fails; nothing for a field that passes.
    struct Errors
    {
        std::optional<QString> reason, party, ledgerAccount, transferTarget, amount;
        bool any() const { return reason || party || ledgerAccount || transferTarget || amount; }
        friend bool operator==(const Errors&, const Errors&) = default;
    };
    Errors validate(const QString& amountText) const;

    // What is sent; assumes `validate` found nothing.
    using Request = std::variant<TreasuryTransactionDraft, TreasuryTransferDraft>;
    Request request(const QString& amountText, const QString& description) const;

private:
    TreasuryAccount m_account;
    MoneyFormatter m_money;
    QString m_idempotencyKey;
    bool m_locked = false;
    ManualTransactionMode m_mode = ManualTransactionMode::receipt;
    std::optional<TreasuryTransactionReason> m_reason;
    std::optional<Party> m_party;
    std::optional<Account> m_ledgerAccount;
    std::optional<TreasuryAccount> m_transferTarget;
    QDateTime m_date;
};

// Sends the form's request through the treasury account list (which reloads itself and refreshes
// what moved money makes stale), then, for a form locked to a party, refreshes that party's pages.
// A refusal or a failed connection throws TreasuryException with its message.
QCoro::Task<> saveManualTreasuryTransaction(ProviderContainer& container,
                                            ManualTreasuryTransactionForm form, QString amountText,
                                            QString description);

} // namespace orvane
