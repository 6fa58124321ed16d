#include "parties/party_statement_controller.h"

#include "api/connection_status.h"
#include "invoicing/invoicing_exception.h"
#include "providers/parties_providers.h"

#include <iterator>

namespace orvane {

size_t qHash(const PartyStatementQuery& query, size_t seed)
{
    return qHashMulti(seed, query.partyId, query.from.has_value(),
                      query.from.value_or(QDate()).toJulianDay(), query.to.has_value(),
                      query.to.value_or(QDate()).toJulianDay());
}

PartyStatementState PartyStatementController::build(Ref& ref)
{
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            loadUnawaited();
    });
    return PartyStatementLoading{};
}

QCoro::Task<PartyStatementPage> PartyStatementController::fetch(int page)
{
    const std::shared_ptr<PartyRepository> repository = ref().read(partyRepositoryProvider);
    co_return co_await repository->getStatement(m_query.partyId, m_query.from, m_query.to, page);
}

QCoro::Task<> PartyStatementController::load()
{
    const quint64 generation = ++m_generation;
    setState(PartyStatementLoading{});
    m_page = 1;
    PartyStatementPage first;
    try {
        first = co_await guarded(fetch(1));
    } catch (const InvoicingException& error) {
        if (generation == m_generation)
            setState(PartyStatementError{error.message()});
        co_return;
    }
    if (generation != m_generation)
        co_return;
    setState(PartyStatementLoaded{first.openingBalance, first.closingBalance, std::move(first.rows),
                                  first.hasMore, false});
}

QCoro::Task<> PartyStatementController::loadUnawaited()
{
    QCoro::Task<> loading = load();
    const quint64 generation = m_generation;
    try {
        co_await guarded(std::move(loading));
    } catch (...) {
        if (generation != m_generation)
            co_return;
        try {
            setState(PartyStatementError{genericFallbackText()});
        } catch (...) {
            // A listener threw; nobody awaits this load.
        }
    }
}

QCoro::Task<> PartyStatementController::loadMore(bool retry)
{
    if (m_loadingMore)
        co_return;
    const auto* current = std::get_if<PartyStatementLoaded>(&state());
    if (!current || !current->hasMore || (current->loadMoreFailed && !retry))
        co_return;

    m_loadingMore = true;
    PartyStatementLoaded taken = *current;
    const quint64 generation = m_generation;
    const int next = m_page + 1;
    PartyStatementPage more;
    try {
        more = co_await guarded(fetch(next));
    } catch (const InvoicingException&) {
        m_loadingMore = false;
        if (generation == m_generation) {
            taken.loadMoreFailed = true;
            setState(std::move(taken));
        }
        co_return;
    } catch (...) {
        m_loadingMore = false;
        throw;
    }
    m_loadingMore = false;
    if (generation != m_generation)
        co_return;
    m_page = next;
    taken.rows.insert(taken.rows.end(), std::make_move_iterator(more.rows.begin()),
                      std::make_move_iterator(more.rows.end()));
    taken.hasMore = more.hasMore;
    taken.loadMoreFailed = false;
    setState(std::move(taken));
}

} // namespace orvane
