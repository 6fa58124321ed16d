/*
 * Holds the choices made while recording money by hand on one treasury account, decides which
 * fields apply, checks them and builds the request. The mode decides whether a reason is asked
 * for, and the reason decides whether a party or a ledger account is. Setters clear choices that
 * no longer apply, `validate` checks only the fields shown, and `request` then turns the state
 * into a transaction or a transfer. The save function sends that through the account list
 * controller. A form opened for a settlement party keeps its mode, reason and party throughout.
 */
#include "treasury/manual_treasury_transaction_form.h"

#include "api/idempotency.h"
#include "parties/parties_providers.h"
#include "parties/party_actions.h"
#include "treasury/treasury_account_display.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"

namespace orvane {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<TreasuryTransactionReason>& ManualTreasuryTransactionForm::offeredReasons()
{
    static const std::vector<TreasuryTransactionReason> reasons{
        TreasuryTransactionReason::partySettlement, TreasuryTransactionReason::owner,
        TreasuryTransactionReason::misc, TreasuryTransactionReason::other};
    return reasons;
}

QString ManualTreasuryTransactionForm::reasonLabel(TreasuryTransactionReason reason,
                                                   ManualTransactionMode mode)
{
    const bool receipt = mode == ManualTransactionMode::receipt;
    switch (reason) {
    case TreasuryTransactionReason::partySettlement:
        return receipt ? QStringLiteral("دریافت از مشتری") : QStringLiteral("پرداخت به طرف حساب");
    case TreasuryTransactionReason::owner:
        return receipt ? QStringLiteral("آورده مالک") : QStringLiteral("برداشت مالک");
    case TreasuryTransactionReason::misc:
        return receipt ? QStringLiteral("درآمد متفرقه") : QStringLiteral("هزینه متفرقه");
    case TreasuryTransactionReason::other:
        return QStringLiteral("سایر...");
    }
    return {};
}

// m_locked is set in the initializer list, before the body moves the party away. An unlocked form
// starts as a receipt with no reason and no party, and its settlementType is ignored. The date
// starts as the opening moment, time of day included.
ManualTreasuryTransactionForm::ManualTreasuryTransactionForm(TreasuryAccount account,
                                                             MoneyFormatter money,
                                                             QDateTime openedAt,
                                                             std::optional<Party> settlementParty,
                                                             TreasuryTransactionType settlementType)
    : m_account(std::move(account)), m_money(money), m_idempotencyKey(newIdempotencyKey()),
      m_locked(settlementParty.has_value()), m_date(std::move(openedAt))
{
    if (m_locked) {
        m_mode = settlementType == TreasuryTransactionType::payment
                     ? ManualTransactionMode::payment
                     : ManualTransactionMode::receipt;
        m_reason = TreasuryTransactionReason::partySettlement;
        m_party = std::move(settlementParty);
    }
}

QString ManualTreasuryTransactionForm::title() const
{
    const QString label = treasuryAccountLabel(m_account);
    if (!m_locked)
        return QStringLiteral("تراکنش جدید — ") + label;
    // m_party is read without a check because a locked form always has one: the constructor stores
    // it, and selectMode, selectReason and setParty return early or do nothing when locked. A new
    // setter that could clear the party must keep to this.
    const QString lead = m_mode == ManualTransactionMode::payment ? QStringLiteral("پرداخت به")
                                                                  : QStringLiteral("دریافت از");
    return lead + u' ' + m_party->name + QStringLiteral(" — ") + label;
}

bool ManualTreasuryTransactionForm::showsReason() const
{
    return !m_locked && m_mode != ManualTransactionMode::transfer;
}

// A locked form shows its party although it hides the reason, so the lock is tested separately
// from showsReason.
bool ManualTreasuryTransactionForm::showsParty() const
{
    return m_locked || (showsReason() && m_reason == TreasuryTransactionReason::partySettlement);
}

bool ManualTreasuryTransactionForm::showsLedgerAccount() const
{
    return showsReason() && m_reason == TreasuryTransactionReason::other;
}

// Only a settlement without a party disables the button; other gaps are left for `validate` to
// report. A transfer passes because selectMode has cleared the reason, and a locked form passes
// because its party is set.
bool ManualTreasuryTransactionForm::submitEnabled() const
{
    return !(m_reason == TreasuryTransactionReason::partySettlement && !m_party);
}

// Every dependent choice is dropped, even when the same mode is picked again, so nothing chosen
// under one mode can be sent under another. The date is kept.
void ManualTreasuryTransactionForm::selectMode(ManualTransactionMode mode)
{
    if (m_locked)
        return;
    m_mode = mode;
    m_reason.reset();
    m_ledgerAccount.reset();
    m_party.reset();
    m_transferTarget.reset();
}

// Only the picks that belong to other reasons are cleared. Choosing the same reason again keeps
// its pick, while going from a settlement to `other` drops the party and leaves the ledger account
// to be chosen.
void ManualTreasuryTransactionForm::selectReason(TreasuryTransactionReason reason)
{
    if (m_locked)
        return;
    m_reason = reason;
    if (reason != TreasuryTransactionReason::other)
        m_ledgerAccount.reset();
    if (reason != TreasuryTransactionReason::partySettlement)
        m_party.reset();
}

void ManualTreasuryTransactionForm::setParty(Party party)
{
    if (!m_locked)
        m_party = std::move(party);
}

void ManualTreasuryTransactionForm::setLedgerAccount(Account account)
{
    m_ledgerAccount = std::move(account);
}

// The account's own id is ignored silently, and a target chosen earlier then stays in place.
void ManualTreasuryTransactionForm::setTransferTarget(TreasuryAccount target)
{
    // The sheet's own account is never a target.
    if (target.id != m_account.id)
        m_transferTarget = std::move(target);
}

// Replaces the opening moment, so its time of day is lost even when the picked day is the same
// one.
void ManualTreasuryTransactionForm::pickDay(const QDate& day)
{
    m_date = QDateTime(day, QTime(0, 0));
}

std::vector<TreasuryAccount>
ManualTreasuryTransactionForm::transferTargets(const std::vector<TreasuryAccount>& all) const
{
    std::vector<TreasuryAccount> targets;
    for (const TreasuryAccount& account : all)
        if (account.id != m_account.id)
            targets.push_back(account);
    return targets;
}

// Each check is tied to the matching `shows` method, so a hidden field can never block saving with
// an error the user cannot see. The amount is checked in every mode.
ManualTreasuryTransactionForm::Errors
ManualTreasuryTransactionForm::validate(const QString& amountText) const
{
    Errors errors;
    if (showsReason() && !m_reason)
        errors.reason = kRequired;
    if (showsParty() && !m_party)
        errors.party = kRequired;
    if (showsLedgerAccount() && !m_ledgerAccount)
        errors.ledgerAccount = kRequired;
    if (showsTransferTarget() && !m_transferTarget)
        errors.transferTarget = kRequired;
    // Text that cannot be parsed and a parsed amount of 0 give the same message; 1 is the smallest
    // amount accepted.
    const std::optional<qint64> amount = m_money.parseInput(amountText);
    if (!amount || *amount < 1)
        errors.amount = kAmountNotPositive;
    return errors;
}

// The fallbacks (amount 0, target 0, reason misc) keep this callable on an incomplete form, but
// they are not reached once `validate` has passed for the same amount text: each stands in for a
// value whose absence it reports.
ManualTreasuryTransactionForm::Request
ManualTreasuryTransactionForm::request(const QString& amountText, const QString& description) const
{
    const qint64 amount = m_money.parseInput(amountText).value_or(0);
    const QString trimmed = description.trimmed();
    // A description of nothing but spaces counts as none.
    const std::optional<QString> note =
        trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    if (m_mode == ManualTransactionMode::transfer) {
        TreasuryTransferDraft transfer;
        transfer.sourceAccountId = m_account.id;
        transfer.targetAccountId = m_transferTarget ? m_transferTarget->id : 0;
        transfer.amount = amount;
        transfer.date = m_date;
        transfer.description = note;
        // Both kinds of request carry the form's one key, so saving again after a failure repeats
        // the same key.
        transfer.idempotencyKey = m_idempotencyKey;
        return transfer;
    }
    TreasuryTransactionDraft transaction;
    transaction.treasuryAccountId = m_account.id;
    transaction.type = m_mode == ManualTransactionMode::payment ? TreasuryTransactionType::payment
                                                                : TreasuryTransactionType::receipt;
    transaction.reason = m_reason.value_or(TreasuryTransactionReason::misc);
    transaction.amount = amount;
    transaction.date = m_date;
    transaction.description = note;
    transaction.idempotencyKey = m_idempotencyKey;
    // setParty does not look at the reason, so the form may hold a party that does not apply.
    // Testing the reason here keeps it out: with reason misc and party 12 held, partyId stays
    // unset.
    if (transaction.reason == TreasuryTransactionReason::partySettlement && m_party)
        transaction.partyId = m_party->id;
    if (transaction.reason == TreasuryTransactionReason::other && m_ledgerAccount)
        transaction.accountId = m_ledgerAccount->id;
    return transaction;
}

// The form and texts are taken by value, so the coroutine owns them while it waits. Copying the
// form copies its idempotency key, which is how a second attempt from the same sheet sends the
// same one. The container is held by reference and used again after the wait, so it must outlive
// the task.
QCoro::Task<> saveManualTreasuryTransaction(ProviderContainer& container,
                                            ManualTreasuryTransactionForm form, QString amountText,
                                            QString description)
{
    auto& accounts = container.read(treasuryAccountListControllerProvider.notifier());
    ManualTreasuryTransactionForm::Request request = form.request(amountText, description);
    // The variant has just two alternatives, so whatever is not a transfer is a transaction and
    // std::get cannot fail.
    if (auto* transfer = std::get_if<TreasuryTransferDraft>(&request))
        co_await accounts.transfer(std::move(*transfer));
    else
        co_await accounts.recordTransaction(std::get<TreasuryTransactionDraft>(std::move(request)));
    // Reached only when the save succeeded, since a failure leaves by exception at the await. The
    // lock guarantees that party() holds a value.
    if (form.partyLocked())
        container.read(partyActionsProvider)->refresh(form.party()->id);
}

} // namespace orvane
