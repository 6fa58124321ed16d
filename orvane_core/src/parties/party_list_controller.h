#pragma once

#include "api/paged_list_controller.h"
#include "api/state_shape.h"
#include "foundation/invoicing_exception.h"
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
    PagedItems<Party> items;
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

struct PartyListShape
    : ListShape<PartyListLoading, PartyListLoaded, PartyListError, PartyPage, InvoicingException>
{
    static Loaded firstPage(Page page) { return firstPageOf(&Loaded::items, std::move(page)); }
    static void appendPage(Loaded& list, Page page)
    {
        appendPageTo(list, &Loaded::items, std::move(page));
    }
};

// The party list with its filters, page by page. Only the latest page-1 load reaches the state
// (a further page started before it is dropped too); one further page at a time; typing costs
// one load per pause. An invalidation builds the same controller again, so filters survive.
class PartyListController : public PagedListController<PartyListShape>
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
    QCoro::Task<> loadMore(bool retry = false) { return loadNextPage(retry); }

    const PartyFilters& filters() const { return m_filters; }

private:
    QCoro::Task<> applyFilters(PartyFilters filters);
    QCoro::Task<PartyPage> fetch(int page) override;

    PartyFilters m_filters;
    TimerHandle m_searchDebounce;
};

} // namespace orvane
