#pragma once

// A list the server gives page by page, as every area's list controllers load it: page 1 through
// the loading state, later pages appended one at a time, and only the answers of the latest
// whole-list load reaching the state (an older load's or a dropped one's are ignored).
//
// A controller derives from PagedListController<Shape> and says in Shape what its states and
// pages are:
//
//   struct Shape {
//       using State = ...;    // std::variant<Loading, Loaded, Error>
//       using Loading = ...;  // default-constructible
//       using Loaded = ...;   // with `bool hasMore` and `bool loadMoreFailed`
//       using Error = ...;    // constructible from the message
//       using Page = ...;     // one answer
//       using Failure = ...;  // the area's exception, with message(): it ends in the error state
//       static Loaded firstPage(Page page);
//       static void appendPage(Loaded& list, Page page); // also sets hasMore
//   };
//
// ListShape (api/state_shape.h) spells the type names; firstPageOf / appendPageTo fill in the
// last two for the usual Loaded { items, hasMore, loadMoreFailed } over a Page { data, hasMore };
// records need an `id`.

#include "api/connection_status.h"
#include "api/paged_items.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

#include <iterator>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

template<typename Loaded, typename Items, typename Page>
Loaded firstPageOf(Items Loaded::*items, Page page)
{
    Loaded list{};
    list.*items = std::move(page.data);
    list.hasMore = page.hasMore;
    return list;
}

// The records of a further page that are not shown yet, each once. A record created between two
// pages pushes one already shown onto the next page; it must not be shown twice.
template<typename Shown, typename T>
std::vector<T> unseenOf(const Shown& shown, std::vector<T> more)
{
    using Id = std::decay_t<decltype(more.front().id)>;
    // A set of the page's few ids, not of every record shown: the list is only scanned.
    std::unordered_set<Id> arriving;
    arriving.reserve(more.size());
    for (const auto& item : more)
        arriving.insert(item.id);
    std::unordered_set<Id> taken;
    taken.reserve(more.size());
    for (const auto& item : shown)
        if (arriving.contains(item.id))
            taken.insert(item.id);
    std::erase_if(more, [&](const T& item) { return !taken.insert(item.id).second; });
    return more;
}

// Appends the records of a further page that are not shown yet.
template<typename T> void appendUnseen(std::vector<T>& into, std::vector<T> more)
{
    for (T& item : unseenOf(into, std::move(more)))
        into.push_back(std::move(item));
}

// The same as a new last page: the pages shown are shared, not copied.
template<typename T> void appendUnseen(PagedItems<T>& into, std::vector<T> more)
{
    into = into.appended(unseenOf(into, std::move(more)));
}

template<typename Loaded, typename Items, typename Page>
void appendPageTo(Loaded& list, Items Loaded::*items, Page page)
{
    appendUnseen(list.*items, std::move(page.data));
    list.hasMore = page.hasMore;
}

template<typename Shape, typename Base = Notifier<typename Shape::State>>
class PagedListController : public Base
{
public:
    using State = typename Shape::State;
    using Page = typename Shape::Page;
    using Loaded = typename Shape::Loaded;

    // The last page loaded.
    int page() const { return m_page; }

protected:
    // One page of the list as the controller's filters ask for it.
    virtual QCoro::Task<Page> fetch(int page) = 0;

    // Page 1 through the loading state. Shape::Failure ends in the error state with its
    // message; any other failure reaches the caller.
    QCoro::Task<> loadFirstPage()
    {
        const quint64 generation = ++m_generation;
        this->setState(typename Shape::Loading{});
        m_page = 1;
        Page first;
        try {
            first = co_await this->guarded(fetch(1));
        } catch (const typename Shape::Failure& error) {
            if (generation == m_generation)
                this->setState(typename Shape::Error{error.message()});
            co_return;
        }
        if (generation != m_generation)
            co_return;
        this->setState(Shape::firstPage(std::move(first)));
    }

    // loadFirstPage() for callers that do not await it (after a build, a search, a switch): any
    // other failure becomes the error state with the generic text, so the list never stays
    // loading.
    QCoro::Task<> loadFirstPageUnawaited()
    {
        QCoro::Task<> loading = loadFirstPage();
        // loadFirstPage() has taken its generation before its first wait.
        const quint64 generation = m_generation;
        try {
            co_await this->guarded(std::move(loading));
        } catch (...) {
            if (generation != m_generation)
                co_return;
            try {
                this->setState(typename Shape::Error{genericFallbackText()});
            } catch (...) {
                // A listener threw; nobody awaits this load.
            }
        }
    }

    // Page 1 behind the list on screen (a load when nothing is loaded). Never fails: a failed
    // refresh leaves the list as it was.
    QCoro::Task<> refreshFirstPage()
    {
        try {
            if (!std::holds_alternative<Loaded>(this->state())) {
                co_await this->guarded(loadFirstPageUnawaited());
                co_return;
            }
            const quint64 generation = ++m_generation;
            Page first = co_await this->guarded(fetch(1));
            if (generation != m_generation)
                co_return;
            m_page = 1;
            this->setState(Shape::firstPage(std::move(first)));
        } catch (...) {
            // A background refresh that fails keeps the list on screen as it was.
        }
    }

    // Answers still on their way, first pages and next pages alike, will not reach the state.
    void supersedeLoads() { ++m_generation; }

    // Appends the next page, one at a time. After a failed next page (Shape::Failure, which
    // marks the list) only `retry` tries again; other failures reach the caller.
    QCoro::Task<> loadNextPage(bool retry)
    {
        if (m_loadingMore)
            co_return;
        const auto* current = std::get_if<Loaded>(&this->state());
        if (!current || !current->hasMore || (current->loadMoreFailed && !retry))
            co_return;

        m_loadingMore = true;
        const quint64 generation = m_generation;
        const int next = m_page + 1;
        Page more;
        try {
            more = co_await this->guarded(fetch(next));
        } catch (const typename Shape::Failure& error) {
            m_loadingMore = false;
            if (generation == m_generation) {
                if (const auto* now = std::get_if<Loaded>(&this->state())) {
                    Loaded marked = *now;
                    marked.loadMoreFailed = true;
                    if constexpr (requires { marked.loadMoreError = error.message(); })
                        marked.loadMoreError = error.message();
                    this->setState(std::move(marked));
                }
            }
            co_return;
        } catch (...) {
            m_loadingMore = false;
            throw;
        }
        m_loadingMore = false;
        if (generation != m_generation)
            co_return;
        // The list as it is now, not as it was when the page was asked for: a record changed or
        // removed meanwhile stays so. Copying it shares its pages.
        const auto* now = std::get_if<Loaded>(&this->state());
        if (!now)
            co_return;
        Loaded grown = *now;
        m_page = next;
        Shape::appendPage(grown, std::move(more));
        grown.loadMoreFailed = false;
        if constexpr (requires { grown.loadMoreError.clear(); })
            grown.loadMoreError.clear();
        this->setState(std::move(grown));
    }

private:
    int m_page = 1;
    bool m_loadingMore = false;
    quint64 m_generation = 0;
};

} // namespace orvane
