/*
 * Supplies what the shared paged list needs for one party's statement: a hashable key, the first
 * state and the fetch of a page.
 */
#include "parties/party_statement_controller.h"

#include "parties/parties_providers.h"

namespace orvane {

size_t qHash(const PartyStatementQuery& query, size_t seed)
{
    // The `has_value` flags keep a missing date apart from an invalid one, which gives the same
    // Julian day.
    return qHashMulti(seed, query.partyId, query.from.has_value(),
                      query.from.value_or(QDate()).toJulianDay(), query.to.has_value(),
                      query.to.value_or(QDate()).toJulianDay());
}

PartyStatementState PartyStatementController::build(Ref& ref)
{
    // Loading starts after the build, by which time the controller may be gone; the guard is
    // checked before touching it.
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            loadFirstPageUnawaited();
    });
    return PartyStatementLoading{};
}

QCoro::Task<PartyStatementPage> PartyStatementController::fetch(int page)
{
    const std::shared_ptr<PartyRepository> repository = ref().read(partyRepositoryProvider);
    co_return co_await repository->getStatement(m_query.partyId, m_query.from, m_query.to, page);
}

} // namespace orvane
