/*
 * Shows the cheques as a filtered, paged list, with a section above it for those due soon. Both
 * read chequeListControllerProvider, but under different keys: the default query for the main list
 * and m_dueSoonQuery for the section, so the filters move one and leave the other alone. A filter
 * change is first stored in m_filter, the page's own copy that the chips and the empty view read,
 * and then sent to the controller, whose new state returns through the subscription to
 * showListState(). The two copies have to be changed together.
 */
#include "features/treasury/cheque_list_page.h"

#include "features/treasury/cheque_list_rows.h"
#include "formatting/formatting_providers.h"
#include "foundation/foundation_providers.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "platform/ui/after_next_frame.h"
#include "platform/ui/detached.h"
#include "treasury/cheque_display.h"
#include "treasury/treasury_providers.h"
#include "widgets/catalog_chip.h"
#include "widgets/chip_strip.h"
#include "widgets/empty_state_view.h"
#include "widgets/feature_entries.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/list_page_header.h"
#include "widgets/kit/paged_records.h"
#include "widgets/list_search_bar.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The day is the local one, not that of the stored zone: 20:30 UTC at an offset of +3:30 is 00:00
// of the next day, so the next day is returned. No moment gives no day.
std::optional<QDate> chequeDayOf(const std::optional<QDateTime>& moment)
{
    if (!moment)
        return std::nullopt;
    return moment->toLocalTime().date();
}

// Gives the day's first local moment, so chequeDayOf() leads back to the same day. startOfDay()
// also handles zones where a clock change skips midnight and 00:00 does not exist.
std::optional<QDateTime> chequeStartOf(const std::optional<QDate>& day)
{
    if (!day)
        return std::nullopt;
    return day->startOfDay();
}

} // namespace

// The key is built from the wire name, not the label on the chip, so rewording the label leaves it
// unchanged.
QString ChequeListPage::directionChipKey(ChequeDirection direction)
{
    return QStringLiteral("cheque-direction-chip-") + toWire(direction);
}

QString ChequeListPage::statusChipKey(ChequeStatus status)
{
    return QStringLiteral("cheque-status-chip-") + toWire(status);
}

ChequeListPage::ChequeListPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_clock(*container.read(clockProvider))
{
    // The list and its filter outlive the page: it comes back as the user left it.
    m_filter = list().query();
    // The query is the key of the due-soon provider, so it is worked out once and kept. The
    // listener, showDueSoon() and refresh() must pass this same value; a query made from a later
    // time could address a different controller.
    m_dueSoonQuery = ChequeListQuery::dueSoon(m_clock.now());
    // The models and delegates get a function instead of a fixed time, so they can ask again on a
    // page that stays open. It holds a pointer, so the clock must outlive them.
    const auto now = [clock = &m_clock] { return clock->now(); };

    auto* column = bareColumn(this, 0);
    auto* bar = new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this);
    addHeaderAddButton(bar, kAddText, kAddKey, [this] { openNew(); });
    column->addWidget(bar);

    auto* main = new QWidget;
    auto* mainColumn = new QVBoxLayout(main);
    const OrvaneTokens& tokens = orvaneTokens();
    mainColumn->setContentsMargins(int(tokens.spaceLg), int(tokens.spaceMd), int(tokens.spaceLg),
                                   0);
    mainColumn->setSpacing(int(tokens.spaceSm));

    // The due-soon section: shown only while its list has cheques.
    auto* dueSoonBody = new QWidget;
    auto* dueSoonColumn = bareColumn(dueSoonBody, 4);
    auto* header = new QHBoxLayout;
    auto* clockIcon = new QLabel(dueSoonBody);
    clockIcon->setPixmap(
        materialIcon(QStringLiteral("schedule"),
                     chequeStatusColor(currentOrvaneTheme().scheme, ChequeStatus::deposited), 20)
            .pixmap(20, 20));
    auto* heading = new QLabel(QStringLiteral("نزدیک به سررسید"), dueSoonBody);
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    header->addWidget(clockIcon);
    header->addWidget(heading, 1);
    dueSoonColumn->addLayout(header);
    m_dueSoonList = new PagedListView(dueSoonBody);
    m_dueSoonList->setObjectName(kDueSoonListKey);
    m_dueSoonList->setAccessibleName(QStringLiteral("نزدیک به سررسید"));
    m_dueSoonRows = ChequeTileDelegate::makeModel(true, now, m_dueSoonList);
    m_dueSoonList->setModel(m_dueSoonRows);
    m_dueSoonDelegate = ChequeTileDelegate::make(*m_dueSoonRows, true, now, m_dueSoonList);
    m_dueSoonList->setItemDelegate(m_dueSoonDelegate);
    // An expanded section stops growing at eight rows, so a longer list needs a scroll bar of its
    // own.
    m_dueSoonList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_dueSoonList, &PagedListView::rowChosen, this,
            [this](const QModelIndex& index) { openCheque(m_dueSoonRows->item(index.row()).id); });
    dueSoonColumn->addWidget(m_dueSoonList);
    m_dueSoonToggle = new QPushButton(dueSoonBody);
    m_dueSoonToggle->setObjectName(kDueSoonToggleKey);
    m_dueSoonToggle->setProperty("orvaneVariant", QStringLiteral("text"));
    // Folding or unfolding starts no request: showDueSoon() lays out again what the controller
    // already holds.
    connect(m_dueSoonToggle, &QPushButton::clicked, this, [this] {
        m_dueSoonExpanded = !m_dueSoonExpanded;
        showDueSoon();
    });
    dueSoonColumn->addWidget(m_dueSoonToggle, 0, Qt::AlignLeading);
    m_dueSoon = new SoftCard(dueSoonBody, main);
    m_dueSoon->setObjectName(kDueSoonKey);
    // No shadow: a drop shadow over a scrolling view fights the view for its painter.
    m_dueSoon->setFlat(true);
    // Hidden from the start, so that no empty card shows before showDueSoon() has found cheques.
    m_dueSoon->hide();
    mainColumn->addWidget(m_dueSoon);

    // The bar starts with the text and, below, the dates of m_filter. Without them, a page opened
    // again would show blank fields over a list that is still filtered.
    m_search = new ListSearchBar(
        m_clock, kSearchLabel, m_filter.search.value_or(QString()),
        [this](const QString& text) { onSearch(text); }, main);
    m_search->setDateRange(
        chequeDayOf(m_filter.dueAfter), chequeDayOf(m_filter.dueBefore),
        QStringLiteral("سررسید از"), QStringLiteral("سررسید تا"),
        [this](std::optional<QDate> from, std::optional<QDate> to) { onRangeChanged(from, to); });
    mainColumn->addWidget(m_search);
    mainColumn->addWidget(buildChips());

    auto* model = ChequeTileDelegate::makeModel(false, now, nullptr);
    m_delegate = ChequeTileDelegate::make(*model, false, now);
    m_records = new PagedRecords<Cheque>({.list = kListKey,
                                          .loading = kLoadingKey,
                                          .footer = kFooterKey,
                                          .bottomPadding = int(tokens.spaceLg)},
                                         model, m_delegate, main);
    m_list = m_records->list();
    m_list->setAccessibleName(kTitle);
    m_list->setSearchField(m_search->field());
    m_records->setActions([this] { runDetached(list().reload()); },
                          [this](bool retry) { runDetached(list().loadMore(retry)); },
                          [this](int row) { openCheque(m_records->item(row).id); });
    // The empty view is chosen when it is needed, because its text and its button depend on the
    // filter at that moment.
    m_records->setOnEmpty([this] { refreshEmptyView(); });
    mainColumn->addWidget(m_records, 1);

    auto* center = new ResponsiveCenter(main, kListPageMaxWidth, this);
    // Table rows take the width that cards would leave empty.
    center->setExpandedMaxWidth(kTableListWidth);
    column->addWidget(center, 1);

    const auto followMoney = [this](const MoneyFormatter& money) {
        m_delegate->setMoneyFormatter(money);
        m_dueSoonDelegate->setMoneyFormatter(money);
        m_list->viewport()->update();
        m_dueSoonList->viewport()->update();
    };
    // Both delegates and both lists must exist by now, because the listener fires at once. This
    // gives the delegates their formatter before the first rows are shown below. A later change of
    // money format leaves the rows as they are and needs just a repaint.
    m_moneySubscription = m_container.listen(
        moneyFormatterProvider,
        [followMoney](const auto&, const MoneyFormatter& money) { followMoney(money); },
        FireImmediately::yes);

    // The chips were built without a choice; this marks the ones that match the filter the
    // controller kept.
    refreshChips();
    m_listSubscription = m_container.listen(
        chequeListControllerProvider(ChequeListQuery()),
        [this](const auto&, const ChequeListState& next) { showListState(next); });
    m_dueSoonSubscription =
        m_container.listen(chequeListControllerProvider(m_dueSoonQuery),
                           [this](const auto&, const ChequeListState&) { showDueSoon(); });
    // The two list listeners are not told to fire immediately, so the present state is drawn by
    // hand. A list that is already loaded then appears without waiting for its next change.
    showListState(m_container.read(chequeListControllerProvider(ChequeListQuery())));
    showDueSoon();

    // The request for leave to notify waits until the page has been drawn, and a page that is
    // hidden by then does not ask.
    afterNextFrame(this, [this] {
        if (!isVisible())
            return;
        const NotificationPermissionRequest ask =
            m_container.read(notificationPermissionRequestProvider);
        // The provider may hold no function, and then there is nothing to ask.
        if (!ask)
            return;
        // What the coroutine needs comes in as parameters, not captures: parameters are copied
        // into its frame, while captures would die with the temporary lambda at the first wait.
        // The QPointer turns null if the page is destroyed.
        runDetached([](QPointer<ChequeListPage> page, NotificationPermissionRequest ask,
                       ProviderContainer* container) -> QCoro::Task<> {
            try {
                if (page)
                    co_await guarded(page.data(), ask(page.data(), *container));
            } catch (...) {
                // Leave to notify is a nicety: the list works without it.
            }
        }(this, ask, &m_container));
    });
}

ChequeListPage::~ChequeListPage() = default;

// The key is the default query whatever filter is active, since the filter is state inside the
// controller. A key made from m_filter would address a separate list for each filter, and the
// subscription would not follow it.
ChequeListController& ChequeListPage::list()
{
    return m_container.read(chequeListControllerProvider(ChequeListQuery()).notifier());
}

// Builds both chip rows but marks no choice; refreshChips() has to follow once they exist.
QWidget* ChequeListPage::buildChips()
{
    auto* box = new QWidget;
    auto* rows = bareColumn(box, 0);

    std::vector<QWidget*> directionRow;
    m_directionChips.build(
        directionRow, this, {{QStringLiteral("همه"), kDirectionAllKey}},
        {ChequeDirection::receivable, ChequeDirection::payable}, &chequeDirectionLabel,
        &directionChipKey,
        [this](std::optional<ChequeDirection> direction) { onDirectionSelected(direction); });
    rows->addWidget(
        scrollingChipRow(QStringLiteral("cheque-direction-chips"), directionRow, kChipRowHeight));

    std::vector<QWidget*> statusRow;
    m_statusChips.build(
        statusRow, this, {{QStringLiteral("همه وضعیت‌ها"), kStatusAllKey}},
        {ChequeStatus::inHand, ChequeStatus::deposited, ChequeStatus::cleared,
         ChequeStatus::bounced, ChequeStatus::transferred, ChequeStatus::cancelled},
        // The chips stand for no cheque in particular: in hand always reads "در دست".
        [](ChequeStatus status) { return chequeStatusLabel(status, ChequeDirection::receivable); },
        &statusChipKey, [this](std::optional<ChequeStatus> status) { onStatusSelected(status); });
    rows->addWidget(
        scrollingChipRow(QStringLiteral("cheque-status-chips"), statusRow, kChipRowHeight));
    return box;
}

// Tells m_records where the cheques lie in a loaded state; the other states are passed on as they
// are.
void ChequeListPage::showListState(const ChequeListState& state)
{
    m_records->showState(state, [](const ChequeListLoaded& loaded) { return loaded.cheques; });
}

void ChequeListPage::showDueSoon()
{
    // The state is read here, not taken from the listener, so that the toggle button can call this
    // too. It is kept in a local because the pointer from get_if points into it.
    const ChequeListState state = m_container.read(chequeListControllerProvider(m_dueSoonQuery));
    const auto* loaded = std::get_if<ChequeListLoaded>(&state);
    // Loading or failed: simply absent.
    if (!loaded || loaded->cheques.empty()) {
        m_dueSoon->hide();
        return;
    }
    const bool toggleable = loaded->cheques.size() > size_t(kDueSoonCollapsed) || loaded->hasMore;
    PagedItems<Cheque> shown = loaded->cheques;
    if (toggleable && !m_dueSoonExpanded) {
        std::vector<Cheque> first(loaded->cheques.begin(),
                                  loaded->cheques.begin() + kDueSoonCollapsed);
        shown = PagedItems<Cheque>(std::move(first));
    }
    m_dueSoonRows->setItems(shown);
    // Every tile in view; the page, not the section, scrolls past a long expanded list.
    const int rows = std::min<int>(int(shown.size()), m_dueSoonExpanded ? 8 : kDueSoonCollapsed);
    m_dueSoonList->setFixedHeight(rows * ChequeTileDelegate::kRowHeight + 4);
    m_dueSoonToggle->setVisible(toggleable);
    m_dueSoonToggle->setText(m_dueSoonExpanded ? QStringLiteral("نمایش کمتر")
                                               : QStringLiteral("نمایش همه"));
    m_dueSoon->show();
}

// A stored but empty search text does not count as a filter, so a query that arrives from the
// controller in that form still gets the plain empty view.
bool ChequeListPage::isFiltered() const
{
    return m_filter.direction || m_filter.status || m_filter.dueAfter || m_filter.dueBefore ||
           (m_filter.search && !m_filter.search->isEmpty());
}

// With a filter set, an empty list means that nothing matched, and adding a cheque is not offered.
// Without one there are no cheques to show, so the view carries a button that leads to openNew().
void ChequeListPage::refreshEmptyView()
{
    if (isFiltered())
        m_records->setEmptyView(new EmptyStateView(QStringLiteral("payments"), kNoMatchText));
    else
        m_records->setEmptyView(new EmptyStateView(QStringLiteral("payments"), kEmptyText, kAddText,
                                                   [this] { openNew(); }));
}

void ChequeListPage::refreshChips()
{
    m_directionChips.select(m_filter.direction);
    m_statusChips.select(m_filter.status);
}

// QCoro tasks start when they are called, so both reloads are already under way before the first
// wait, and the total time is that of the slower one.
QCoro::Task<> ChequeListPage::refresh()
{
    QCoro::Task<> main = list().reload();
    QCoro::Task<> dueSoon =
        m_container.read(chequeListControllerProvider(m_dueSoonQuery).notifier()).reload();
    // The waits have separate try blocks, so a failure of the main list does not cut short the
    // wait for the due-soon list. The exceptions end here, and the caller just learns that both
    // are done.
    try {
        co_await std::move(main);
    } catch (...) {
    }
    try {
        co_await std::move(dueSoon);
    } catch (...) {
    }
}

// No direction means no filter on it. m_filter is set before the controller is called, so if the
// new result is empty, refreshEmptyView() already judges it by the new choice.
void ChequeListPage::onDirectionSelected(std::optional<ChequeDirection> direction)
{
    m_filter.direction = direction;
    refreshChips();
    refreshEmptyView();
    runDetached(list().filterByDirection(direction));
}

void ChequeListPage::onStatusSelected(std::optional<ChequeStatus> status)
{
    m_filter.status = status;
    refreshChips();
    refreshEmptyView();
    runDetached(list().filterByStatus(status));
}

// Both ends are converted the same way for m_filter and for the controller, so the two hold equal
// bounds. A missing end stays empty and leaves the range open on that side.
void ChequeListPage::onRangeChanged(std::optional<QDate> from, std::optional<QDate> to)
{
    m_filter.dueAfter = chequeStartOf(from);
    m_filter.dueBefore = chequeStartOf(to);
    refreshEmptyView();
    runDetached(list().filterDueRange(chequeStartOf(from), chequeStartOf(to)));
}

// Spaces around the text do not count: " 123 " searches for 123, and a text of spaces alone clears
// the search in m_filter, so isFiltered() no longer sees it.
void ChequeListPage::onSearch(const QString& text)
{
    const QString trimmed = text.trimmed();
    m_filter.search = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    refreshEmptyView();
    runDetached(list().search(trimmed));
}

// A click handler cannot await the router's task, so it runs detached.
void ChequeListPage::openNew()
{
    runDetached(m_container.read(routerProvider)->push(routes::kChequeNew));
}

// Takes the id, not a row, because both lists lead here and the same row number stands for
// different cheques in them.
void ChequeListPage::openCheque(qint64 id)
{
    runDetached(m_container.read(routerProvider)->push(routes::withId(routes::kCheque, id)));
}

} // namespace orvane
