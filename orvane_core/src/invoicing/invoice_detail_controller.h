#pragma once

// One invoice as its detail page shows it: read from the server on every open and after every
// change, with its revision history, and the writes the page makes (issue, delete). The page
// never keeps a copy of its own; nothing resumes after the controller is gone.

#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_revision.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class InvoiceRepository;
struct IssueTerms;

struct InvoiceDetailState
{
    // Empty until the first read succeeds; kept (not shown) while an error is set.
    std::optional<Invoice> invoice;
    std::vector<InvoiceRevision> revisions;
    // Why the history could not be read; the history shows it with a retry.
    std::optional<QString> revisionsError;
    // Set when the invoice could not be read.
    QString error;
    bool loading = true;
};

class InvoiceDetailController : public QObject
{
    Q_OBJECT

public:
    // The client is asked for at each request, so one rebuilt meanwhile (another business, a
    // new session) is the one used, and the page can be made before any client exists.
    using RepositorySource = std::function<std::shared_ptr<InvoiceRepository>()>;
    InvoiceDetailController(RepositorySource repository, qint64 invoiceId,
                            QObject* parent = nullptr);

    const InvoiceDetailState& state() const { return m_state; }
    qint64 invoiceId() const { return m_invoiceId; }

    // Reads the invoice and, unless it is a draft, its revisions. Never throws: a refusal, an
    // answer that does not read or any other failure becomes the error. A later call overtakes
    // an earlier one.
    QCoro::Task<> load();
    // The revisions, or an empty list when the server refuses (its message is kept as
    // revisionsError until the next read).
    QCoro::Task<std::vector<InvoiceRevision>> loadRevisions();
    // Reads only the revisions again.
    QCoro::Task<> reloadRevisions();

    // Issues the shown invoice on the terms (on account when they carry none) and shows the
    // answer; throws InvoicingException when refused.
    QCoro::Task<Invoice> issue(IssueTerms terms);
    QCoro::Task<Invoice> issueOnAccount();
    // Deletes the shown draft; throws InvoicingException when refused.
    QCoro::Task<> deleteDraft();

signals:
    void stateChanged();

private:
    void setState(InvoiceDetailState next);

    RepositorySource m_repository;
    qint64 m_invoiceId;
    InvoiceDetailState m_state;
    quint64 m_generation = 0;
};

// The controller of invoice `invoiceId` on the scope's invoice client, owned by `parent`.
InvoiceDetailController* makeInvoiceDetailController(ProviderContainer& container, qint64 invoiceId,
                                                     QObject* parent);

} // namespace orvane
