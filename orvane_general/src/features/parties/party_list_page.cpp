/*
 * Builds the party list screen and turns its input into navigation or requests to the list
 * controller. The constructor copies the controller's filters into `m_filters`, builds the search
 * field, sort menu, chips and record list, then subscribes to the controller's state. From there
 * two paths run side by side: a chip or sort choice updates `m_filters`, redraws the controls and
 * starts a request, while rows arrive separately through `showListState`. Because `m_filters` is a
 * second copy, a handler that changes a filter has to update both it and the controller. Work that
 * returns a task is started with `runDetached`, since Qt slots cannot await it.
 */
#include "features/parties/party_list_page.h"

#include "features/parties/party_delete_flow.h"
#include "features/parties/party_list_rows.h"
#include "nav/routes.h"
#include "parties/models/party_type_label.h"
#include "parties/parties_providers.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/catalog_chip.h"
#include "widgets/chip_strip.h"
#include "widgets/empty_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/list_page_header.h"
#include "widgets/kit/menu_icon_button.h"
#include "widgets/kit/paged_records.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/search_field.h"
#include "widgets/theme_application.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kIconSize = 22;

QString sortLabel(PartySort sort)
{
    return sort == PartySort::name ? QStringLiteral("نام") : QStringLiteral("مانده");
}

QString directionLabel(PartySortDirection direction)
{
    return direction == PartySortDirection::asc ? QStringLiteral("صعودی") : QStringLiteral("نزولی");
}

// `settled` leaves the switch, so the final return serves it. With no `default` case, compilers
// that check enum switches can point out an enumerator added later.
QString balanceLabel(PartyBalanceFilter balance)
{
    switch (balance) {
    case PartyBalanceFilter::debtor:
        return QStringLiteral("بدهکار");
    case PartyBalanceFilter::creditor:
        return QStringLiteral("بستانکار");
    case PartyBalanceFilter::settled:
        break;
    }
    return QStringLiteral("تسویه‌شده");
}

// Same shape as `balanceLabel`: `all` falls out of the switch to the last return.
QString activeLabel(PartyActiveFilter active)
{
    switch (active) {
    case PartyActiveFilter::active:
        return QStringLiteral("فعال");
    case PartyActiveFilter::inactive:
        return QStringLiteral("غیرفعال");
    case PartyActiveFilter::all:
        break;
    }
    return QStringLiteral("همه");
}

} // namespace

QString PartyListPage::sortKey(PartySort sort, PartySortDirection direction)
{
    return QStringLiteral("party-sort-%1-%2").arg(toWire(sort), toWire(direction));
}
QString PartyListPage::typeChipKey(PartyType type)
{
    return QStringLiteral("party-type-chip-") + toWire(type);
}
QString PartyListPage::balanceChipKey(PartyBalanceFilter balance)
{
    return QStringLiteral("party-balance-chip-") + toWire(balance);
}
QString PartyListPage::activeChipKey(PartyActiveFilter active)
{
    // Indexed by the enum's integer value, so this order must match the declaration of
    // `PartyActiveFilter`: value 1 gives "party-active-chip-inactive". A new enumerator needs an
    // entry here, or the index runs past the array.
    static const char* const names[] = {"active", "inactive", "all"};
    return QStringLiteral("party-active-chip-") + QLatin1String(names[int(active)]);
}
// The order of construction matters: the filters are copied before `buildFilterBar` reads them for
// the search text, and that call creates the `m_search` later handed to the list. The chips take
// their selection once they exist, and the first state is drawn last, when `m_records` is there to
// show it.
PartyListPage::PartyListPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    // The controller lives for the session: the page starts from its filters and search text.
    m_filters = list().filters();

    auto* column = bareColumn(this, 0);

    auto* bar = new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this);
    auto* invite = menuIconButton(QStringLiteral("outgoing_mail"),
                                  QStringLiteral("دعوت گروهی به پورتال"), kPortalInviteKey, bar);
    connect(invite, &QToolButton::clicked, this, [this] {
        runDetached(
            m_container.read(routerProvider)->push(QStringLiteral("/parties/portal-invite")));
    });
    bar->addAction(invite);
    addHeaderAddButton(bar, kAddText, kAddKey, [this] { openNew(); });
    column->addWidget(bar);

    auto* main = new QWidget;
    auto* mainColumn = new QVBoxLayout(main);
    const int gap = int(orvaneTokens().spaceMd);
    mainColumn->setContentsMargins(int(orvaneTokens().spaceLg), gap, int(orvaneTokens().spaceLg),
                                   0);
    mainColumn->setSpacing(gap / 2);
    // Sets `m_search`, `m_sortButton` and `m_sortEntries`, which the list setup and `refreshChips`
    // below depend on.
    mainColumn->addWidget(buildFilterBar());

    auto* model = PartyRowDelegate::makeModel(nullptr);
    m_records = new PagedRecords<Party>(kKeys.scrolling(int(orvaneTokens().spaceLg)), model,
                                        PartyRowDelegate::make(*model), main);
    m_list = m_records->list();
    m_list->setAccessibleName(kTitle);
    m_list->setSearchField(m_search);
    // The callbacks look up the controller and the row's item when they run, so they work on the
    // list as it stands then, not as it was at construction.
    m_records->setActions([this] { runDetached(list().reload()); },
                          [this](bool retry) { runDetached(list().loadMore(retry)); },
                          [this](int row) { openParty(m_records->item(row)); });
    // The empty view depends on the filters in force, so it is chosen when the callback runs
    // instead of being built once here.
    m_records->setOnEmpty([this] { refreshEmptyView(); });
    connect(m_list, &PagedListView::buttonPressed, this,
            [this](const QModelIndex& index, const QString& button, const QRect& anchor) {
                // A copy of the row's party: the edit, delete and menu paths below keep working on
                // this record even if the rows change meanwhile.
                const Party party = m_records->item(index.row());
                if (button == PartyRowDelegate::kEditButton)
                    openEdit(party);
                else if (button == PartyRowDelegate::kDeleteButton)
                    runDetached(deleteParty(party));
                else if (button == PartyRowDelegate::kMenuButton)
                    openRowMenu(party, anchor);
            });
    mainColumn->addWidget(m_records, 1);

    auto* center = new ResponsiveCenter(main, kListPageMaxWidth, this);
    // Table rows take the width that cards would leave empty.
    center->setExpandedMaxWidth(kTableListWidth);
    column->addWidget(center, 1);

    refreshChips();
    // The listener handles later changes. The direct call after it draws the state the controller
    // already holds, so a page opened again in the same session need not wait for a change.
    m_listSubscription = m_container.listen(
        partyListControllerProvider,
        [this](const auto&, const PartyListState& next) { showListState(next); });
    showListState(m_container.read(partyListControllerProvider));
}

PartyListPage::~PartyListPage() = default;

// Looked up on each call, so the page stores no controller reference of its own.
PartyListController& PartyListPage::list()
{
    return m_container.read(partyListControllerProvider.notifier());
}

// Lays out three rows: search with the sort button, the type chips, then the balance and activity
// chips together. Selections are not set here; the constructor calls `refreshChips` for that
// afterwards.
QWidget* PartyListPage::buildFilterBar()
{
    auto* barWidget = new QWidget;
    auto* rows = bareColumn(barWidget, 4);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_search =
        makeSearchField(kSearchKey, QStringLiteral("جستجو در نام، تلفن یا کد ملی"), barWidget);
    // Set before `textChanged` is connected. The other way round, restoring a saved query would
    // run `onSearch` and start a search while the page is still being built.
    m_search->setText(m_filters.query.value_or(QString()));
    m_searchClear = searchClearButton(m_search, kSearchClearKey, barWidget);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_searchClear);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { onSearch(text); });

    m_sortButton = menuIconButton(QStringLiteral("sort"), QStringLiteral("مرتب‌سازی"),
                                  kSortKey, barWidget);
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortMenu = new QMenu(m_sortButton);
    m_sortMenu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; }"));
    m_sortButton->setMenu(m_sortMenu);
    // A `QActionGroup` is exclusive by default, so checking one entry unchecks the previous one.
    auto* group = new QActionGroup(m_sortMenu);
    // Adds one checkable entry and records it with its choice in `m_sortEntries`, where
    // `refreshChips` finds it. The handler captures sort and direction by value because it
    // outlives this call.
    const auto entry = [&](const QString& text, const QString& key, std::optional<PartySort> sort,
                           PartySortDirection direction) {
        QAction* action = m_sortMenu->addAction(text);
        action->setObjectName(key);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, sort, direction] { onSort(sort, direction); });
        m_sortEntries.push_back({action, {sort, direction}});
    };
    // No sort is the default order. Its `asc` is a filler: `refreshChips` ignores the direction
    // when the sort is empty, and `onSort` leaves it out of the page's copy.
    entry(QStringLiteral("پرکاربردترین"), kSortDefaultKey, std::nullopt, PartySortDirection::asc);
    // Two sorts by two directions give four entries, in the order name ascending, name descending,
    // balance ascending, balance descending; with the default the menu has five.
    for (const PartySort sort : {PartySort::name, PartySort::balance})
        for (const PartySortDirection direction :
             {PartySortDirection::asc, PartySortDirection::desc})
            entry(sortLabel(sort) + QStringLiteral(" (") + directionLabel(direction) +
                      QStringLiteral(")"),
                  sortKey(sort, direction), sort, direction);
    searchRow->addWidget(m_sortButton);
    rows->addLayout(searchRow);

    std::vector<QWidget*> typeRow;
    m_typeChips.build(typeRow, this, {{QStringLiteral("همه"), kTypeAllKey}},
                      {PartyType::customer, PartyType::supplier, PartyType::both}, &partyTypeLabel,
                      &typeChipKey, [this](std::optional<PartyType> type) { onType(type); });
    rows->addWidget(scrollingChipRow(QStringLiteral("party-type-chips"), typeRow, kChipRowHeight));

    std::vector<QWidget*> statusRow;
    // With debtor selected, clicking debtor compares equal and passes nullopt, while clicking
    // creditor passes creditor. The "all" chip's nullopt stays nullopt whether or not a balance is
    // set.
    m_balanceChips.build(
        statusRow, this, {{QStringLiteral("همه"), kBalanceAllKey}},
        {PartyBalanceFilter::debtor, PartyBalanceFilter::creditor, PartyBalanceFilter::settled},
        &balanceLabel, &balanceChipKey, [this](std::optional<PartyBalanceFilter> balance) {
            // The selected balance chip toggles off.
            onBalance(m_filters.balance == balance ? std::nullopt : balance);
        });
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(24);
    statusRow.push_back(divider);
    // No extra "all" chip is requested here, because `all` is itself a value of this filter. The
    // handler dereferences its argument, so it relies on being given a value.
    m_activeChips.build(
        statusRow, this, std::nullopt,
        {PartyActiveFilter::active, PartyActiveFilter::inactive, PartyActiveFilter::all},
        &activeLabel, &activeChipKey,
        [this](std::optional<PartyActiveFilter> active) { onActive(*active); });
    rows->addWidget(
        scrollingChipRow(QStringLiteral("party-status-chips"), statusRow, kChipRowHeight));
    return barWidget;
}

void PartyListPage::showListState(const PartyListState& state)
{
    m_records->showState(state, [](const PartyListLoaded& loaded) { return loaded.items; });
}

// `active` is the resting value, so `inactive` and `all` both count as filters. The sort does not
// count, since it reorders rows without hiding them.
bool PartyListPage::hasChipFilter() const
{
    return m_filters.type || m_filters.balance || m_filters.active != PartyActiveFilter::active;
}

// A query of spaces counts as no search, in line with `onSearch`, which sets `clearQuery` for such
// text.
bool PartyListPage::isFiltered() const
{
    return (m_filters.query && !m_filters.query->trimmed().isEmpty()) || hasChipFilter();
}

// Three cases: nothing filtered offers adding a party, a chip filter offers clearing it, and a
// search alone gets text without a button, because `clearFilters` leaves the query in place and
// would not help there.
void PartyListPage::refreshEmptyView()
{
    EmptyStateView* view = nullptr;
    if (!isFiltered())
        view = new EmptyStateView(QStringLiteral("groups"), kEmptyText, kAddText,
                                  [this] { openNew(); });
    else if (hasChipFilter())
        view = new EmptyStateView(QStringLiteral("groups"), kNoMatchText, kClearFiltersText,
                                  [this] { clearFilters(); });
    else
        view = new EmptyStateView(QStringLiteral("groups"), kNoMatchText);
    m_records->setEmptyView(view);
}

// Redraws the chips and sort controls from `m_filters` alone. The search field is left out, as it
// already holds what the user typed.
void PartyListPage::refreshChips()
{
    m_typeChips.select(m_filters.type);
    m_balanceChips.select(m_filters.balance);
    m_activeChips.select(m_filters.active);
    // With balance descending set, the entry holding exactly that pair is checked; with no sort,
    // the default entry is. `setChecked` does not emit `triggered`, so this cannot loop back into
    // `onSort`.
    for (const auto& [action, choice] : m_sortEntries)
        action->setChecked(choice.first ? m_filters.sort == choice.first &&
                                              m_filters.direction == choice.second
                                        : !m_filters.sort);
    // The icon takes the primary colour while a sort is set.
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_sortButton->setIcon(materialIcon(
        QStringLiteral("sort"),
        m_filters.sort ? theme.scheme.primary : theme.scheme.onSurfaceVariant, kIconSize));
    m_sortButton->setProperty("sorted", m_filters.sort.has_value());
}

// Skips `changeFilters` because neither the chips nor the sort button show the query. The
// controller receives the text as typed, untrimmed.
void PartyListPage::onSearch(const QString& text)
{
    PartyFiltersChange change;
    change.query = text;
    change.clearQuery = text.trimmed().isEmpty();
    m_filters = m_filters.copyWith(change);
    list().search(text);
}

// An empty `type` cannot by itself mean "remove the filter", since `onActive` also leaves it empty
// when the type is not being changed. `clearType` carries that meaning; `onBalance` and `onSort`
// use their flags the same way.
void PartyListPage::onType(std::optional<PartyType> type)
{
    changeFilters({.type = type, .clearType = !type}, [&] { return list().setType(type); });
}

void PartyListPage::onBalance(std::optional<PartyBalanceFilter> balance)
{
    changeFilters({.balance = balance, .clearBalance = !balance},
                  [&] { return list().setBalance(balance); });
}

void PartyListPage::onActive(PartyActiveFilter active)
{
    changeFilters({.active = active}, [&] { return list().setActive(active); });
}

// Going from balance descending to the default sends just `clearSort`. The direction is put in the
// change when a sort goes with it.
void PartyListPage::onSort(std::optional<PartySort> sort, PartySortDirection direction)
{
    PartyFiltersChange change{.sort = sort, .clearSort = !sort};
    if (sort)
        change.direction = direction;
    changeFilters(change, [&] { return list().setSort(sort, direction); });
}

// Resets activity to `active`, not `all`, to match what `hasChipFilter` treats as unfiltered. The
// search text and the sort are not part of the change.
void PartyListPage::clearFilters()
{
    changeFilters({.active = PartyActiveFilter::active, .clearType = true, .clearBalance = true},
                  [&] { return list().clearFilters(); });
}

// `request` is a callable, not a finished task, so that the controller is not called until the
// copy is updated. It is invoked before this method returns, while the locals the callers capture
// by reference are still alive.
void PartyListPage::changeFilters(const PartyFiltersChange& change,
                                  const std::function<QCoro::Task<>()>& request)
{
    // The copy and the chips change before the request starts: it may report at once.
    m_filters = m_filters.copyWith(change);
    refreshChips();
    runDetached(request());
}

// A new menu is made for each opening and deletes itself on close. The actions capture `party` by
// value, as the reference need not outlive this call.
void PartyListPage::openRowMenu(const Party& party, const QRect& anchor)
{
    auto* menu = new QMenu(m_list);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor ink = currentOrvaneTheme().scheme.onSurfaceVariant;
    QAction* edit =
        menu->addAction(materialIcon(QStringLiteral("edit"), ink, 20), QStringLiteral("ویرایش"));
    edit->setObjectName(QStringLiteral("party-menu-edit-%1").arg(party.id));
    connect(edit, &QAction::triggered, this, [this, party] { openEdit(party); });
    QAction* remove = menu->addAction(
        materialIcon(QStringLiteral("delete"), currentOrvaneTheme().scheme.error, 20),
        QStringLiteral("حذف"));
    remove->setObjectName(QStringLiteral("party-menu-delete-%1").arg(party.id));
    connect(remove, &QAction::triggered, this, [this, party] { runDetached(deleteParty(party)); });
    m_list->popupRowMenu(menu, anchor);
}

// The pages this list opens stack over it, so that their back returns here.
void PartyListPage::openNew()
{
    runDetached(m_container.read(routerProvider)->push(routes::kPartyNew));
}

void PartyListPage::openParty(const Party& party)
{
    runDetached(m_container.read(routerProvider)->push(routes::withId(routes::kParty, party.id)));
}

void PartyListPage::openEdit(const Party& party)
{
    runDetached(
        m_container.read(routerProvider)->push(routes::withId(routes::kPartyEdit, party.id)));
}

// Takes the party by value: the coroutine keeps its parameter across suspensions, whereas a
// reference could dangle once the caller's handler has returned. Exceptions end here and do not
// reach `runDetached`.
QCoro::Task<> PartyListPage::deleteParty(Party party)
{
    try {
        co_await guarded(this, confirmAndDeleteParty(this, m_container, std::move(party)));
    } catch (...) {
        // An answer the client could not read: the list keeps what it shows.
    }
}

} // namespace orvane
