#pragma once

#include "api/paged_list_controller.h"
#include "api/state_shape.h"
#include "platform/providers/providers.h"
#include "treasury/cheque_repository.h"
#include "treasury/treasury_exception.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHashFunctions>

#include <optional>
#include <variant>
#include <vector>

namespace orvane {

// The filter that keys one cheque list. Dates compare as the moment and its time zone together:
// local midnight and the same instant in UTC are different keys.
struct ChequeListQuery
{
    std::optional<ChequeDirection> direction;
    std::optional<ChequeStatus> status;
    std::optional<qint64> partyId;
    std::optional<QDateTime> dueBefore;
    std::optional<QDateTime> dueAfter;
    std::optional<QString> search;

    // Cheques in hand due before local midnight of now's day plus three days. Made on another
    // day, it is another key.
    static ChequeListQuery dueSoon(const QDateTime& now);

    friend bool operator==(const ChequeListQuery& a, const ChequeListQuery& b);
};

size_t qHash(const ChequeListQuery& query, size_t seed = 0);

struct ChequeListLoading
{
    bool operator==(const ChequeListLoading&) const = default;
};

// Every page loaded so far, in the server's order.
struct ChequeListLoaded
{
    PagedItems<Cheque> cheques;
    bool hasMore = false;
    // The last attempt at the next page failed; only an explicit retry tries again.
    bool loadMoreFailed = false;

    bool operator==(const ChequeListLoaded&) const = default;
};

struct ChequeListError
{
    QString message;

    bool operator==(const ChequeListError&) const = default;
};

using ChequeListState = std::variant<ChequeListLoading, ChequeListLoaded, ChequeListError>;

struct ChequeListShape
    : ListShape<ChequeListLoading, ChequeListLoaded, ChequeListError, ChequePage, TreasuryException>
{
    static Loaded firstPage(Page page) { return firstPageOf(&Loaded::cheques, std::move(page)); }
    static void appendPage(Loaded& list, Page page)
    {
        appendPageTo(list, &Loaded::cheques, std::move(page));
    }
};

// One cheque list: the key's filters on the first build, the user's changes after that, so an
// invalidation reloads what the user last chose. Only the latest first-page load reaches the
// state; one next page at a time.
class ChequeListController : public PagedListController<ChequeListShape>
{
public:
    explicit ChequeListController(ChequeListQuery key);

    ChequeListState build(Ref& ref) override;

    // Page 1 through the loading state. A TreasuryException ends in the error state; any other
    // failure reaches the caller.
    QCoro::Task<> reload() { return loadFirstPage(); }
    QCoro::Task<> loadMore(bool retry = false) { return loadNextPage(retry); }

    // Each sets its filter and reloads, even when the value did not change.
    QCoro::Task<> filterByDirection(std::optional<ChequeDirection> direction);
    QCoro::Task<> filterByStatus(std::optional<ChequeStatus> status);
    QCoro::Task<> filterDueRange(std::optional<QDateTime> from, std::optional<QDateTime> to);
    // Trimmed; blank means none. Reloads only when the text changes.
    QCoro::Task<> search(QString text);

    // The current filters.
    ChequeListQuery query() const { return m_filters; }

private:
    QCoro::Task<ChequePage> fetch(int page) override;

    ChequeListQuery m_key;
    ChequeListQuery m_filters;
    bool m_filtersTaken = false;
};

} // namespace orvane
