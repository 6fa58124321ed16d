/*
 * Loads a party's invoices page by page and publishes loading, loaded and error states. Each
 * page-1 load raises a generation counter, and a load that resumes to find a newer value drops its
 * result. A separate flag keeps next-page loads to one at a time. The controller may be gone after
 * a wait, so the guard is tested before any member is touched.
 */
#include "parties/party_invoices_controller.h"

#include "api/connection_status.h"
#include "providers/invoice_providers.h"

#include <iterator>
#include <memory>
#include <utility>

namespace orvane {

namespace {

// A free function that takes the repository by value, so the coroutine frame owns it while the
// request runs.
QCoro::Task<InvoicePage> fetchPartyInvoices(std::shared_ptr<InvoiceRepository> repository,
                                            qint64 partyId, int page)
{
    InvoiceListQuery query;
    query.anyType = true;
    query.partyId = partyId;
    query.page = page;
    co_return co_await repository->listInvoices(std::move(query));
}

} // namespace

InvoiceListState PartyInvoicesController::build(Ref& ref)
{
    // load() sets the state itself, so it has to wait until build has returned the first one.
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            firstLoad();
    });
    return InvoiceListLoading{};
}

QCoro::Task<> PartyInvoicesController::load()
{
    const auto alive = guard();
    // Two loads started in a row get, say, 1 and 2; when the first one answers, 1 no longer
    // matches and its page or error is dropped.
    const quint64 generation = ++m_generation;
    setState(InvoiceListLoading{});
    m_page = 1;
    InvoicePage first;
    try {
        auto repository = ref().read(invoiceRepositoryProvider);
        first = co_await fetchPartyInvoices(std::move(repository), m_partyId, 1);
    } catch (const InvoicingException& error) {
        if (!alive.expired() && generation == m_generation)
            setState(InvoiceListError{error.message()});
        co_return;
    }
    if (alive.expired() || generation != m_generation)
        co_return;
    setState(InvoiceListLoaded{std::move(first.data), first.hasMore, false});
}

QCoro::Task<> PartyInvoicesController::firstLoad()
{
    const auto alive = guard();
    try {
        QCoro::Task<> loading = load();
        // load() has taken its generation before its first wait.
        const quint64 generation = m_generation;
        try {
            co_await std::move(loading);
        } catch (...) {
            if (!alive.expired() && generation == m_generation)
                setState(InvoiceListError{genericFallbackText()});
        }
    } catch (...) {
        // A listener threw; nobody awaits this load.
    }
}

QCoro::Task<> PartyInvoicesController::loadMore(bool retry)
{
    if (m_loadingMore)
        co_return;
    const auto* current = std::get_if<InvoiceListLoaded>(&state());
    if (!current || !current->hasMore || (current->loadMoreFailed && !retry))
        co_return;

    const auto alive = guard();
    m_loadingMore = true;
    // Copied before the wait: `current` points into the state, which a reload replaces.
    InvoiceListLoaded shown = *current;
    const quint64 generation = m_generation;
    const int next = m_page + 1;
    InvoicePage more;
    try {
        auto repository = ref().read(invoiceRepositoryProvider);
        more = co_await fetchPartyInvoices(std::move(repository), m_partyId, next);
    } catch (const InvoicingException&) {
        if (alive.expired())
            co_return;
        m_loadingMore = false;
        // The rows stay; the footer offers a retry.
        if (generation == m_generation)
            setState(InvoiceListLoaded{std::move(shown.invoices), true, true});
        co_return;
    } catch (...) {
        if (!alive.expired())
            m_loadingMore = false;
        throw;
    }
    if (alive.expired())
        co_return;
    // Cleared before the generation check, because leaving early with the flag set would block
    // every later page.
    m_loadingMore = false;
    if (generation != m_generation)
        co_return;
    // Moves on only after success, so a retry after page 3 failed asks for page 3 again.
    m_page = next;
    shown.invoices.insert(shown.invoices.end(), std::make_move_iterator(more.data.begin()),
                          std::make_move_iterator(more.data.end()));
    setState(InvoiceListLoaded{std::move(shown.invoices), more.hasMore, false});
}

} // namespace orvane
