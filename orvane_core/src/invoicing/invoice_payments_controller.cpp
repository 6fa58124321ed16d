/*
 * Decides whether an invoice can be settled and runs the cheque and payment calls behind that. The
 * free functions look only at the models handed to them, and attachCheque takes its amount from
 * chequeAttachAmount, so that rule lives in one place. The controller keeps nothing but its two
 * repositories: each call works on its arguments, and no invoice or cheque held elsewhere is
 * updated here.
 */
#include "invoicing/invoice_payments_controller.h"

#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"
#include "treasury/cheque_repository.h"
#include "treasury/treasury_providers.h"

#include <algorithm>

namespace orvane {

// A missing outstandingTotal counts as 0, so an issued invoice without one cannot be settled.
bool canSettleInvoice(const Invoice& invoice, bool treasury)
{
    return treasury &&
           (invoice.status == InvoiceStatus::issued ||
            invoice.status == InvoiceStatus::partiallyPaid) &&
           invoice.outstandingTotal.value_or(0) > 0;
}

bool canAttachChequeTo(const Invoice& invoice, bool treasury, bool cheques)
{
    return cheques && canSettleInvoice(invoice, treasury) &&
           (invoice.type == InvoiceType::sales || invoice.type == InvoiceType::purchase);
}

qint64 chequeAttachAmount(const Invoice& invoice, const Cheque& cheque)
{
    // An invoice owing 500 and a cheque with 800 left give 500; with 300 left they give 300.
    // Neither side is overdrawn.
    return std::min(invoice.outstandingTotal.value_or(0), cheque.unappliedAmount.value_or(0));
}

InvoicePaymentsController::InvoicePaymentsController(std::shared_ptr<ChequeRepository> cheques,
                                                     std::shared_ptr<InvoiceRepository> invoices,
                                                     QObject* parent)
    : QObject(parent), m_cheques(std::move(cheques)), m_invoices(std::move(invoices))
{
}

QCoro::Task<std::vector<Cheque>> InvoicePaymentsController::attachableCheques(Invoice invoice)
{
    std::vector<Cheque> attachable;
    // Returns before any request is sent. The choice of direction below relies on this: past here,
    // whatever is not a purchase is a sale.
    if (invoice.type != InvoiceType::sales && invoice.type != InvoiceType::purchase)
        co_return attachable;
    ChequeListRequest request;
    request.direction = invoice.type == InvoiceType::purchase ? ChequeDirection::payable
                                                              : ChequeDirection::receivable;
    request.partyId = invoice.partyId;
    request.status = ChequeStatus::inHand;
    for (request.page = 1;; ++request.page) {
        const ChequePage page = co_await guarded(this, m_cheques->listCheques(request));
        for (const Cheque& cheque : page.data)
            if (cheque.unappliedAmount.value_or(0) > 0)
                attachable.push_back(cheque);
        // If page 1 holds only applied cheques and hasMore is set, page 2 is read. The first page
        // with a usable cheque ends the search, so the result may leave out usable cheques on
        // later pages.
        if (!attachable.empty() || !page.hasMore)
            co_return attachable;
    }
}

QCoro::Task<qint64> InvoicePaymentsController::attachCheque(Invoice invoice, Cheque cheque,
                                                            QString idempotencyKey)
{
    // Worked out once before the wait, so the amount sent and the amount returned are the same.
    const qint64 amount = chequeAttachAmount(invoice, cheque);
    co_await guarded(
        this, m_cheques->attachToInvoice(cheque.id, amount, invoice.id, std::move(idempotencyKey)));
    co_return amount;
}

QCoro::Task<> InvoicePaymentsController::removePayment(qint64 invoiceId, qint64 paymentId,
                                                       QString idempotencyKey)
{
    co_await guarded(this,
                     m_invoices->removePayment(invoiceId, paymentId, std::move(idempotencyKey)));
}

InvoicePaymentsController* makeInvoicePaymentsController(ProviderContainer& container,
                                                         QObject* parent)
{
    return new InvoicePaymentsController(container.read(chequeRepositoryProvider),
                                         container.read(invoiceRepositoryProvider), parent);
}

} // namespace orvane
