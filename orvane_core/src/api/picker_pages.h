#pragma once

// The loads behind a picker's list. A first page supersedes a further page on its way; a
// further page is appended without repeats, and when it fails the list keeps "more to load" and
// is marked failed rather than ended; only the answer of the latest view is applied. The picker
// keeps its state (loading, loadingMore, error, items, page, hasMore, loadMoreFailed), its
// generation counter, and the request itself (`fetch(page)` gives the page's task). Nothing
// resumes after `owner` is gone.

#include "api/paged_list_controller.h"
#include "platform/async/guarded.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <utility>

namespace orvane {

// Whether a further page may start: none is on its way, there is more, and after a failed one
// only an explicit retry tries again.
template<typename State> bool pickerMayLoadMore(const State& state, bool retry)
{
    if (state.loadingMore || !state.hasMore || state.loading)
        return false;
    return !state.loadMoreFailed || retry;
}

// A first page's `items` in place of the list, the rest of the state back at page 1.
template<typename State, typename Items>
void applyPickerFirstPage(State& state, Items items, bool hasMore)
{
    state.items = std::move(items);
    state.page = 1;
    state.hasMore = hasMore;
    state.loading = false;
    state.loadingMore = false;
    state.loadMoreFailed = false;
    state.error.reset();
}

// `apply(page)` writes a first page into the state; `changed()` tells the picker's listeners.
// `Failure` is the area's exception, whose message the list shows; any other failure shows
// `unexpected`.
template<typename Failure, typename State, typename Fetch, typename Apply, typename Changed>
QCoro::Task<> loadPickerFirstPage(const QObject* owner, quint64& generation, State& state,
                                  Fetch fetch, Apply apply, Changed changed, QString unexpected)
{
    const quint64 mine = ++generation;
    state.loading = true;
    state.loadingMore = false;
    state.error.reset();
    changed();
    try {
        auto page = co_await guarded(owner, fetch(1));
        if (mine != generation)
            co_return;
        apply(std::move(page));
    } catch (const Failure& error) {
        if (mine != generation)
            co_return;
        state.loading = false;
        state.error = error.message();
    } catch (...) {
        if (mine != generation)
            co_return;
        state.loading = false;
        state.error = std::move(unexpected);
    }
    changed();
}

// `keep(items)` gives the items of a further page the list shows.
template<typename State, typename Fetch, typename Keep, typename Changed>
QCoro::Task<> loadPickerNextPage(const QObject* owner, const quint64& generation, State& state,
                                 Fetch fetch, Keep keep, Changed changed)
{
    const quint64 mine = generation;
    state.loadingMore = true;
    changed();
    try {
        auto page = co_await guarded(owner, fetch(state.page + 1));
        if (mine != generation)
            co_return;
        appendUnseen(state.items, keep(std::move(page.data)));
        state.page += 1;
        state.hasMore = page.hasMore;
        state.loadMoreFailed = false;
    } catch (...) {
        if (mine != generation)
            co_return;
        state.loadMoreFailed = true;
    }
    state.loadingMore = false;
    changed();
}

} // namespace orvane
