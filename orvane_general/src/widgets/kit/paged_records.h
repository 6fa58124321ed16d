#pragma once

// A paged list of records as a list page or a tab shows it: a spinner while page 1 loads, the
// error with its retry, an empty view, then the painted rows (a model/view list with the screen's
// row delegate) and after them the paged list's footer. Further pages come as the list is
// scrolled near its end, or on a "show more" button for a list as tall as its rows inside a page
// that scrolls. A row opens on a click or Enter.
// A screen gives its keys, model, delegate and loads, and hands each state of its controller to
// show*().

#include "api/paged_items.h"
#include "widgets/paged_list_view.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <variant>

namespace orvane {

class ListStates;
class PagedListFooter;

// A list page's column of records is no wider.
inline constexpr int kListPageMaxWidth = 960;

struct PagedRecordsSetup
{
    QString list;    // the list's key
    QString loading; // the spinner's
    QString footer;  // the footer's, when a screen names it
    // The error's and the empty view's hosts, when a screen names them.
    QString error;
    QString empty;
    // The "show more" button's key: with one, the list asks for a further page on request and
    // is as tall as its rows, inside a page that scrolls, unless `scrolls`; without, it scrolls
    // by itself and asks when scrolled closer than `loadMoreDistance` to its end.
    QString showMore;
    bool scrolls = false;
    // The key of a failed further page's retry that reads the failure's message, when it says
    // one.
    QString loadMoreRetry;
    int loadMoreDistance = 200;
    int bottomPadding = 0;
};

// The keys of a paged list and of its parts, each named after the list's own: "<list>-loading"
// for its spinner, "<list>-footer" for its footer and "<list>-load-more" for its "show more"
// button.
struct PagedListKeys
{
    explicit PagedListKeys(const QString& key)
        : list(key), loading(key + QStringLiteral("-loading")),
          footer(key + QStringLiteral("-footer")), loadMore(key + QStringLiteral("-load-more"))
    {
    }

    // A list that scrolls by itself, its footer named.
    PagedRecordsSetup scrolling(int bottomPadding = 0) const
    {
        return {.list = list, .loading = loading, .footer = footer, .bottomPadding = bottomPadding};
    }
    // A list as tall as its rows inside a page that scrolls, a further page on request.
    PagedRecordsSetup onRequest() const
    {
        return {.list = list, .loading = loading, .showMore = loadMore};
    }

    QString list, loading, footer, loadMore;
};

class PagedRecordsList : public QWidget
{
    Q_OBJECT

public:
    PagedRecordsList(const PagedRecordsSetup& setup, QAbstractItemModel* model,
                     PagedRowDelegate* delegate, QWidget* parent = nullptr);

    // `reload` reads page 1 again (the error's retry); `loadMore` asks for the next page,
    // `retry` after a failed one; `open` opens the record of a row.
    void setActions(std::function<void()> reload, std::function<void(bool retry)> loadMore,
                    std::function<void(int row)> open);

    void showLoading();
    void showError(const QString& message);
    // Replaces the view shown for no records, without showing it.
    void setEmptyView(QWidget* view);
    // Runs each time the list comes back empty, before the empty view shows: its text can
    // follow the filters.
    void setOnEmpty(std::function<void()> refresh) { m_onEmpty = std::move(refresh); }

    PagedListView* list() const { return m_list; }
    ListStates* states() const { return m_states; }
    PagedListFooter* footer() const { return m_footer; }

protected:
    // The model holds `count` records now; `startedOver` when they are not the rows shown before
    // with more after them.
    void showRows(int count, bool hasMore, bool loadMoreFailed, bool startedOver,
                  const QString& failure);

private:
    void loadMore(bool retry);

    std::function<void()> m_reload;
    std::function<void(bool)> m_loadMore;
    std::function<void(int)> m_open;
    std::function<void()> m_onEmpty;
    ListStates* m_states = nullptr;
    PagedListView* m_list = nullptr;
    PagedListFooter* m_footer = nullptr;
    int m_loadMoreDistance = 0;
    bool m_onRequest = false;
    bool m_fitsRows = false;
    bool m_hasMore = false;
};

// The list of records of one type, in the rows of `model`.
template<typename Item> class PagedRecords final : public PagedRecordsList
{
public:
    PagedRecords(const PagedRecordsSetup& setup, PagedRowsModel<Item>* model,
                 PagedRowDelegate* delegate, QWidget* parent = nullptr)
        : PagedRecordsList(setup, model, delegate, parent), m_model(model)
    {
    }

    // `failure`: what a failed further page says, for a retry that reads it.
    void show(const PagedItems<Item>& items, bool hasMore, bool loadMoreFailed,
              const QString& failure = {})
    {
        const bool startedOver = m_model->setItems(items);
        showRows(int(items.size()), hasMore, loadMoreFailed, startedOver, failure);
    }
    // Draws a controller's state: its loading, error ({message}) and loaded faces, whose records
    // `items(loaded)` gives.
    template<typename State, typename Items> void showState(const State& state, Items items)
    {
        std::visit(
            [&](const auto& face) {
                if constexpr (requires { face.loadMoreError; })
                    show(items(face), face.hasMore, face.loadMoreFailed, face.loadMoreError);
                else if constexpr (requires { face.hasMore; })
                    show(items(face), face.hasMore, face.loadMoreFailed);
                else if constexpr (requires { face.message; })
                    showError(face.message);
                else
                    showLoading();
            },
            state);
    }
    const Item& item(int row) const { return m_model->item(row); }
    PagedRowsModel<Item>* model() const { return m_model; }

private:
    PagedRowsModel<Item>* m_model = nullptr;
};

} // namespace orvane
