#pragma once

#include "api/paged_list_controller.h"
#include "api/state_shape.h"
#include "foundation/invoicing_exception.h"
#include "parties/party_repository.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHashFunctions>

#include <iterator>
#include <optional>
#include <variant>
#include <vector>

namespace orvane {

// The key of one statement: a party between two optional local calendar dates.
struct PartyStatementQuery
{
    qint64 partyId = 0;
    std::optional<QDate> from;
    std::optional<QDate> to;

    friend bool operator==(const PartyStatementQuery&, const PartyStatementQuery&) = default;
};

size_t qHash(const PartyStatementQuery& query, size_t seed = 0);

struct PartyStatementLoading
{
    bool operator==(const PartyStatementLoading&) const = default;
};

// The balances are page 1's: later pages' balances are ignored.
struct PartyStatementLoaded
{
    qint64 openingBalance = 0;
    qint64 closingBalance = 0;
    PagedItems<PartyStatementRow> rows;
    bool hasMore = false;
    bool loadMoreFailed = false;

    bool operator==(const PartyStatementLoaded&) const = default;
};

struct PartyStatementError
{
    QString message;

    bool operator==(const PartyStatementError&) const = default;
};

using PartyStatementState =
    std::variant<PartyStatementLoading, PartyStatementLoaded, PartyStatementError>;

struct PartyStatementShape : ListShape<PartyStatementLoading, PartyStatementLoaded,
                                       PartyStatementError, PartyStatementPage, InvoicingException>
{
    static Loaded firstPage(Page page)
    {
        return Loaded{page.openingBalance, page.closingBalance, std::move(page.rows), page.hasMore,
                      false};
    }
    static void appendPage(Loaded& list, Page page)
    {
        list.rows = list.rows.appended(std::move(page.rows));
        list.hasMore = page.hasMore;
    }
};

// One party's statement, page by page. The client computes no balance: all come from the server.
// Only the latest load reaches the state; one further page at a time.
class PartyStatementController : public PagedListController<PartyStatementShape>
{
public:
    explicit PartyStatementController(PartyStatementQuery query) : m_query(std::move(query)) {}

    PartyStatementState build(Ref& ref) override;

    // From page 1 through the loading state; also the retry of the error view. An
    // InvoicingException becomes the error state; any other failure reaches the caller.
    QCoro::Task<> load() { return loadFirstPage(); }
    QCoro::Task<> loadMore(bool retry = false) { return loadNextPage(retry); }

    const PartyStatementQuery& query() const { return m_query; }

private:
    QCoro::Task<PartyStatementPage> fetch(int page) override;

    PartyStatementQuery m_query;
};

} // namespace orvane
