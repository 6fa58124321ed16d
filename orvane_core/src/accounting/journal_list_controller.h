#pragma once

#include "accounting/accounting_tools_exception.h"
#include "accounting/models/journal.h"
#include "api/paged_items.h"
#include "api/paged_list_controller.h"
#include "api/state_shape.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <variant>
#include <vector>

namespace orvane {

struct JournalListLoading
{
    friend bool operator==(const JournalListLoading&, const JournalListLoading&) = default;
};

// Every page loaded so far, in the server's order.
struct JournalListLoaded
{
    PagedItems<JournalEntry> entries;
    bool hasMore = false;
    bool loadMoreFailed = false;
    // The failed next page's message, shown with its retry.
    QString loadMoreError;

    friend bool operator==(const JournalListLoaded&, const JournalListLoaded&) = default;
};

struct JournalListError
{
    QString message;

    friend bool operator==(const JournalListError&, const JournalListError&) = default;
};

using JournalListState = std::variant<JournalListLoading, JournalListLoaded, JournalListError>;

// One page of the journal as the paged list takes it.
struct JournalListPage
{
    std::vector<JournalEntry> data;
    bool hasMore = false;
};

struct JournalListShape : ListShape<JournalListLoading, JournalListLoaded, JournalListError,
                                    JournalListPage, AccountingToolsException>
{
    static Loaded firstPage(Page page) { return firstPageOf(&Loaded::entries, std::move(page)); }
    // Every entry of the page as the server sent it, an id already shown included: the journal
    // is the server's record, so a page is never thinned against the pages before it.
    static void appendPage(Loaded& list, Page page)
    {
        list.entries = list.entries.appended(std::move(page.data));
        list.hasMore = page.hasMore;
    }
};

// The journal of the active business, page by page, optionally only the manual entries. A change
// of the filter starts over at once, even while a page is on its way: that page's answer never
// reaches the state, so the chip and the list always agree.
class JournalListController : public PagedListController<JournalListShape>
{
public:
    JournalListState build(Ref& ref) override;

    // Page 1 through the loading state. An AccountingToolsException ends in the error state; any
    // other failure ends there with the generic text.
    QCoro::Task<> reload() { return loadFirstPageUnawaited(); }
    QCoro::Task<> loadMore(bool retry = false);
    QCoro::Task<> setManualOnly(bool manualOnly);
    bool manualOnly() const { return m_manualOnly; }

private:
    QCoro::Task<JournalListPage> fetch(int page) override;

    bool m_manualOnly = false;
};

} // namespace orvane
