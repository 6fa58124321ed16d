#pragma once

#include "api/hub_api_client.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/models/invoice_revision.h"
#include "invoicing/models/invoice_share.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace orvane {

// Public links to an invoice's PDF under "/api/invoices/{id}/shares". A failed request becomes an
// InvoicingException (the first field message, else the body's message, else the fallback text);
// an answer that cannot be read throws MalformedAnswer. Uploads are not retried.
class InvoiceShareRepository
{
public:
    explicit InvoiceShareRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<std::vector<InvoiceShare>> listShares(qint64 invoiceId);
    // Uploads the rendered document as the file part "pdf" named "invoice.pdf".
    QCoro::Task<InvoiceShare> createShare(qint64 invoiceId, QByteArray pdf);
    QCoro::Task<> revoke(qint64 invoiceId, QString shareId);
    // Sends the link to the address as typed.
    QCoro::Task<> email(QString address, qint64 invoiceId, QString shareId);

private:
    std::shared_ptr<HubApiClient> m_client;
};

// GET "/api/invoices/{id}/revisions": the invoice's revisions in the server's order. A failed
// request becomes an InvoicingException with the body's message, else the fallback text (field
// errors are not read). The invoice repository's listRevisions is this call.
QCoro::Task<std::vector<InvoiceRevision>> listInvoiceRevisions(std::shared_ptr<HubApiClient> client,
                                                               qint64 invoiceId);

} // namespace orvane
