#include "parties/party_list_controller.h"

#include "api/connection_status.h"
#include "invoicing/invoicing_exception.h"
#include "providers/core_providers.h"
#include "providers/parties_providers.h"

#include <iterator>

namespace orvane {

PartyListState PartyListController::build(Ref& ref)
{
    ref.onDispose([this, alive = guard()] {
        if (!alive.expired())
            m_searchDebounce.cancel();
    });
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            loadUnawaited();
    });
    return PartyListLoading{};
}

QCoro::Task<PartyPage> PartyListController::fetch(int page)
{
    PartyListRequest request;
    request.filters = m_filters;
    request.page = page;
    const std::shared_ptr<PartyRepository> repository = ref().read(partyRepositoryProvider);
    co_return co_await repository->listParties(std::move(request));
}

QCoro::Task<> PartyListController::load()
{
    const quint64 generation = ++m_generation;
    setState(PartyListLoading{});
    m_page = 1;
    PartyPage first;
    try {
        first = co_await guarded(fetch(1));
    } catch (const InvoicingException& error) {
        if (generation == m_generation)
            setState(PartyListError{error.message()});
        co_return;
    }
    if (generation != m_generation)
        co_return;
    setState(PartyListLoaded{std::move(first.data), first.hasMore, false});
}

QCoro::Task<> PartyListController::loadUnawaited()
{
    QCoro::Task<> loading = load();
    const quint64 generation = m_generation;
    try {
        co_await guarded(std::move(loading));
    } catch (...) {
        if (generation != m_generation)
            co_return;
        try {
            setState(PartyListError{genericFallbackText()});
        } catch (...) {
            // A listener threw; nobody awaits this load.
        }
    }
}

QCoro::Task<> PartyListController::reload()
{
    m_searchDebounce.cancel();
    co_await guarded(load());
}

void PartyListController::search(QString text)
{
    m_searchDebounce.cancel();
    Clock* clock = ref().read(clockProvider);
    const std::chrono::milliseconds pause = ref().read(partySearchDebounceProvider);
    m_searchDebounce = clock->singleShot(pause, [this, alive = guard(), text = std::move(text)] {
        if (alive.expired())
            return;
        PartyFiltersChange change;
        change.query = text;
        change.clearQuery = text.trimmed().isEmpty();
        m_filters = m_filters.copyWith(change);
        loadUnawaited();
    });
}

QCoro::Task<> PartyListController::applyFilters(PartyFilters filters)
{
    m_searchDebounce.cancel();
    m_filters = std::move(filters);
    co_await guarded(load());
}

QCoro::Task<> PartyListController::setType(std::optional<PartyType> type)
{
    PartyFiltersChange change;
    change.type = type;
    change.clearType = !type;
    co_await applyFilters(m_filters.copyWith(change));
}

QCoro::Task<> PartyListController::setBalance(std::optional<PartyBalanceFilter> balance)
{
    PartyFiltersChange change;
    change.balance = balance;
    change.clearBalance = !balance;
    co_await applyFilters(m_filters.copyWith(change));
}

QCoro::Task<> PartyListController::setActive(PartyActiveFilter active)
{
    PartyFiltersChange change;
    change.active = active;
    co_await applyFilters(m_filters.copyWith(change));
}

QCoro::Task<> PartyListController::setSort(std::optional<PartySort> sort,
                                           PartySortDirection direction)
{
    PartyFiltersChange change;
    change.sort = sort;
    change.clearSort = !sort;
    if (sort)
        change.direction = direction;
    co_await applyFilters(m_filters.copyWith(change));
}

QCoro::Task<> PartyListController::clearFilters()
{
    PartyFiltersChange change;
    change.active = PartyActiveFilter::active;
    change.clearType = true;
    change.clearBalance = true;
    co_await applyFilters(m_filters.copyWith(change));
}

QCoro::Task<> PartyListController::loadMore(bool retry)
{
    if (m_loadingMore)
        co_return;
    const auto* current = std::get_if<PartyListLoaded>(&state());
    if (!current || !current->hasMore || (current->loadMoreFailed && !retry))
        co_return;

    m_loadingMore = true;
    PartyListLoaded taken = *current;
    const quint64 generation = m_generation;
    const int next = m_page + 1;
    PartyPage more;
    try {
        more = co_await guarded(fetch(next));
    } catch (const InvoicingException&) {
        m_loadingMore = false;
        if (generation == m_generation)
            setState(PartyListLoaded{std::move(taken.items), taken.hasMore, true});
        co_return;
    } catch (...) {
        m_loadingMore = false;
        throw;
    }
    m_loadingMore = false;
    if (generation != m_generation)
        co_return;
    m_page = next;
    taken.items.insert(taken.items.end(), std::make_move_iterator(more.data.begin()),
                       std::make_move_iterator(more.data.end()));
    setState(PartyListLoaded{std::move(taken.items), more.hasMore, false});
}

} // namespace orvane
