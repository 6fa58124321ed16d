// Reading an existing invoice, or a return's original, into the invoice form controller, and the
// reads behind the form's tools and pickers.

#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_form_loading.h"
#include "invoicing/invoice_form_pickers.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"

#include <exception>
#include <utility>

namespace orvane {

namespace {

// The message of a failed read into the form, and whether reading again may help.
struct FormReadFailure
{
    QString message;
    // Stays true when a failure is built from its message alone, as in every branch of
    // formReadFailure but the one for InvoiceEditRefused.
    bool canRetry = true;
};

// Rethrows the stored exception to sort it by type, so the pointer must hold one. Anything that is
// neither a refusal, an invoicing nor a catalog error gets the general text in place of its own.
FormReadFailure formReadFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const InvoiceEditRefused& refused) {
        return {refused.message(), false};
    } catch (const InvoicingException& error) {
        return {error.message()};
    } catch (const CatalogException& error) {
        return {error.message()};
    } catch (...) {
        return {kInvoiceFormUnexpectedText};
    }
}

} // namespace

// Starts a load and returns its number. Raising the counter makes any earlier load stale: with
// load 4 under way, a second call returns 5, and the answer of load 4 is then dropped at its next
// loadIsCurrent check.
quint64 InvoiceFormController::beginLoad()
{
    m_loadError.reset();
    m_canRetryLoad = true;
    setState(state().copyWith({.load = InvoiceFormLoad::loading}));
    return ++m_loadGeneration;
}

// An empty failure means success. The error and the retry flag are stored before setState, so
// whoever reacts to the new state reads values that belong to it.
void InvoiceFormController::endLoad(std::optional<QString> failure, bool canRetry)
{
    m_loadError = std::move(failure);
    m_canRetryLoad = canRetry;
    setState(state().copyWith(
        {.load = m_loadError ? InvoiceFormLoad::failed : InvoiceFormLoad::loaded}));
}

// Cancels no request. It outdates the numbers that reads under way hold, so their answers are
// dropped when they arrive. A load dropped this way returns without endLoad and leaves the load
// state as it is.
void InvoiceFormController::abandonReads()
{
    ++m_loadGeneration;
    ++m_fillGeneration;
}

QCoro::Task<> InvoiceFormController::load(qint64 id)
{
    const quint64 generation = beginLoad();
    std::optional<FormReadFailure> failure;
    try {
        // Read before the first suspension: nothing of the entry's reference after it.
        auto read = loadInvoiceForEditing(ref().read(invoiceRepositoryProvider),
                                          ref().read(partyRepositoryProvider),
                                          ref().read(productRepositoryProvider), id, m_type);
        // Everything is read before the form is touched, so a read that fails halfway leaves the
        // fields as they were.
        const InvoiceEditLoad loaded = co_await guarded(std::move(read));
        if (!loadIsCurrent(generation))
            co_return;
        // Known before the writes: what follows the form (terms, save bar) reads it.
        m_loadedInvoice = loaded.invoice;
        applyInvoiceToForm(*this, loaded);
    } catch (...) {
        failure = formReadFailure(std::current_exception());
    }
    // Checked again because a failure jumps past the check inside the try. Without it, the error
    // of a replaced load would end the loading state of the newer one.
    if (!loadIsCurrent(generation))
        co_return;
    if (failure)
        endLoad(failure->message, failure->canRetry);
    else
        endLoad(std::nullopt);
}

QCoro::Task<> InvoiceFormController::loadReturnFrom(qint64 originalId)
{
    const quint64 generation = beginLoad();
    std::optional<QString> failure;
    try {
        // All three are fetched up front because they are needed again after the first co_await,
        // where ref() is not to be used.
        const std::shared_ptr<InvoiceRepository> invoices = ref().read(invoiceRepositoryProvider);
        const std::shared_ptr<PartyRepository> parties = ref().read(partyRepositoryProvider);
        const std::shared_ptr<ProductRepository> products = ref().read(productRepositoryProvider);
        const Invoice original = co_await guarded(invoices->getInvoice(originalId));
        // Saves the second round of reads when another load has taken over meanwhile.
        if (!loadIsCurrent(generation))
            co_return;
        const ReturnFill fill =
            co_await guarded(loadReturnFill(invoices, parties, products, original));
        if (!loadIsCurrent(generation))
            co_return;
        // applyReturnFill leaves the pristine mark to its caller, because fillFromOriginal shares
        // it and does not mark the form pristine.
        applyReturnFill(*this, fill);
        // Filled as it opens: nothing of it is the user's yet.
        markPristine();
    } catch (...) {
        failure = formReadFailure(std::current_exception()).message;
    }
    if (!loadIsCurrent(generation))
        co_return;
    endLoad(std::move(failure));
}

// Returns the message of a failure for the caller to show, as m_loadError is not touched here. An
// empty result means the read succeeded, whether its answer was applied or dropped as outdated.
QCoro::Task<std::optional<QString>> InvoiceFormController::fillFromOriginal(Invoice original)
{
    // Not a load step: the form stays on screen while the original is read. A later pick, or a
    // read of the whole form, replaces it.
    const quint64 generation = m_loadGeneration;
    // Picks are counted apart from loads. If pick 1 is still being read when pick 2 starts, the
    // answer to pick 1 finds the counter at 2 and is dropped, whichever arrives first.
    const quint64 fill = ++m_fillGeneration;
    try {
        auto read = loadReturnFill(ref().read(invoiceRepositoryProvider),
                                   ref().read(partyRepositoryProvider),
                                   ref().read(productRepositoryProvider), std::move(original));
        const ReturnFill filled = co_await guarded(std::move(read));
        if (loadIsCurrent(generation) && fill == m_fillGeneration)
            applyReturnFill(*this, filled);
    } catch (...) {
        co_return formReadFailure(std::current_exception()).message;
    }
    co_return std::nullopt;
}

QCoro::Task<BarcodeLookupResult> InvoiceFormController::scanBarcode(QString code)
{
    // Compared but not raised, so scans do not outdate each other: two quick scans each add their
    // line, while a load started in between keeps both out of the form.
    const quint64 generation = m_loadGeneration;
    const BarcodeLookupResult result =
        co_await guarded(lookupBarcode(ref().read(productRepositoryProvider), std::move(code)));
    if (const auto* found = std::get_if<BarcodeFound>(&result); found && loadIsCurrent(generation))
        addLine(found->product);
    // Returned even when no line was added, so the caller can tell the outcomes of the lookup
    // apart.
    co_return result;
}

// Offers active products only. Nothing is caught here, so a failed read reaches the caller as an
// exception.
QCoro::Task<std::vector<Product>> InvoiceFormController::searchProducts(QString text)
{
    ProductListQuery query;
    query.q = std::move(text);
    query.isActive = true;
    const ProductPage page =
        co_await guarded(ref().read(productRepositoryProvider)->listProducts(std::move(query)));
    co_return page.data;
}

// The pickers ----------------------------------------------------------------------------------

bool offeredAsOriginal(InvoiceStatus status)
{
    // The same three statuses count as issued in readBackUnknownIssue.
    return status == InvoiceStatus::issued || status == InvoiceStatus::partiallyPaid ||
           status == InvoiceStatus::paid;
}

namespace {

// Filters after the page has arrived, so the picker can get fewer entries than the page held: 20
// invoices with 5 drafts among them give 15. Taking the task by value keeps the read alive in this
// frame.
QCoro::Task<std::vector<Invoice>> offeredOriginalsOf(QCoro::Task<InvoicePage> read)
{
    InvoicePage page = co_await std::move(read);
    std::vector<Invoice> offered;
    for (Invoice& invoice : page.data)
        if (offeredAsOriginal(invoice.status))
            offered.push_back(std::move(invoice));
    co_return offered;
}

QCoro::Task<std::vector<Product>> sideCostServicesOf(QCoro::Task<ProductPage> read)
{
    co_return (co_await std::move(read)).data;
}

} // namespace

// Not a coroutine itself: the container is read before this returns, so no reference to it is held
// across a suspension. Only the first page is asked for.
QCoro::Task<std::vector<Invoice>> readOriginalsToPick(ProviderContainer& container,
                                                      InvoiceType type, qint64 partyId)
{
    InvoiceListQuery query;
    query.type = type;
    query.partyId = partyId;
    query.page = 1;
    return offeredOriginalsOf(container.read(invoiceRepositoryProvider)->listInvoices(query));
}

QCoro::Task<std::vector<Product>> readSideCostServices(ProviderContainer& container)
{
    ProductListQuery query;
    query.type = ProductType::service;
    query.isActive = true;
    query.page = 1;
    return sideCostServicesOf(container.read(productRepositoryProvider)->listProducts(query));
}

// The new service starts with a sale price of 0 and as taxable. The name is passed on as given,
// neither trimmed nor checked.
QCoro::Task<Product> createSideCostService(ProviderContainer& container, QString name)
{
    ProductCreate values;
    values.type = ProductType::service;
    values.name = std::move(name);
    values.salePrice = 0;
    values.isTaxExempt = false;
    return container.read(productRepositoryProvider)->createProduct(std::move(values));
}

} // namespace orvane
