#pragma once

// The open invoices a new cheque can pay, and how its amount spreads over the ones ticked.

#include "invoicing/models/invoice.h"
#include "platform/providers/providers.h"
#include "treasury/cheque_repository.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace orvane {

// The party's issued and then partly paid invoices of the kind the cheque settles (purchases for
// an issued cheque, sales otherwise), the first page of each, those with something outstanding,
// oldest first. Throws InvoicingException.
QCoro::Task<std::vector<Invoice>>
loadChequeInvoiceChoices(ProviderContainer& container, qint64 partyId, ChequeDirection direction);

// Walks `ticked` in ticking order, giving each loaded invoice the smaller of its outstanding
// total and what is left of `amount`; a tick the amount no longer reaches gets nothing.
std::vector<ChequeAllocation> chequeAllocations(qint64 amount, const std::vector<qint64>& ticked,
                                                const std::vector<Invoice>& invoices);

} // namespace orvane
