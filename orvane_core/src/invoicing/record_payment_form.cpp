/*
 * Turns what is entered in an invoice's payment form into a treasury transaction and sends it.
 * refusal() and transaction() both read the text through amount(), so the amount checked is the
 * amount sent. refusal() has to be asked first, since transaction() checks nothing itself.
 */
#include "invoicing/record_payment_form.h"

#include "api/idempotency.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"

#include <algorithm>
#include <utility>

namespace orvane {

// The key is made once per form and copied with it, so a repeated send from the same form carries
// the same key.
RecordPaymentForm::RecordPaymentForm(Invoice invoice, MoneyFormatter money)
    : m_invoice(std::move(invoice)), m_money(money), m_idempotencyKey(newIdempotencyKey())
{
}

bool RecordPaymentForm::paysOut() const
{
    return invoiceMoneyFlowsOut(m_invoice.type);
}

TreasuryTransactionType RecordPaymentForm::transactionType() const
{
    return paysOut() ? TreasuryTransactionType::payment : TreasuryTransactionType::receipt;
}

qint64 RecordPaymentForm::outstanding() const
{
    return m_invoice.outstandingTotal.value_or(0);
}

QString RecordPaymentForm::initialAmountText() const
{
    return m_money.inputText(outstanding());
}

qint64 RecordPaymentForm::amount(const QString& amountText) const
{
    // Untouched text means the exact outstanding amount, so anything the formatting may have
    // dropped is not lost by parsing it back.
    if (amountText == initialAmountText())
        return outstanding();
    // Text that cannot be read becomes 0, which refusal() reports as not positive.
    return m_money.parseInput(amountText).value_or(0);
}

std::optional<QString> RecordPaymentForm::refusal(const QString& amountText, bool hasAccount) const
{
    const qint64 rials = amount(amountText);
    if (!hasAccount)
        return kNoAccount;
    if (rials <= 0)
        return kAmountNotPositive;
    // With 500 outstanding, 500 passes and 501 is refused. An unknown outstanding total counts as
    // 0, so no positive amount passes.
    if (rials > outstanding())
        return kAmountAboveOutstanding;
    return std::nullopt;
}

TreasuryTransactionDraft RecordPaymentForm::transaction(const QString& amountText, qint64 accountId,
                                                        const QDateTime& date) const
{
    TreasuryTransactionDraft draft;
    draft.treasuryAccountId = accountId;
    draft.type = transactionType();
    draft.reason = TreasuryTransactionReason::partySettlement;
    draft.amount = amount(amountText);
    draft.date = date;
    draft.partyId = m_invoice.partyId;
    draft.invoiceId = m_invoice.id;
    draft.idempotencyKey = m_idempotencyKey;
    return draft;
}

std::vector<TreasuryAccount> offeredPaymentAccounts(std::vector<TreasuryAccount> accounts)
{
    std::erase_if(accounts, [](const TreasuryAccount& account) { return !account.isActive; });
    std::ranges::sort(accounts, {}, &TreasuryAccount::id);
    return accounts;
}

// The form, text and date are taken by value so that they live in the coroutine across the wait;
// the container is a reference and is read only before it.
QCoro::Task<> recordInvoicePayment(ProviderContainer& container, RecordPaymentForm form,
                                   QString amountText, qint64 accountId, QDateTime date)
{
    // Held here: the client must outlive the request even if the scope rebuilds it meanwhile.
    const std::shared_ptr<TreasuryAccountRepository> treasury =
        container.read(treasuryAccountRepositoryProvider);
    co_await treasury->recordTransaction(form.transaction(amountText, accountId, date));
}

} // namespace orvane
