/*
 * Builds the scrolling column of the sheet and swaps its middle between loading, error, empty and
 * list faces through `m_states`. The header's `show()` picks `showLoading()`, `showError()` or
 * `showRows()` from the state it is given, and the buttons start `reload()` or `loadMore()`, which
 * run the functions stored by `setLoads()`. Those tasks return no data: new rows or an error are
 * drawn by the next `show()`. `m_shown` counts the cards already drawn, so a further page only
 * appends.
 */
#include "widgets/paged_sheet_body.h"

#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/list_states.h"
#include "widgets/paged_list_footer.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

PagedSheetBody::PagedSheetBody(PagedSheetKeys keys, const QString& title, QString emptyText,
                               QWidget* parent)
    : QWidget(parent), m_keys(std::move(keys)), m_emptyText(std::move(emptyText))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(m_keys.list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(8);
    auto* heading = new QLabel(title, content);
    heading->setObjectName(m_keys.title);
    heading->setWordWrap(true);
    heading->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
    column->addWidget(heading);

    m_states = new ListStates(m_keys.loading, content);
    auto* list = new QWidget;
    QVBoxLayout* rows = bareColumn(list, 8);
    // Cards go into a layout of their own, nested before the footer, so appended ones stay above
    // the footer without any index to work out.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    rows->addLayout(m_cards);
    // The callbacks look up `m_loadMore` when they run, so the footer can be built before
    // `setLoads()` is called.
    m_footer = new PagedListFooter([this] { runDetached(loadMore(true)); }, list);
    m_footer->setRetryWithMessage(m_keys.retry);
    m_footer->setOnShowMore([this] { runDetached(loadMore(false)); }, m_keys.more);
    rows->addWidget(m_footer);
    rows->addStretch(1);
    m_states->setList(list);
    m_states->showLoading();
    column->addWidget(m_states);
    column->addStretch(1);
    scroll->setWidget(content);
}

void PagedSheetBody::setLoads(std::function<QCoro::Task<>()> reload,
                              std::function<QCoro::Task<>(bool retry)> loadMore)
{
    m_reload = std::move(reload);
    m_loadMore = std::move(loadMore);
}

void PagedSheetBody::clearCards()
{
    clearLayout(m_cards);
    // Must be reset together with the layout: `m_shown` is also the index of the next record to
    // draw.
    m_shown = 0;
}

bool PagedSheetBody::isLoading() const
{
    return m_loadingFirst || m_loadingMore;
}

void PagedSheetBody::showLoading()
{
    m_loadingFirst = true;
    clearCards();
    m_states->showLoading();
}

void PagedSheetBody::showError(const QString& message)
{
    m_loadingFirst = false;
    clearCards();
    auto* view = new QWidget;
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    auto* retry = new QPushButton(message + PagedListFooter::kRetryAfterMessage);
    retry->setObjectName(m_keys.retry);
    retry->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(retry, &QPushButton::clicked, this, [this] { runDetached(reload()); });
    row->addWidget(retry, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_states->showError(view);
}

// Draws only the records from `m_shown` up: with 20 cards and a count of 40 it makes cards 20 to
// 39. A smaller count, say 10, means another list, so the cards go and 0 to 9 are drawn anew. A
// record changed in place keeps its old card until `clearCards()`.
void PagedSheetBody::showRows(std::size_t count, bool hasMore, bool loadMoreFailed,
                              const QString& failure,
                              const std::function<QWidget*(std::size_t)>& card)
{
    m_loadingFirst = false;
    if (count < m_shown)
        clearCards();
    for (; m_shown < count; ++m_shown) {
        QWidget* added = card(m_shown);
        m_cards->addWidget(added);
        added->show();
    }
    m_footer->setState(hasMore, loadMoreFailed, failure);
    if (count > 0) {
        m_states->showList();
        return;
    }
    auto* empty = new QLabel(m_emptyText);
    empty->setObjectName(m_keys.empty);
    empty->setAlignment(Qt::AlignCenter);
    empty->setProperty("orvaneTone", QStringLiteral("variant"));
    empty->setContentsMargins(0, 24, 0, 24);
    m_states->setEmptyView(empty);
    m_states->showEmpty();
}

QCoro::Task<> PagedSheetBody::reload()
{
    try {
        if (m_reload)
            co_await guarded(this, m_reload());
    } catch (...) {
        // The controller's state tells every failure; nobody awaits this.
    }
}

// A call while a page is on its way, or before `setLoads()`, does nothing. The flag is set before
// the first suspension, so a second click already finds it.
QCoro::Task<> PagedSheetBody::loadMore(bool retry)
{
    if (m_loadingMore || !m_loadMore)
        co_return;
    try {
        m_loadingMore = true;
        m_footer->setLoading(true);
        co_await guarded(this, m_loadMore(retry));
    } catch (...) {
        // As above: a failed page marks the list.
    }
    // Outside the try, so a failed page also ends the spinner and lets the retry through.
    m_loadingMore = false;
    m_footer->setLoading(false);
}

} // namespace orvane
