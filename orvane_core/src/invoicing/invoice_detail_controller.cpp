/*
 * Loads an invoice with its revisions and runs the page's issue and delete requests. The reads
 * turn failures into text in the state, while issue and deleteDraft let exceptions through to the
 * caller. Each load raises m_generation, and a load or history refresh that finds it changed after
 * a wait drops its result, so an older invoice does not replace a newer one.
 */
#include "invoicing/invoice_detail_controller.h"

#include "api/json_read.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_form_loading.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"

namespace orvane {

InvoiceDetailController::InvoiceDetailController(RepositorySource repository, qint64 invoiceId,
                                                 QObject* parent)
    : QObject(parent), m_repository(std::move(repository)), m_invoiceId(invoiceId)
{
}

// Replaces the whole state before the single signal, so a slot sees the fields of one step
// together.
void InvoiceDetailController::setState(InvoiceDetailState next)
{
    m_state = std::move(next);
    emit stateChanged();
}

QCoro::Task<> InvoiceDetailController::load()
{
    const quint64 generation = ++m_generation;
    InvoiceDetailState loading = m_state;
    loading.loading = true;
    loading.error.clear();
    setState(std::move(loading));

    std::optional<Invoice> invoice;
    QString error;
    try {
        // Asked for inside the try, so a source that throws also ends as an error text.
        const std::shared_ptr<InvoiceRepository> repository = m_repository();
        invoice = co_await guarded(this, repository->getInvoice(m_invoiceId));
    } catch (const InvoicingException& refused) {
        error = refused.message();
    } catch (const MalformedAnswer&) {
        // Nothing of a half-read invoice is shown; a second read may well come whole.
        error = kInvoiceIncompleteText;
    } catch (const std::exception&) {
        error = kInvoiceFormUnexpectedText;
    }
    // Two quick calls take generations 1 and 2. When the first answer arrives it finds 2 and
    // leaves, and the second call is the one that clears the loading flag.
    if (generation != m_generation)
        co_return;
    if (!invoice) {
        InvoiceDetailState failed = m_state;
        failed.error = error;
        failed.loading = false;
        setState(std::move(failed));
        co_return;
    }

    std::vector<InvoiceRevision> revisions;
    std::optional<QString> revisionsError;
    // A draft skips this request and ends with an empty list, which also replaces revisions from
    // an earlier load.
    if (invoice->status != InvoiceStatus::draft) {
        // loadRevisions reports failure through m_state, so the old message is cleared first and
        // the new one copied out right after the wait. A failed history does not stop the invoice
        // from being shown.
        m_state.revisionsError.reset();
        revisions = co_await guarded(this, loadRevisions());
        revisionsError = m_state.revisionsError;
        if (generation != m_generation)
            co_return;
    }
    // Copied after the last wait, so changes made to other fields meanwhile are kept.
    InvoiceDetailState loaded = m_state;
    loaded.invoice = std::move(invoice);
    loaded.revisions = std::move(revisions);
    loaded.revisionsError = std::move(revisionsError);
    loaded.loading = false;
    setState(std::move(loaded));
}

QCoro::Task<std::vector<InvoiceRevision>> InvoiceDetailController::loadRevisions()
{
    try {
        const std::shared_ptr<InvoiceRepository> repository = m_repository();
        // Awaited here, not handed back as a task, so that a failure is thrown inside this try.
        co_return co_await guarded(this, repository->listRevisions(m_invoiceId));
    } catch (const InvoicingException& refused) {
        m_state.revisionsError = refused.message();
    } catch (const MalformedAnswer&) {
        m_state.revisionsError = kInvoiceIncompleteText;
    } catch (const std::exception&) {
        m_state.revisionsError = kInvoiceFormUnexpectedText;
    }
    // An invoice without revisions gives the same empty list; only revisionsError tells the two
    // apart. No signal is sent here, so the caller publishes the state.
    co_return std::vector<InvoiceRevision>{};
}

QCoro::Task<> InvoiceDetailController::reloadRevisions()
{
    // Only read, not raised, so refreshing the history does not cancel a load in progress.
    const quint64 generation = m_generation;
    InvoiceDetailState asking = m_state;
    asking.revisionsError.reset();
    setState(std::move(asking));
    std::vector<InvoiceRevision> revisions = co_await guarded(this, loadRevisions());
    // A full read started meanwhile brings its own list.
    if (generation != m_generation)
        co_return;
    // Taken after the wait, so it carries any revisionsError that loadRevisions has just set.
    InvoiceDetailState next = m_state;
    next.revisions = std::move(revisions);
    setState(std::move(next));
}

QCoro::Task<Invoice> InvoiceDetailController::issue(IssueTerms terms)
{
    // The local pointer keeps this client alive until the request ends, even if the source hands
    // out another one meanwhile.
    const std::shared_ptr<InvoiceRepository> repository = m_repository();
    Invoice issued =
        co_await guarded(this, repository->issueInvoice(m_invoiceId, std::move(terms)));
    // Reached only on success, so a refusal leaves the state as it was. The revisions are not
    // refreshed here.
    InvoiceDetailState next = m_state;
    next.invoice = issued;
    setState(std::move(next));
    co_return issued;
}

QCoro::Task<Invoice> InvoiceDetailController::issueOnAccount()
{
    co_return co_await guarded(this, issue(IssueTerms{}));
}

QCoro::Task<> InvoiceDetailController::deleteDraft()
{
    const std::shared_ptr<InvoiceRepository> repository = m_repository();
    // The state keeps the deleted draft and no signal is sent; leaving the page is up to the
    // caller.
    co_await guarded(this, repository->deleteInvoice(m_invoiceId));
}

InvoiceDetailController* makeInvoiceDetailController(ProviderContainer& container, qint64 invoiceId,
                                                     QObject* parent)
{
    // The lambda holds the container's address and reads from it at each request, so the container
    // must outlive the controller.
    ProviderContainer* scope = &container;
    return new InvoiceDetailController([scope] { return scope->read(invoiceRepositoryProvider); },
                                       invoiceId, parent);
}

} // namespace orvane
