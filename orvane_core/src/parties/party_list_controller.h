#pragma once

#include "parties/party_repository.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"

#include <QCoro/QCoroTask>

#include <variant>
#include <vector>

namespace orvane {

struct PartyListLoading
{
    bool operator==(const PartyListLoading&) const = default;
};

// The parties in the server's order, later pages appended.
struct PartyListLoaded
{
    std::vector<Party> items;
    bool hasMore = false;
    // The last attempt at a further page failed; only an explicit retry tries again.
    bool loadMoreFailed = false;

    bool operator==(const PartyListLoaded&) const = default;
};

struct PartyListError
{
    QString message;

    bool operator==(const PartyListError&) const = default;
};

using PartyListState = std::variant<PartyListLoading, PartyListLoaded, PartyListError>;

// The party list with its filters, page by page. Only the latest page-1 load reaches the state
// (a further page started before it is dropped too); one further page at a time; typing costs
// one load per pause. An invalidation builds the same controller again, so filters survive.
class PartyListController : public Notifier<PartyListState>
{
public:
    PartyListState build(Ref& ref) override;

    // Page 1 with the current filters; a pending search is dropped.
    QCoro::Task<> reload();
    // Reloads with the text once the user has paused; returns at once.
    void search(QString text);
    // Each drops a pending search, changes the filters and reloads.
    QCoro::Task<> setType(std::optional<PartyType> type);
    QCoro::Task<> setBalance(std::optional<PartyBalanceFilter> balance);
    QCoro::Task<> setActive(PartyActiveFilter active);
    // No sort clears it and keeps the direction.
    QCoro::Task<> setSort(std::optional<PartySort> sort, PartySortDirection direction);
    // Active parties of every type and balance; the search text and the sort stay.
    QCoro::Task<> clearFilters();
    QCoro::Task<> loadMore(bool retry = false);

    const PartyFilters& filters() const { return m_filters; }
    int page() const { return m_page; }

private:
    // An InvoicingException becomes the error state; other failures reach the caller.
    QCoro::Task<> load();
    // For loads nobody awaits (after a build, after a search): any other failure becomes the
    // error state with the generic text, so the list never stays loading.
    QCoro::Task<> loadUnawaited();
    QCoro::Task<> applyFilters(PartyFilters filters);
    QCoro::Task<PartyPage> fetch(int page);

    PartyFilters m_filters;
    int m_page = 1;
    bool m_loadingMore = false;
    TimerHandle m_searchDebounce;
    quint64 m_generation = 0;
};

} // namespace orvane
