#include "invoicing/invoice_list_controller.h"

#include "api/connection_status.h"
#include "providers/invoicing_providers.h"

#include <iterator>
#include <utility>

namespace orvane {

InvoiceListState InvoiceListController::build(Ref& ref)
{
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            loadReportingEveryFailure();
    });
    return InvoiceListLoading{};
}

QCoro::Task<InvoicePage> InvoiceListController::fetch(int page)
{
    InvoiceListQuery query;
    query.type = m_type;
    query.anyType = m_partyId.has_value();
    query.partyId = m_partyId;
    query.status = m_status;
    query.overdueOnly = m_overdueOnly;
    query.q = m_query;
    query.from = m_from;
    query.to = m_to;
    query.page = page;
    const std::shared_ptr<InvoiceRepository> repository = ref().read(invoiceRepositoryProvider);
    co_return co_await repository->listInvoices(std::move(query));
}

QCoro::Task<> InvoiceListController::load()
{
    const quint64 generation = ++m_generation;
    setState(InvoiceListLoading{});
    m_page = 1;
    InvoicePage first;
    try {
        first = co_await guarded(fetch(1));
    } catch (const InvoicingException& error) {
        if (generation == m_generation)
            setState(InvoiceListError{error.message()});
        co_return;
    }
    if (generation != m_generation)
        co_return;
    setState(InvoiceListLoaded{std::move(first.data), first.hasMore, false});
}

QCoro::Task<> InvoiceListController::loadReportingEveryFailure()
{
    QCoro::Task<> loading = load();
    // load() has taken its generation before its first wait.
    const quint64 generation = m_generation;
    try {
        co_await guarded(std::move(loading));
    } catch (...) {
        if (generation != m_generation)
            co_return;
        try {
            setState(InvoiceListError{genericFallbackText()});
        } catch (...) {
            // A listener threw; nobody awaits this load.
        }
    }
}

QCoro::Task<> InvoiceListController::refresh()
{
    try {
        if (!std::holds_alternative<InvoiceListLoaded>(state())) {
            co_await guarded(loadReportingEveryFailure());
            co_return;
        }
        const quint64 generation = ++m_generation;
        InvoicePage first = co_await guarded(fetch(1));
        if (generation != m_generation)
            co_return;
        m_page = 1;
        setState(InvoiceListLoaded{std::move(first.data), first.hasMore, false});
    } catch (...) {
        // A background refresh that fails keeps the list on screen as it was.
    }
}

QCoro::Task<> InvoiceListController::loadMore(bool retry)
{
    if (m_loadingMore)
        co_return;
    const auto* current = std::get_if<InvoiceListLoaded>(&state());
    if (!current || !current->hasMore || (current->loadMoreFailed && !retry))
        co_return;

    m_loadingMore = true;
    InvoiceListLoaded taken = *current;
    const quint64 generation = m_generation;
    const int next = m_page + 1;
    InvoicePage more;
    try {
        more = co_await guarded(fetch(next));
    } catch (const InvoicingException&) {
        m_loadingMore = false;
        if (generation == m_generation)
            setState(InvoiceListLoaded{std::move(taken.invoices), taken.hasMore, true});
        co_return;
    } catch (...) {
        m_loadingMore = false;
        throw;
    }
    m_loadingMore = false;
    if (generation != m_generation)
        co_return;
    m_page = next;
    taken.invoices.insert(taken.invoices.end(), std::make_move_iterator(more.data.begin()),
                          std::make_move_iterator(more.data.end()));
    setState(InvoiceListLoaded{std::move(taken.invoices), more.hasMore, false});
}

QCoro::Task<> InvoiceListController::search(QString text)
{
    const QString trimmed = text.trimmed();
    std::optional<QString> query;
    if (!trimmed.isEmpty())
        query = trimmed;
    if (query == m_query)
        co_return;
    m_query = std::move(query);
    co_await guarded(load());
}

QCoro::Task<> InvoiceListController::filterByStatus(std::optional<InvoiceStatus> status)
{
    m_status = status;
    co_await guarded(load());
}

QCoro::Task<> InvoiceListController::filterDateRange(std::optional<QDate> from,
                                                     std::optional<QDate> to)
{
    m_from = from;
    m_to = to;
    co_await guarded(load());
}

QCoro::Task<> InvoiceListController::filterOverdue(bool overdueOnly)
{
    if (overdueOnly == m_overdueOnly)
        co_return;
    m_overdueOnly = overdueOnly;
    co_await guarded(load());
}

} // namespace orvane
