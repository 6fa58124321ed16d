#pragma once

// What the payment-terms section and the settlement panel of an invoice form work out from the
// form: which term is chosen, the part payment it proposes and what stays open, the account a
// picker shows, and the rows a mixed settlement adds. The screens only show these.

#include "invoicing/invoice_form_state.h"
#include "invoicing/models/settlement_payment.h"
#include "treasury/models/treasury_account.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

class InvoiceFormController;

// How the invoice is settled when it is issued, as the form's flags say.
enum class PaymentTerm { credit, full, part, mixed };

PaymentTerm paymentTermOf(const InvoiceFormState& form);

// Terms may be chosen only on a form that is not revising an issued invoice and whose invoice
// has nothing paid yet.
bool paymentTermsOpen(bool revising, std::int64_t paidTotal);

// Half the total rounded down; the whole total when it is below 2 rials.
std::int64_t proposedPartPayment(std::int64_t total);
// What a part payment leaves open, held between 0 and the total.
std::int64_t partPaymentRemaining(std::int64_t total, std::int64_t paid);
bool partPaymentExceedsTotal(std::int64_t total, std::optional<std::int64_t> paid);

// The due day a chip of `days` stands for: counted from the invoice's date, or from today when
// the form has none.
QDate dueChipDate(const std::optional<QDate>& invoiceDate, QDate today, int days);
bool dueChipSelected(const InvoiceFormState& form, QDate today, int days);

// The accounts money may go into or come out of: the active ones, by id.
std::vector<TreasuryAccount> settlementAccounts(const std::vector<TreasuryAccount>& accounts);
// Whether a picker is shown at all: with a single account the server takes that one.
bool settlementAccountPickerShown(const std::vector<TreasuryAccount>& active);
// The account a picker shows: the chosen one when listed, else the first cash box, else the
// first account; nothing when there is none.
std::optional<TreasuryAccount> shownSettlementAccount(const std::vector<TreasuryAccount>& active,
                                                      std::optional<qint64> chosen);

// Writes the account each visible picker shows into the form, so what the user sees is what is
// sent: the immediate payment's account while a cash or part payment is chosen, and the account
// of each treasury row of a mixed settlement. Changes nothing where the form already holds a
// listed account, or where no picker is shown (one account or none).
void adoptShownSettlementAccounts(InvoiceFormController& controller,
                                  const std::vector<TreasuryAccount>& accounts);

// Sum and balance of the rows of a mixed settlement against the invoice total.
struct SettlementBalance
{
    std::int64_t paid = 0;
    // Below zero when the rows pay more than the total.
    std::int64_t remaining = 0;
};

SettlementBalance settlementBalance(const std::vector<SettlementPayment>& rows, std::int64_t total);

// A new row of the panel: it takes what is still open (0 when nothing is).
SettlementPayment newSettlementRow(SettlementPaymentType type,
                                   const std::vector<SettlementPayment>& rows, std::int64_t total);

// A cheque number as typed, kept with Latin digits.
QString typedChequeNumber(const QString& typed);
// A Sayad id as typed: Latin digits only, at most 16.
QString typedSayadId(const QString& typed);
inline constexpr int kSayadIdLength = 16;
// The field's complaint about a stored Sayad id: only when it is given and not 16 long.
bool sayadIdLooksWrong(const QString& stored);

} // namespace orvane
