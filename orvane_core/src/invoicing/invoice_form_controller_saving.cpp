// Validation, saving and issuing of the invoice form controller.

#include "api/connection_status.h"
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>
#include <vector>

namespace orvane {

// What a create sends besides the form's key.
struct InvoiceFormController::CreateRequest
{
    qint64 partyId = 0;
    QDate date;
    std::optional<QDate> dueDate;
    std::vector<InvoiceLineInput> lines;
    InvoiceExtras extras;
    InvoiceCreateOptions options;

    friend bool operator==(const CreateRequest& a, const CreateRequest& b)
    {
        return a.partyId == b.partyId && a.date == b.date && a.dueDate == b.dueDate &&
               a.lines == b.lines && a.extras == b.extras && a.options.type == b.options.type &&
               a.options.originalInvoiceId == b.options.originalInvoiceId;
    }
};

namespace {

// Whether a write that failed this way may still have been carried out: no answer came, an
// answer could not be read, or the server failed or asked to be asked again instead of refusing.
bool invoiceWriteMayHaveHappened(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const InvoicingException& refused) {
        const std::optional<int> status = refused.answerStatus();
        return !status || *status >= 500 || *status == 408 || *status == 409 || *status == 429;
    } catch (...) {
        return true;
    }
}

std::vector<InvoiceLineInput> invoiceFormLineInputs(const std::vector<InvoiceFormLine>& lines)
{
    std::vector<InvoiceLineInput> inputs;
    inputs.reserve(lines.size());
    for (const InvoiceFormLine& line : lines) {
        InvoiceLineInput input;
        input.productId = line.product.id;
        input.quantity = line.quantity;
        input.unitPrice = line.unitPrice;
        input.discount = line.discount;
        if (line.discountType == DiscountType::percent) {
            input.discountType = DiscountType::percent;
            input.discountPercent = line.discountPercent;
        }
        if (const QString note = line.note.trimmed(); !note.isEmpty())
            input.note = note;
        input.isSideCost = line.isSideCost;
        input.newSalePrice = line.newSalePrice;
        inputs.push_back(std::move(input));
    }
    return inputs;
}

InvoiceExtras invoiceFormExtras(const InvoiceFormState& form, InvoiceType type, bool vatEnabled)
{
    InvoiceExtras extras;
    if (form.invoiceDiscountType == DiscountType::percent) {
        extras.invoiceDiscountType = DiscountType::percent;
        extras.invoiceDiscountPercent = form.invoiceDiscountPercent;
    } else if (form.invoiceDiscountAmount > 0) {
        extras.invoiceDiscountType = DiscountType::amount;
        extras.invoiceDiscountAmount = form.invoiceDiscountAmount;
    }
    if (const QString note = form.note.trimmed(); !note.isEmpty())
        extras.note = note;
    extras.showTax = form.showTax;
    if (type == InvoiceType::purchase)
        extras.vendorInvoiceNumber = form.vendorInvoiceNumber.trimmed();
    if (type != InvoiceType::sales && vatEnabled)
        extras.applyVat = form.applyVat.value_or(true);
    return extras;
}

// The first that holds: settlement rows, on account, cash in full, a part payment.
IssueTerms invoiceFormIssueTerms(const InvoiceFormState& form)
{
    IssueTerms terms;
    if (form.mixedSettlement && !form.payments.empty()) {
        terms.payments = form.payments;
    } else if (form.paidInCash && !form.paidAmount) {
        terms.paidInCash = true;
        terms.treasuryAccountId = form.treasuryAccountId;
    } else if (form.paidInCash) {
        terms.paidAmount = form.paidAmount;
        terms.treasuryAccountId = form.treasuryAccountId;
    }
    return terms;
}

} // namespace

QCoro::Task<qint64> InvoiceFormController::sendCreate(std::shared_ptr<InvoiceRepository> repository,
                                                      std::shared_ptr<const CreateRequest> request,
                                                      QString key)
{
    const Invoice created =
        co_await repository->createInvoice(request->partyId, request->date, request->dueDate,
                                           request->lines, request->extras, key, request->options);
    co_return created.id;
}

QCoro::Task<qint64> InvoiceFormController::saveDraft()
{
    co_return co_await submit(Submission::draft);
}

QCoro::Task<> InvoiceFormController::issue()
{
    co_await submit(Submission::issue);
}

QCoro::Task<qint64> InvoiceFormController::saveRevision()
{
    co_return co_await submit(Submission::revision);
}

QCoro::Task<qint64> InvoiceFormController::submit(Submission kind)
{
    // A second press while the same operation runs must not send a second request; it gets
    // the first one's outcome. A save joins only while the form is as that save sent it: an
    // edit since then is saved by a save of its own after it. Another operation waits for the
    // running one to end.
    for (;;) {
        const Flight* running = m_flight.running();
        if (!running || (running->kind == kind &&
                         (kind == Submission::issue || running->revision == m_revision)))
            break;
        co_await guarded(m_flight.ended());
    }
    const Flight about{.kind = kind, .revision = m_revision};
    QCoro::Task<qint64> shared = m_flight.run(
        [this, kind]() -> QCoro::Task<qint64> {
            switch (kind) {
            case Submission::issue:
                return runIssue();
            case Submission::revision:
                return runSaveRevision();
            case Submission::draft:
                break;
            }
            return runDraftPress();
        },
        about);
    co_return co_await guarded(std::move(shared));
}

QCoro::Task<qint64> InvoiceFormController::runDraftPress()
{
    // A PATCH of an issued invoice is taken as a revision: after an issue that may have gone
    // through unheard, the invoice is read first, and when it is issued the press is done.
    if (!m_foundIssued && m_unknownIssue && m_invoiceId && co_await guarded(readBackUnknownIssue()))
        m_foundIssued = true;
    if (m_foundIssued)
        co_return *m_invoiceId;
    co_return co_await guarded(runSaveDraft());
}

QCoro::Task<qint64> InvoiceFormController::runSaveDraft()
{
    if (std::optional<QString> message = validate())
        throw InvoicingException(std::move(*message));

    setState(state().copyWith({.submitting = true, .clearErrorMessage = true}));
    const InvoiceFormState form = state();
    const quint64 revision = m_revision;
    auto request = std::make_shared<CreateRequest>();
    request->partyId = form.party->id;
    request->date = *form.date;
    request->dueDate = form.dueDate;
    request->lines = invoiceFormLineInputs(form.lines);
    request->extras = invoiceFormExtras(form, m_type, m_vatEnabled);
    if (m_type != InvoiceType::sales) {
        request->options.type = m_type;
        if (form.original)
            request->options.originalInvoiceId = form.original->id;
    }
    const std::shared_ptr<InvoiceRepository> repository = ref().read(invoiceRepositoryProvider);
    const QString key = m_idempotencyKey;

    qint64 savedId = 0;
    try {
        std::optional<qint64> id = m_invoiceId;
        if (!id && m_unknownCreate && !(*m_unknownCreate == *request)) {
            // The server knows the form's key only with the body it was sent with: that create
            // is repeated as it was, and the invoice it made then takes the form's new state.
            const std::shared_ptr<const CreateRequest> unknown = m_unknownCreate;
            bool refused = false;
            try {
                id = co_await guarded(sendCreate(repository, unknown, key));
            } catch (...) {
                if (invoiceWriteMayHaveHappened(std::current_exception()))
                    throw;
                // Refused: it made nothing, so the form's state is created instead.
                refused = true;
            }
            m_unknownCreate.reset();
            if (!refused)
                m_invoiceId = id;
        }
        if (id) {
            savedId = (co_await guarded(repository->updateInvoice(*id, request->partyId,
                                                                  request->date, request->dueDate,
                                                                  request->lines, request->extras)))
                          .id;
        } else {
            try {
                // The form's own key: a repeat after a failure is recognised by the server.
                savedId = co_await guarded(sendCreate(repository, request, key));
            } catch (...) {
                if (invoiceWriteMayHaveHappened(std::current_exception()))
                    m_unknownCreate = request;
                throw;
            }
            m_unknownCreate.reset();
        }
    } catch (...) {
        endFailedSubmission(std::current_exception());
        throw;
    }

    m_invoiceId = savedId;
    // An edit made while the request was on its way was not in it.
    if (m_revision == revision)
        m_dirty = false;
    invalidateInvoiceLists();
    setState(state().copyWith({.submitting = false}));
    co_return savedId;
}

QCoro::Task<qint64> InvoiceFormController::runIssue()
{
    const std::shared_ptr<InvoiceRepository> repository = ref().read(invoiceRepositoryProvider);
    // The last issue may have gone through unheard. A repeat carries a fresh key, so the server
    // would refuse it as issued already, and a save first would edit an issued invoice.
    if (m_unknownIssue && m_invoiceId && co_await guarded(readBackUnknownIssue())) {
        m_foundIssued = true;
        co_return *m_invoiceId;
    }

    // Closed while saving, the form is never resumed: the draft stays, nothing is issued.
    if (m_dirty || !m_invoiceId)
        co_await guarded(runSaveDraft());

    setState(state().copyWith({.submitting = true, .clearErrorMessage = true}));
    const qint64 id = *m_invoiceId;
    IssueTerms terms = invoiceFormIssueTerms(state());
    try {
        co_await guarded(repository->issueInvoice(id, std::move(terms)));
    } catch (...) {
        m_unknownIssue = invoiceWriteMayHaveHappened(std::current_exception());
        endFailedSubmission(std::current_exception());
        throw;
    }
    m_unknownIssue = false;

    invalidateInvoiceLists();
    refreshAfterMoneyMovement();
    setState(state().copyWith({.submitting = false}));
    co_return id;
}

QCoro::Task<bool> InvoiceFormController::readBackUnknownIssue()
{
    const std::shared_ptr<InvoiceRepository> repository = ref().read(invoiceRepositoryProvider);
    setState(state().copyWith({.submitting = true, .clearErrorMessage = true}));
    Invoice stored;
    try {
        stored = co_await guarded(repository->getInvoice(*m_invoiceId));
    } catch (...) {
        endFailedSubmission(std::current_exception());
        throw;
    }
    m_unknownIssue = false;
    const bool issued = stored.status == InvoiceStatus::issued ||
                        stored.status == InvoiceStatus::partiallyPaid ||
                        stored.status == InvoiceStatus::paid;
    if (issued) {
        invalidateInvoiceLists();
        refreshAfterMoneyMovement();
    }
    setState(state().copyWith({.submitting = false}));
    co_return issued;
}

QCoro::Task<qint64> InvoiceFormController::runSaveRevision()
{
    const qint64 id = co_await guarded(runSaveDraft());
    invalidateInvoiceLists();
    refreshAfterMoneyMovement();
    co_return id;
}

void InvoiceFormController::endFailedSubmission(const std::exception_ptr& failure)
{
    std::optional<QString> message;
    try {
        std::rethrow_exception(failure);
    } catch (const InvoicingException& refused) {
        message = refused.message();
    } catch (...) {
    }
    setState(state().copyWith({.submitting = false, .errorMessage = std::move(message)}));
}

void InvoiceFormController::invalidateInvoiceLists()
{
    // Only lists someone has opened; the others load fresh when first shown anyway.
    for (const AnyEntry* list :
         {static_cast<const AnyEntry*>(&invoiceListControllerProvider),
          static_cast<const AnyEntry*>(&purchaseListControllerProvider),
          static_cast<const AnyEntry*>(&purchaseReturnListControllerProvider),
          static_cast<const AnyEntry*>(&salesReturnListControllerProvider)})
        if (ref().exists(*list))
            ref().invalidate(*list);
}

void InvoiceFormController::refreshAfterMoneyMovement()
{
    ref()
        .read(dashboardRefresherProvider)
        ->afterMoneyMovement({.refreshTreasuryAccounts = true, .stockChanged = true});
}

} // namespace orvane
