/*
 * Collects the invoices a cheque can be set against and splits its amount over the chosen ones.
 * Loading makes one request per status, the second after the first has answered, and merges both
 * into one list. The split works on that list alone and sends nothing.
 */
#include "invoicing/cheque_invoice_choices.h"

#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"

#include <algorithm>

namespace orvane {

QCoro::Task<std::vector<Invoice>>
loadChequeInvoiceChoices(ProviderContainer& container, qint64 partyId, ChequeDirection direction)
{
    const std::shared_ptr<InvoiceRepository> invoices = container.read(invoiceRepositoryProvider);
    std::vector<Invoice> open;
    for (const InvoiceStatus status : {InvoiceStatus::issued, InvoiceStatus::partiallyPaid}) {
        InvoiceListQuery query;
        query.partyId = partyId;
        query.status = status;
        query.type =
            direction == ChequeDirection::payable ? InvoiceType::purchase : InvoiceType::sales;
        const InvoicePage page = co_await invoices->listInvoices(query);
        // An invoice that carries no outstanding total counts as owing 0 and is left out.
        for (const Invoice& invoice : page.data)
            if (invoice.outstandingTotal.value_or(0) > 0)
                open.push_back(invoice);
    }
    // Stable, so on equal dates the issued invoices, loaded first, stay ahead of the partly paid
    // ones.
    std::stable_sort(open.begin(), open.end(),
                     [](const Invoice& a, const Invoice& b) { return a.date < b.date; });
    co_return open;
}

std::vector<ChequeAllocation> chequeAllocations(qint64 amount, const std::vector<qint64>& ticked,
                                                const std::vector<Invoice>& invoices)
{
    std::vector<ChequeAllocation> allocations;
    qint64 left = amount;
    for (const qint64 id : ticked) {
        const auto invoice = std::find_if(invoices.begin(), invoices.end(),
                                          [id](const Invoice& one) { return one.id == id; });
        // An id not among the loaded invoices is skipped without using up any of the amount.
        if (invoice == invoices.end() || left <= 0)
            continue;
        // With 100 to spread over invoices owing 70 and 50, the first gets 70 and the second
        // min(50, 30) = 30; a third tick then finds 0 left.
        const qint64 applied = std::min(invoice->outstandingTotal.value_or(0), left);
        if (applied <= 0)
            continue;
        allocations.push_back({.amount = applied, .invoiceId = id});
        left -= applied;
    }
    return allocations;
}

} // namespace orvane
