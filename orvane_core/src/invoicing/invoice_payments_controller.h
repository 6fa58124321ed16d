#pragma once

// What the payments card of an issued invoice asks of the server: the party's cheques that can
// still pay it, attaching one of them, and removing a payment or detaching a cheque. Nothing
// resumes after the controller is gone.

#include "invoicing/models/invoice.h"
#include "platform/providers/providers.h"
#include "treasury/models/cheque.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace orvane {

class ChequeRepository;
class InvoiceRepository;

// The user may settle: `treasury` ("treasury.manage"), the invoice issued or partly paid and
// something still owed.
bool canSettleInvoice(const Invoice& invoice, bool treasury);
// Settling is allowed, `cheques` ("cheques.manage") is held and the invoice is a sale or purchase.
bool canAttachChequeTo(const Invoice& invoice, bool treasury, bool cheques);
// What attaching the cheque pays: the smaller of what the invoice owes and what is left of the
// cheque (either missing counts as 0).
qint64 chequeAttachAmount(const Invoice& invoice, const Cheque& cheque);

class InvoicePaymentsController : public QObject
{
    Q_OBJECT

public:
    InvoicePaymentsController(std::shared_ptr<ChequeRepository> cheques,
                              std::shared_ptr<InvoiceRepository> invoices,
                              QObject* parent = nullptr);

    // The party's cheques in hand, of the invoice's direction (payable for a purchase, receivable
    // for a sale), with something not yet applied. Applied cheques can fill whole pages, so the
    // pages are read in turn until one holds such a cheque or none is left. Other invoice types
    // have none. Throws TreasuryException.
    QCoro::Task<std::vector<Cheque>> attachableCheques(Invoice invoice);
    // Attaches the cheque for chequeAttachAmount and gives that amount. Every repeat of one
    // attempt passes the same key. Throws TreasuryException.
    QCoro::Task<qint64> attachCheque(Invoice invoice, Cheque cheque, QString idempotencyKey);
    // Throws InvoicingException. Every repeat of one attempt passes the same key.
    QCoro::Task<> removePayment(qint64 invoiceId, qint64 paymentId, QString idempotencyKey);

private:
    std::shared_ptr<ChequeRepository> m_cheques;
    std::shared_ptr<InvoiceRepository> m_invoices;
};

// The controller on the scope's cheque and invoice clients, owned by `parent`: the card asks
// for it instead of reaching for the clients itself.
InvoicePaymentsController* makeInvoicePaymentsController(ProviderContainer& container,
                                                         QObject* parent);

} // namespace orvane
