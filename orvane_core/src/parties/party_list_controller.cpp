/*
 * Keeps the party list's filters and turns each change into a fresh load of page 1. The filter
 * setters describe a change and hand the merged filters to one shared step, which stores them and
 * reloads. A typed search takes another path: it reaches the filters only when its timer fires.
 * Requests are built from the filters held at that moment, so these must be stored before loading
 * starts.
 */
#include "parties/party_list_controller.h"

#include "foundation/foundation_providers.h"
#include "parties/parties_providers.h"

namespace orvane {

PartyListState PartyListController::build(Ref& ref)
{
    // An invalidation keeps this controller, so a pending search would outlive it unless cancelled
    // here.
    ref.onDispose([this, alive = guard()] {
        if (!alive.expired())
            m_searchDebounce.cancel();
    });
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            loadFirstPageUnawaited();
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

QCoro::Task<> PartyListController::reload()
{
    m_searchDebounce.cancel();
    co_await guarded(loadFirstPage());
}

void PartyListController::search(QString text)
{
    m_searchDebounce.cancel();
    Clock* clock = ref().read(clockProvider);
    const std::chrono::milliseconds pause = ref().read(partySearchDebounceProvider);
    // Typing "a", "ab" and "abc" within one pause leaves only the last timer, giving one load for
    // "abc".
    m_searchDebounce = clock->singleShot(pause, [this, alive = guard(), text = std::move(text)] {
        if (alive.expired())
            return;
        PartyFiltersChange change;
        change.query = text;
        // White space alone counts as no search; other text goes into the change untrimmed.
        change.clearQuery = text.trimmed().isEmpty();
        m_filters = m_filters.copyWith(change);
        loadFirstPageUnawaited();
    });
}

QCoro::Task<> PartyListController::applyFilters(PartyFilters filters)
{
    m_searchDebounce.cancel();
    m_filters = std::move(filters);
    co_await guarded(loadFirstPage());
}

QCoro::Task<> PartyListController::setType(std::optional<PartyType> type)
{
    PartyFiltersChange change;
    change.type = type;
    // An empty optional by itself means "leave as it is", as in the changes that set other fields,
    // so removing the type needs its own flag.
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
    // The active filter is set to a value rather than cleared. The query and the sort are left out
    // of the change, which is what keeps them.
    PartyFiltersChange change;
    change.active = PartyActiveFilter::active;
    change.clearType = true;
    change.clearBalance = true;
    co_await applyFilters(m_filters.copyWith(change));
}

} // namespace orvane
