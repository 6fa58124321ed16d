#pragma once

// What the treasury routes share with the card-payment routes and the party reports.

#include "tools/stand_in_server/api.h"

#include <cstddef>
#include <cstdint>

namespace orvane::standin {

// Opening balance, money settled on invoices through it, manual receipts and payments, transfers
// and cleared cheques.
std::int64_t treasuryBalance(const Business& business, std::int64_t accountId);

// The part of a cheque not applied to invoices.
std::int64_t unappliedCheque(const ChequeEntry& cheque);
Json chequeJson(const Business& business, const ChequeEntry& cheque, Day today);
// Copies the cheque's details and status to the invoice payments it made.
void syncChequePayments(Business& business, const ChequeEntry& cheque);

// The cheques of the settlement an invoice was issued with (its payments from `firstPayment`
// on), as the treasury keeps them: each a cheque in hand of the party applied to the invoice.
// Money into or out of an account needs nothing more: the invoice's payment is that movement.
void recordIssueSettlement(Business& business, const InvoiceRecord& invoice,
                           std::size_t firstPayment);

// What the treasury keeps of an invoice payment that is being removed: a manual transaction
// recorded against it, and its share of a cheque (a cheque written with the issue goes along
// with its payment).
void forgetInvoicePayment(Business& business, std::int64_t paymentId);

// Whether a statement row's treasury transaction may be erased from the statement.
bool isErasableTransaction(const Business& business, std::int64_t paymentId);

void addGeneralTreasuryRoutes(Routes& routes);
void addGeneralPosRemoteRoutes(Routes& routes);

} // namespace orvane::standin
