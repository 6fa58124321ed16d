/*
 * Defines when two cheque filters are the same key, and feeds the paged list with the current
 * filters. The key is copied into m_filters once; the filter methods change that copy and then
 * reload, and fetch turns it into the request for a page. fetch reads the filters when it runs, so
 * a change must be stored before the reload starts. A new query field belongs in operator==, qHash
 * and fetch alike.
 */
#include "treasury/cheque_list_controller.h"

#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"

#include <QTimeZone>

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"

namespace orvane {

namespace {

// Dart-like date equality: the same instant held in the same zone.
bool sameMoment(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    // Two absent dates are equal; an absent and a present one are not.
    if (!a || !b)
        return !a && !b;
    // Midnight at UTC+3:30 and 20:30 UTC of the day before are one instant but differ here. Two
    // named zones with the same offset at that instant compare equal.
    return a->toMSecsSinceEpoch() == b->toMSecsSinceEpoch() && a->timeSpec() == b->timeSpec() &&
           a->offsetFromUtc() == b->offsetFromUtc();
}

// The offset is left out of the hash. Equal moments still hash alike, which is all a hash must
// guarantee; those differing only in offset collide and are told apart by operator==.
size_t hashMoment(const std::optional<QDateTime>& moment, size_t seed)
{
    if (!moment)
        return ::qHash(qint64(0), seed);
    return qHashMulti(seed, moment->toMSecsSinceEpoch(), int(moment->timeSpec()));
}

} // namespace

ChequeListQuery ChequeListQuery::dueSoon(const QDateTime& now)
{
    ChequeListQuery query;
    query.status = ChequeStatus::inHand;
    // Called on a Monday at any hour, this is Thursday 00:00, so cheques due up to the end of
    // Wednesday fall before it. Dropping the time of day gives every call on that day the same
    // key.
    query.dueBefore = QDateTime(now.toLocalTime().date().addDays(3), QTime(0, 0));
    return query;
}

bool operator==(const ChequeListQuery& a, const ChequeListQuery& b)
{
    return a.direction == b.direction && a.status == b.status && a.partyId == b.partyId &&
           sameMoment(a.dueBefore, b.dueBefore) && sameMoment(a.dueAfter, b.dueAfter) &&
           a.search == b.search;
}

size_t qHash(const ChequeListQuery& query, size_t seed)
{
    // An absent direction or status is hashed as -1. For party and search the presence is hashed
    // too, which separates "no party" from party 0 and "no search" from an empty text.
    seed = qHashMulti(seed, query.direction ? int(*query.direction) : -1,
                      query.status ? int(*query.status) : -1, query.partyId.has_value(),
                      query.partyId.value_or(0), query.search.has_value(),
                      query.search.value_or(QString()));
    seed = hashMoment(query.dueBefore, seed);
    return hashMoment(query.dueAfter, seed);
}

ChequeListController::ChequeListController(ChequeListQuery key) : m_key(std::move(key)) {}

ChequeListState ChequeListController::build(Ref& ref)
{
    // Another business has other cheques: a switch loads them again.
    ref.watch(authControllerProvider.select(&activeTenantIdOf));
    // build runs again after a business switch; the flag stops the key from overwriting filters
    // the user has since changed.
    if (!m_filtersTaken) {
        m_filters = m_key;
        m_filtersTaken = true;
    }
    // The first page is requested only after build has returned the loading state. The controller
    // may be gone by then, so the guard is checked before `this` is used.
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            loadFirstPageUnawaited();
    });
    return ChequeListLoading{};
}

QCoro::Task<ChequePage> ChequeListController::fetch(int page)
{
    ChequeListRequest request;
    request.direction = m_filters.direction;
    request.status = m_filters.status;
    request.partyId = m_filters.partyId;
    request.dueBefore = m_filters.dueBefore;
    request.dueAfter = m_filters.dueAfter;
    request.q = m_filters.search;
    request.page = page;
    // The local shared_ptr lives in the coroutine's frame and keeps the repository alive until the
    // request ends.
    const std::shared_ptr<ChequeRepository> repository = ref().read(chequeRepositoryProvider);
    co_return co_await repository->listCheques(std::move(request));
}

QCoro::Task<> ChequeListController::filterByDirection(std::optional<ChequeDirection> direction)
{
    m_filters.direction = direction;
    co_await guarded(reload());
}

QCoro::Task<> ChequeListController::filterByStatus(std::optional<ChequeStatus> status)
{
    m_filters.status = status;
    co_await guarded(reload());
}

QCoro::Task<> ChequeListController::filterDueRange(std::optional<QDateTime> from,
                                                   std::optional<QDateTime> to)
{
    // Both ends are replaced together, so passing nothing for one of them removes that limit.
    m_filters.dueAfter = std::move(from);
    m_filters.dueBefore = std::move(to);
    co_await guarded(reload());
}

QCoro::Task<> ChequeListController::search(QString text)
{
    const QString trimmed = text.trimmed();
    std::optional<QString> next;
    if (!trimmed.isEmpty())
        next = trimmed;
    // Compared after trimming: " 12 " following "12" sends no request, nor does blank text when no
    // search is set.
    if (next == m_filters.search)
        co_return;
    m_filters.search = std::move(next);
    co_await guarded(reload());
}

} // namespace orvane
