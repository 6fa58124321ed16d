/*
 * Keeps the product matched to each invoice line and sends those matches off as an import; a
 * separate object runs the product search. Suggestions from prefill and picks from choose both end
 * in setChoice, but only picks are recorded in m_chosenByUser, which decides who wins when they
 * overlap. Both classes announce new state through changed, and coroutines re-check shared state
 * after each await because the user may have acted meanwhile.
 */
#include "connected_business/received_invoice_review.h"

#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"
#include "connected_business/connected_business_actions.h"
#include "connected_business/connected_business_exception.h"
#include "connected_business/connected_business_models.h"
#include "platform/async/guarded.h"

#include <algorithm>

namespace orvane {

ReceivedInvoiceReview::ReceivedInvoiceReview(ProviderContainer& container, QString invoiceId,
                                             QObject* parent)
    : QObject(parent), m_container(container), m_invoiceId(std::move(invoiceId))
{
}

const Product* ReceivedInvoiceReview::choiceOf(qint64 lineIndex) const
{
    const auto found = std::ranges::find(m_choices, lineIndex, &std::pair<qint64, Product>::first);
    // The pointer leads into m_choices and holds only until the next setChoice, which may move the
    // elements.
    return found == m_choices.end() ? nullptr : &found->second;
}

bool ReceivedInvoiceReview::canImport(const ReceivedInvoice& invoice) const
{
    // The empty test is needed because all_of is true for no lines at all.
    return !m_busy && !invoice.lines.empty() &&
           std::ranges::all_of(invoice.lines, [this](const ReceivedLine& line) {
               return choiceOf(line.index) != nullptr;
           });
}

void ReceivedInvoiceReview::setChoice(qint64 lineIndex, Product product)
{
    const auto found = std::ranges::find(m_choices, lineIndex, &std::pair<qint64, Product>::first);
    if (found != m_choices.end())
        found->second = std::move(product);
    else
        m_choices.emplace_back(lineIndex, std::move(product));
    emit changed();
}

void ReceivedInvoiceReview::choose(qint64 lineIndex, Product product)
{
    m_chosenByUser.insert(lineIndex);
    setChoice(lineIndex, std::move(product));
}

// The invoice is taken by value because the loop walks its lines across suspensions.
QCoro::Task<> ReceivedInvoiceReview::prefill(ReceivedInvoice invoice)
{
    if (m_prefilled)
        co_return;
    // Set before the first await, so a second call during loading returns at once; prefilled()
    // thus means started, not finished.
    m_prefilled = true;
    try {
        const std::shared_ptr<ProductRepository> products =
            m_container.read(productRepositoryProvider);
        for (const ReceivedLine& line : invoice.lines) {
            if (!line.suggestedProductId)
                continue;
            std::optional<Product> suggested;
            // Caught per line, so one failed fetch does not stop the suggestions of later lines.
            try {
                suggested = co_await guarded(this, products->getProduct(*line.suggestedProductId));
            } catch (...) {
                // The line stays for the user to match.
            }
            // A suggestion that arrives after the user chose for the line does not replace it.
            if (suggested && !m_chosenByUser.contains(line.index))
                setChoice(line.index, std::move(*suggested));
        }
    } catch (...) {
        // Nothing more is suggested; every line can still be matched by hand.
    }
}

QCoro::Task<std::optional<qint64>> ReceivedInvoiceReview::importChoices()
{
    if (m_busy)
        co_return std::nullopt;
    m_busy = true;
    emit changed();
    // The pairs are copied before the request, so a choice changed while it runs is not part of
    // this import.
    std::vector<std::pair<qint64, qint64>> lines;
    lines.reserve(m_choices.size());
    for (const auto& [index, product] : m_choices)
        lines.emplace_back(index, product.id);
    std::optional<qint64> purchaseId;
    std::exception_ptr other;
    try {
        purchaseId = co_await guarded(this, importReceivedInvoice(m_container, m_invoiceId, lines));
    } catch (const ConnectedBusinessException& refusal) {
        emit failed(refusal.message());
    } catch (...) {
        // Held back instead of rethrown here, so that the busy flag is cleared and announced
        // before the failure leaves.
        other = std::current_exception();
    }
    m_busy = false;
    emit changed();
    if (other)
        std::rethrow_exception(other);
    co_return purchaseId;
}

QCoro::Task<bool> ReceivedInvoiceReview::dismiss()
{
    // Only a ConnectedBusinessException becomes a signal and false; other failures reach the
    // awaiting caller.
    try {
        co_await guarded(this, dismissReceivedInvoice(m_container, m_invoiceId));
        co_return true;
    } catch (const ConnectedBusinessException& refusal) {
        emit failed(refusal.message());
    }
    co_return false;
}

ReceivedProductSearch::ReceivedProductSearch(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container)
{
}

QCoro::Task<> ReceivedProductSearch::search(QString text)
{
    // Each search takes the next number. If "a" gets 1 and "ab" gets 2, a late answer to 1 no
    // longer equals m_sequence and is dropped, leaving m_searching on for 2.
    const int sequence = ++m_sequence;
    m_searching = true;
    emit changed();
    ProductListQuery query;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        query.q = trimmed;
    std::optional<std::vector<Product>> found;
    try {
        const std::shared_ptr<ProductRepository> repository =
            m_container.read(productRepositoryProvider);
        ProductPage page = co_await guarded(this, repository->listProducts(query));
        found = std::move(page.data);
    } catch (...) {
        found.reset();
    }
    // A later search owns the sheet now.
    if (sequence != m_sequence)
        co_return;
    if (found) {
        m_products = std::move(*found);
        m_error.reset();
    } else {
        // The products of the last successful search are kept beside the error.
        m_error = kFailedText;
    }
    m_searching = false;
    emit changed();
}

} // namespace orvane
