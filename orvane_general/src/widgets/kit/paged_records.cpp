/*
 * Assembles a paged list from a states view, a row list and a footer, and links them to the
 * functions given to setActions(). Scrolling, the footer's retry or the "show more" button leads
 * to loadMore(), which passes the request to the owner. The owner answers through showRows() or
 * one of the other show functions, which pick the face to display.
 */
#include "widgets/kit/paged_records.h"

#include "widgets/error_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/list_states.h"
#include "widgets/paged_list_footer.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace orvane {

// Three arrangements come from `showMore` and `scrolls`. Without a `showMore` key both flags are
// false and the list loads as it scrolls; with a key both are true; with a key and `scrolls`, only
// m_onRequest is true. m_fitsRows reads m_onRequest, so m_onRequest must stay declared before it.
PagedRecordsList::PagedRecordsList(const PagedRecordsSetup& setup, QAbstractItemModel* model,
                                   PagedRowDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_loadMoreDistance(setup.loadMoreDistance),
      m_onRequest(!setup.showMore.isEmpty()), m_fitsRows(m_onRequest && !setup.scrolls)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_states = new ListStates(setup.loading, this, setup.error, setup.empty);
    m_list = new PagedListView;
    m_list->setObjectName(setup.list);
    // Setting a model or a delegate on a view doesn't hand over ownership, so both are made
    // children of the list and die with it.
    model->setParent(m_list);
    m_list->setModel(model);
    delegate->setParent(m_list);
    m_list->setItemDelegate(delegate);
    // The footer's own callback is the retry of a failed page, hence true; the other callers pass
    // false.
    m_footer = new PagedListFooter([this] { loadMore(true); });
    if (!setup.footer.isEmpty())
        m_footer->setObjectName(setup.footer);
    connect(m_list, &PagedListView::rowChosen, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_open)
            m_open(index.row());
    });
    if (m_onRequest)
        m_footer->setOnShowMore(
            [this] {
                // Shows the loading state at the press; showRows() ends it when the answer comes.
                m_footer->setLoading(true);
                loadMore(false);
            },
            setup.showMore);
    if (!setup.loadMoreRetry.isEmpty())
        m_footer->setRetryWithMessage(setup.loadMoreRetry);
    if (m_fitsRows) {
        // As tall as its rows, the footer under them: the page it sits in scrolls.
        m_list->setFitsRows(true);
        auto* body = new QWidget;
        QVBoxLayout* column = bareColumn(body, 8);
        column->addWidget(m_list);
        column->addWidget(m_footer);
        m_states->setList(body);
    } else {
        m_list->setLoadMoreDistance(m_loadMoreDistance);
        m_list->setBottomPadding(setup.bottomPadding);
        m_list->setFooter(m_footer);
        if (!m_onRequest) {
            m_footer->setOnReachedEnd([this] { loadMore(false); });
            connect(m_list, &PagedListView::nearEnd, this, [this] {
                const QScrollBar* bar = m_list->verticalScrollBar();
                // With a maximum of 1000 and a distance of 200, loading starts from a value of
                // 800. When all rows fit, the maximum is 0 and the distance test alone would
                // always pass, so that case is excluded first.
                if (m_hasMore && bar->maximum() > 0 &&
                    bar->value() >= bar->maximum() - m_loadMoreDistance)
                    loadMore(false);
            });
        }
        m_states->setList(m_list);
    }
    // The spinner is the first face, so nothing looks empty before the first answer.
    m_states->showLoading();
    outer->addWidget(m_states);
}

void PagedRecordsList::setActions(std::function<void()> reload,
                                  std::function<void(bool retry)> loadMore,
                                  std::function<void(int row)> open)
{
    m_reload = std::move(reload);
    m_loadMore = std::move(loadMore);
    m_open = std::move(open);
}

void PagedRecordsList::loadMore(bool retry)
{
    // Until setActions() is called, a request does nothing.
    if (m_loadMore)
        m_loadMore(retry);
}

void PagedRecordsList::showLoading()
{
    m_states->showLoading();
}

void PagedRecordsList::showError(const QString& message)
{
    m_states->showError(new ErrorStateView(message, [this] {
        if (m_reload)
            m_reload();
    }));
}

void PagedRecordsList::setEmptyView(QWidget* view)
{
    m_states->setEmptyView(view);
}

void PagedRecordsList::showRows(int count, bool hasMore, bool loadMoreFailed, bool startedOver,
                                const QString& failure)
{
    // Stored before the list is scrolled or shown, as the nearEnd handler reads it.
    m_hasMore = hasMore;
    if (count == 0) {
        // Runs before the empty view shows, so it can still replace that view or its text.
        if (m_onEmpty)
            m_onEmpty();
        m_states->showEmpty();
        return;
    }
    // A further page adds rows below those shown; anything else starts the list over.
    if (startedOver && !m_fitsRows)
        m_list->scrollToTop();
    if (m_onRequest)
        m_footer->setLoading(false);
    m_footer->setState(hasMore, loadMoreFailed, failure);
    m_states->showList();
}

} // namespace orvane
