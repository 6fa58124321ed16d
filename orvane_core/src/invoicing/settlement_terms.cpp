/*
 * Derives what the payment-terms controls of an invoice form show from the form state, the invoice
 * total and the treasury accounts. The functions that only compute can be called in any order.
 * adoptShownSettlementAccounts is the one that writes: it filters the accounts once, asks
 * shownSettlementAccount about each picker and stores differing answers through the controller.
 * Differences and sums of amounts run in wide_money::Int and are brought back into 64 bits at the
 * end.
 */
#include "invoicing/settlement_terms.h"

#include "formatting/latin_digits.h"
#include "invoicing/invoice_discount.h"
#include "invoicing/invoice_form_controller.h"

#include <algorithm>
#include <cstddef>

namespace orvane {

PaymentTerm paymentTermOf(const InvoiceFormState& form)
{
    // The order decides when several flags are set: mixed wins over a part amount, and a part
    // amount wins over paidInCash.
    if (form.mixedSettlement)
        return PaymentTerm::mixed;
    if (form.paidAmount)
        return PaymentTerm::part;
    return form.paidInCash ? PaymentTerm::full : PaymentTerm::credit;
}

bool paymentTermsOpen(bool revising, std::int64_t paidTotal)
{
    return !revising && paidTotal == 0;
}

std::int64_t proposedPartPayment(std::int64_t total)
{
    // Division rounds down, so 5 proposes 2 and leaves 3 open. Without the guard a total of 1
    // would propose paying 0.
    return total < 2 ? total : total / 2;
}

std::int64_t partPaymentRemaining(std::int64_t total, std::int64_t paid)
{
    const wide_money::Int open = wide_money::Int(total) - paid;
    if (open < 0)
        return 0;
    // A negative `paid` would leave more open than the total: total 100 and paid -20 give 120,
    // answered as 100. Past this test `open` lies between 0 and the total, so the narrowing cast
    // loses nothing.
    return open > total ? std::max<std::int64_t>(total, 0) : static_cast<std::int64_t>(open);
}

bool partPaymentExceedsTotal(std::int64_t total, std::optional<std::int64_t> paid)
{
    return paid && *paid > total;
}

QDate dueChipDate(const std::optional<QDate>& invoiceDate, QDate today, int days)
{
    return invoiceDate.value_or(today).addDays(days);
}

bool dueChipSelected(const InvoiceFormState& form, QDate today, int days)
{
    // Selection is compared afresh, not stored: moving the invoice date while the due date stays
    // can deselect a chip.
    return form.dueDate && *form.dueDate == dueChipDate(form.date, today, days);
}

std::vector<TreasuryAccount> settlementAccounts(const std::vector<TreasuryAccount>& accounts)
{
    std::vector<TreasuryAccount> active;
    std::copy_if(accounts.begin(), accounts.end(), std::back_inserter(active),
                 [](const TreasuryAccount& account) { return account.isActive; });
    // shownSettlementAccount takes the first match, so this order decides which account is the
    // default.
    std::stable_sort(
        active.begin(), active.end(),
        [](const TreasuryAccount& a, const TreasuryAccount& b) { return a.id < b.id; });
    return active;
}

bool settlementAccountPickerShown(const std::vector<TreasuryAccount>& active)
{
    return active.size() >= 2;
}

std::optional<TreasuryAccount> shownSettlementAccount(const std::vector<TreasuryAccount>& active,
                                                      std::optional<qint64> chosen)
{
    if (active.empty())
        return std::nullopt;
    // A chosen account that is no longer listed, for example a deactivated one, falls through to
    // the default instead of giving nothing.
    if (chosen) {
        const auto found = std::find_if(active.begin(), active.end(),
                                        [&](const TreasuryAccount& a) { return a.id == *chosen; });
        if (found != active.end())
            return *found;
    }
    const auto cash = std::find_if(active.begin(), active.end(), [](const TreasuryAccount& a) {
        return a.type == TreasuryAccountType::cash;
    });
    return cash != active.end() ? *cash : active.front();
}

void adoptShownSettlementAccounts(InvoiceFormController& controller,
                                  const std::vector<TreasuryAccount>& accounts)
{
    const std::vector<TreasuryAccount> active = settlementAccounts(accounts);
    if (!settlementAccountPickerShown(active))
        return;
    // Each setter replaces the state: read it again after every write.
    if (controller.state().paidInCash) {
        const std::optional<qint64> chosen = controller.state().treasuryAccountId;
        const std::optional<TreasuryAccount> shown = shownSettlementAccount(active, chosen);
        // An empty `chosen` differs from any id, so a form without an account receives the shown
        // one.
        if (shown && chosen != shown->id)
            controller.setTreasuryAccountId(shown->id);
    }
    if (!controller.state().mixedSettlement)
        return;
    for (std::size_t i = 0; i < controller.state().payments.size(); ++i) {
        // Copied, because the update below replaces the state that holds this list.
        const SettlementPayment row = controller.state().payments[i];
        if (row.type != SettlementPaymentType::treasury)
            continue;
        const std::optional<TreasuryAccount> shown =
            shownSettlementAccount(active, row.treasuryAccountId);
        if (shown && row.treasuryAccountId != shown->id)
            controller.updateSettlementPayment(static_cast<int>(i),
                                               row.copyWith({.treasuryAccountId = shown->id}));
    }
}

SettlementBalance settlementBalance(const std::vector<SettlementPayment>& rows, std::int64_t total)
{
    // Summed wide: rows near the 64-bit limit must not wrap.
    wide_money::Int paid = 0;
    for (const SettlementPayment& row : rows)
        paid += row.amount;
    // The balance uses the unsaturated sum. Rows of 60 and 70 against 100 give paid 130 and
    // remaining -30.
    return {wide_money::saturate(paid), wide_money::saturate(wide_money::Int(total) - paid)};
}

SettlementPayment newSettlementRow(SettlementPaymentType type,
                                   const std::vector<SettlementPayment>& rows, std::int64_t total)
{
    const std::int64_t open = std::max<std::int64_t>(settlementBalance(rows, total).remaining, 0);
    return type == SettlementPaymentType::cheque ? SettlementPayment::cheque(open)
                                                 : SettlementPayment::treasury(open);
}

QString typedChequeNumber(const QString& typed)
{
    return toLatinDigits(typed);
}

QString typedSayadId(const QString& typed)
{
    // Digits are made Latin before the filter, so Persian ones survive it; separators and anything
    // past the sixteenth digit are dropped silently.
    QString digits;
    for (const QChar c : toLatinDigits(typed))
        if (c >= u'0' && c <= u'9' && digits.size() < kSayadIdLength)
            digits.append(c);
    return digits;
}

bool sayadIdLooksWrong(const QString& stored)
{
    // Only the length is tested, and blank text counts as not given.
    const QString trimmed = stored.trimmed();
    return !trimmed.isEmpty() && trimmed.size() != kSayadIdLength;
}

} // namespace orvane
