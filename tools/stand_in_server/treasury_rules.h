#pragma once

// What the treasury routes share with the card-payment routes and the party reports.

#include "tools/stand_in_server/api.h"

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

// Whether a statement row's treasury transaction may be erased from the statement.
bool isErasableTransaction(const Business& business, std::int64_t paymentId);

void addGeneralTreasuryRoutes(Routes& routes);
void addGeneralPosRemoteRoutes(Routes& routes);

} // namespace orvane::standin
