// Validation, saving and issuing of the invoice form controller.

#include "api/connection_status.h"
#include "dashboard/dashboard_refresher.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_exception.h"
#include "providers/dashboard_providers.h"
#include "providers/invoicing_providers.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

namespace orvane {

// One running save, issue or revision, shared with the callers that joined it.
struct InvoiceFormController::Flight
{
    Submission kind = Submission::draft;
    bool done = false;
    qint64 id = 0;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

namespace {

// Not an aggregate on purpose: g++ 12 destroys a brace-initialised temporary in a co_await twice.
template<typename FlightT> class InvoiceFormFlightEnd
{
public:
    explicit InvoiceFormFlightEnd(std::shared_ptr<FlightT> flight) : m_flight(std::move(flight)) {}
    bool await_ready() const noexcept { return m_flight->done; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        m_flight->waiters.push_back(handle);
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<FlightT> m_flight;
};

template<typename FlightT> QCoro::Task<> invoiceFormFlightEnded(std::shared_ptr<FlightT> flight)
{
    co_await InvoiceFormFlightEnd<FlightT>(std::move(flight));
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
    // the first one's outcome. Another operation waits for the running one to end.
    while (m_flight) {
        const std::shared_ptr<Flight> running = m_flight;
        co_await guarded(invoiceFormFlightEnded(running));
        if (running->kind == kind) {
            if (running->error)
                std::rethrow_exception(running->error);
            co_return running->id;
        }
    }

    const auto flight = std::make_shared<Flight>();
    flight->kind = kind;
    m_flight = flight;
    try {
        switch (kind) {
        case Submission::draft:
            flight->id = co_await guarded(runSaveDraft());
            break;
        case Submission::issue:
            flight->id = co_await guarded(runIssue());
            break;
        case Submission::revision:
            flight->id = co_await guarded(runSaveRevision());
            break;
        }
    } catch (...) {
        flight->error = std::current_exception();
    }
    flight->done = true;
    if (m_flight == flight)
        m_flight.reset();
    // A woken caller may close the form: nothing below touches this controller.
    for (std::coroutine_handle<> waiter : std::exchange(flight->waiters, {}))
        waiter.resume();
    if (flight->error)
        std::rethrow_exception(flight->error);
    co_return flight->id;
}

QCoro::Task<qint64> InvoiceFormController::runSaveDraft()
{
    if (std::optional<QString> message = validate())
        throw InvoicingException(std::move(*message));

    setState(state().copyWith({.submitting = true, .clearErrorMessage = true}));
    const InvoiceFormState form = state();
    std::vector<InvoiceLineInput> lines = invoiceFormLineInputs(form.lines);
    InvoiceExtras extras = invoiceFormExtras(form, m_type, m_vatEnabled);
    const std::shared_ptr<InvoiceRepository> repository = ref().read(invoiceRepositoryProvider);

    qint64 savedId = 0;
    try {
        if (!m_invoiceId) {
            InvoiceCreateOptions options;
            if (m_type != InvoiceType::sales) {
                options.type = m_type;
                if (form.original)
                    options.originalInvoiceId = form.original->id;
            }
            // The form's own key: a repeat after a failure is recognised by the server.
            savedId = (co_await guarded(repository->createInvoice(
                           form.party->id, *form.date, form.dueDate, std::move(lines),
                           std::move(extras), m_idempotencyKey, options)))
                          .id;
        } else {
            savedId = (co_await guarded(repository->updateInvoice(
                           *m_invoiceId, form.party->id, *form.date, form.dueDate, std::move(lines),
                           std::move(extras))))
                          .id;
        }
    } catch (const InvoicingException& failure) {
        setState(state().copyWith({.submitting = false, .errorMessage = failure.message()}));
        throw;
    } catch (...) {
        setState(state().copyWith({.submitting = false}));
        throw;
    }

    m_invoiceId = savedId;
    m_dirty = false;
    invalidateInvoiceLists();
    setState(state().copyWith({.submitting = false}));
    co_return savedId;
}

QCoro::Task<qint64> InvoiceFormController::runIssue()
{
    // Closed while saving, the form is never resumed: the draft stays, nothing is issued.
    if (m_dirty || !m_invoiceId)
        co_await guarded(runSaveDraft());

    setState(state().copyWith({.submitting = true, .clearErrorMessage = true}));
    const qint64 id = *m_invoiceId;
    IssueTerms terms = invoiceFormIssueTerms(state());
    const std::shared_ptr<InvoiceRepository> repository = ref().read(invoiceRepositoryProvider);
    try {
        co_await guarded(repository->issueInvoice(id, std::move(terms)));
    } catch (const InvoicingException& failure) {
        setState(state().copyWith({.submitting = false, .errorMessage = failure.message()}));
        throw;
    } catch (...) {
        setState(state().copyWith({.submitting = false}));
        throw;
    }

    invalidateInvoiceLists();
    refreshAfterMoneyMovement();
    setState(state().copyWith({.submitting = false}));
    co_return id;
}

QCoro::Task<qint64> InvoiceFormController::runSaveRevision()
{
    const qint64 id = co_await guarded(runSaveDraft());
    invalidateInvoiceLists();
    refreshAfterMoneyMovement();
    co_return id;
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
