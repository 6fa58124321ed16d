/*
 * Shows the invoices of one type as a filterable, paged list, and builds the sales screen out of
 * two such lists. A choice of chip, search text or date range is first written to the view's own
 * copy and then handed to the type's list controller. The controller's state comes back through
 * the subscription to showState, which brings the filter widgets in line before it passes the rows
 * on. The widgets have to exist before the subscription starts, and the first refresh waits for
 * the event loop. Row menus start coroutines that ask, act through the controller or a separate
 * flow, and in the case of editing and draft deletion load the list again.
 */
#include "features/invoicing/invoice_list_page.h"

#include "features/invoicing/invoice_actions.h"
#include "features/invoicing/invoice_list_rows.h"
#include "foundation/foundation_providers.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_labels.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"
#include "platform/router/location.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/catalog_chip.h"
#include "widgets/catalog_question.h"
#include "widgets/chip_strip.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/kit/paged_records.h"
#include "widgets/list_search_bar.h"
#include "widgets/material_icons.h"
#include "widgets/paged_list_footer.h"
#include "widgets/paged_list_view.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace orvane {
namespace {

// The status chips appear in this order. If the list holds a status that is missing here, no
// status chip is selected, and neither is the "all" chip, because m_status is set.
constexpr InvoiceStatus kInvoiceChipStatuses[] = {InvoiceStatus::draft, InvoiceStatus::issued,
                                                  InvoiceStatus::partiallyPaid, InvoiceStatus::paid,
                                                  InvoiceStatus::cancelled};

// Calls `use` with the provider of the type's list controller.
template<typename Use> decltype(auto) withListProvider(InvoiceType type, Use&& use)
{
    // The providers are passed to a generic callable, so `use` is instantiated once for each. With
    // decltype(auto) these instantiations must agree on one return type, which is why the callers
    // below spell theirs out. Sales and unknown leave the switch and share the provider at the
    // end.
    switch (type) {
    case InvoiceType::purchase:
        return use(purchaseListControllerProvider);
    case InvoiceType::purchaseReturn:
        return use(purchaseReturnListControllerProvider);
    case InvoiceType::salesReturn:
        return use(salesReturnListControllerProvider);
    case InvoiceType::sales:
    case InvoiceType::unknown:
        break;
    }
    return use(invoiceListControllerProvider);
}

bool isReturnType(InvoiceType type)
{
    // Picks the wording of the empty list's button in emptyView; an unknown type gets the plain
    // invoice wording.
    return type == InvoiceType::salesReturn || type == InvoiceType::purchaseReturn;
}

} // namespace

InvoiceListController& invoiceListControllerFor(ProviderContainer& container, InvoiceType type)
{
    // Without the explicit reference type the lambda would deduce a value and try to copy the
    // controller.
    return withListProvider(type, [&](const auto& provider) -> InvoiceListController& {
        return container.read(provider.notifier());
    });
}

InvoiceListState invoiceListStateFor(ProviderContainer& container, InvoiceType type)
{
    // Hands back the state by value, so the result is a snapshot; later changes arrive through
    // listenToInvoiceList.
    return withListProvider(
        type, [&](const auto& provider) -> InvoiceListState { return container.read(provider); });
}

Subscription listenToInvoiceList(ProviderContainer& container, InvoiceType type,
                                 std::function<void(const InvoiceListState&)> onChange)
{
    // The callback is copied into the listener, because it has to work long after this call has
    // returned. The previous state is dropped and just the new one passed on.
    return withListProvider(type, [&](const auto& provider) -> Subscription {
        return container.listen(
            provider, [onChange](const auto&, const InvoiceListState& next) { onChange(next); });
    });
}

QCoro::Task<bool> confirmDeleteDraftInvoice(QWidget* anchor, QString partyName)
{
    CatalogQuestion question;
    question.objectName = QStringLiteral("invoice-delete-dialog");
    question.title = QStringLiteral("حذف پیش‌نویس");
    // An invoice without a party reaches this with an empty name, and the sentence then leaves the
    // name out instead of showing empty quotation marks.
    question.message =
        partyName.isEmpty()
            ? QStringLiteral(
                  "این پیش‌نویس فاکتور برای همیشه حذف می‌شود. این کار قابل بازگشت نیست.")
            : QStringLiteral("پیش‌نویس فاکتور «") + partyName +
                  QStringLiteral(
                      "» برای همیشه حذف می‌شود. این کار قابل بازگشت نیست.");
    question.noText = QStringLiteral("انصراف");
    question.noKey = QStringLiteral("invoice-delete-cancel");
    question.yesText = QStringLiteral("حذف");
    question.yesKey = QStringLiteral("invoice-delete-confirm");
    question.yesDanger = true;
    question.destructive = true;
    const std::optional<bool> answer = co_await askCatalogQuestion(anchor, std::move(question));
    // An empty optional does not equal true, so an unanswered question counts as a no, just like
    // an explicit refusal.
    co_return answer == true;
}

// The list view.

QString InvoiceListView::statusChipKey(InvoiceStatus status)
{
    return QStringLiteral("invoice-filter-status-") + toWire(status);
}

QString InvoiceListView::actionKey(const QString& action, qint64 id)
{
    // The action "edit" on invoice 42 gives "invoice-action-edit-42". The second arg call scans
    // the result of the first, so an action name must not contain a percent marker of its own.
    return QStringLiteral("invoice-action-%1-%2").arg(action).arg(id);
}

QString InvoiceListView::searchLabel(InvoiceType type)
{
    // Purchases alone mention the seller's invoice number; purchase returns get the general
    // wording along with the sales types.
    if (type == InvoiceType::purchase)
        return QStringLiteral(
            "جستجوی شماره فاکتور، شماره فاکتور فروشنده یا نام تأمین‌کننده");
    return QStringLiteral("جستجوی شماره فاکتور یا نام طرف‌حساب");
}

QString InvoiceListView::emptyText(InvoiceType type)
{
    // Sales and unknown share the general text, in step with the list they share in
    // withListProvider.
    switch (type) {
    case InvoiceType::purchase:
        return QStringLiteral("هنوز فاکتور خریدی ثبت نشده است.");
    case InvoiceType::purchaseReturn:
        return QStringLiteral("هنوز برگشت از خریدی ثبت نشده است.");
    case InvoiceType::salesReturn:
        return QStringLiteral("هنوز برگشت از فروشی ثبت نشده است.");
    case InvoiceType::sales:
    case InvoiceType::unknown:
        break;
    }
    return QStringLiteral("هنوز فاکتوری ثبت نشده است.");
}

InvoiceListView::InvoiceListView(ProviderContainer& container, InvoiceType type, bool overdueOnly,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_clock(*container.read(clockProvider)),
      m_type(type), m_overdueOnly(overdueOnly)
{
    // The controller outlives the views: a view made again shows the filters it still holds, so
    // a filtered list never sits under an "all" chip and an empty search field.
    InvoiceListController& list = controller();
    // The overdue flag is deliberately not copied here: m_overdueOnly keeps what the caller asked
    // for until open() has compared it with the controller's.
    m_status = list.status();
    m_from = list.from();
    m_to = list.to();
    m_query = list.query();
    m_hasQuery = m_query.has_value();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_refreshBar = new QProgressBar(this);
    m_refreshBar->setObjectName(kRefreshingKey);
    // An empty range turns the bar into a busy indicator, since a refresh has no known length.
    // While hidden it takes no room in the column.
    m_refreshBar->setRange(0, 0);
    m_refreshBar->setTextVisible(false);
    m_refreshBar->setFixedHeight(2);
    m_refreshBar->hide();
    column->addWidget(m_refreshBar);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    const OrvaneTokens& tokens = orvaneTokens();
    bodyColumn->setContentsMargins(int(tokens.spaceLg), int(tokens.spaceMd), int(tokens.spaceLg),
                                   0);
    bodyColumn->setSpacing(int(tokens.spaceSm));

    // The field starts with the kept query. It must be created before m_records, which is given
    // its inner field below, and before showState, which may write to it.
    m_search = new ListSearchBar(
        m_clock, searchLabel(type), list.query().value_or(QString()),
        [this](const QString& text) { searchFor(text); }, body);
    m_search->setDateRange(
        m_from, m_to, QStringLiteral("از تاریخ"), QStringLiteral("تا تاریخ"),
        [this](std::optional<QDate> from, std::optional<QDate> to) { chooseRange(from, to); });
    bodyColumn->addWidget(m_search);
    buildChips(bodyColumn);

    // Only the cards in view are painted: a long history costs no more than a screenful.
    InvoiceRowsModel* rows = InvoiceRowDelegate::makeModel(nullptr);
    // The list and the delegate work on the same model: the delegate gets it by reference to find
    // the invoice behind an index, so the model has to live as long as the delegate uses it.
    m_records = new PagedRecords<Invoice>(kKeys.scrolling(kBottomPadding), rows,
                                          InvoiceRowDelegate::make(*rows), body);
    // These callbacks cannot wait for a coroutine, so the loads run detached and their results
    // come back as list states.
    m_records->setActions([this] { runDetached(controller().load()); },
                          [this](bool retry) { runDetached(controller().loadMore(retry)); },
                          [this](int row) { openDetail(m_records->item(row)); });
    m_records->list()->setSearchField(m_search->field());
    // The empty view is built when it is asked for, not now, because its text and button depend on
    // the filters at that moment.
    m_records->setOnEmpty([this] { m_records->setEmptyView(emptyView()); });
    m_records->list()->setAccessibleName(searchLabel(type));
    // The signal carries the button's name, and presses of a button other than the menu's are
    // ignored here.
    connect(m_records->list(), &PagedListView::buttonPressed, this,
            [this](const QModelIndex& index, const QString& button, const QRect& anchor) {
                if (button == InvoiceRowDelegate::kMenuButton)
                    openRowMenu(m_records->item(index.row()), anchor);
            });
    bodyColumn->addWidget(m_records, 1);

    auto* center = new ResponsiveCenter(body, kListPageMaxWidth, this);
    // Table rows take the width that cards would leave empty.
    center->setExpandedMaxWidth(kTableListWidth);
    column->addWidget(center, 1);

    // Subscribing comes after the widgets are built, as showState uses m_search, the chips and
    // m_records without null checks. The call that follows shows the state the controller already
    // holds.
    m_subscription = listenToInvoiceList(m_container, m_type,
                                         [this](const InvoiceListState& next) { showState(next); });
    showState(invoiceListStateFor(m_container, m_type));
    // followList repaints the chips just when a value differs, and the values copied above are
    // equal to the controller's, so the first selection has to be painted here.
    refreshChips();

    // Once shown, not while being built: the overdue flag goes to the controller, or the kept
    // list refreshes behind what it shows.
    QTimer::singleShot(0, this, [this] { runDetached(open()); });
}

InvoiceListView::~InvoiceListView() = default;

PagedListView* InvoiceListView::listView() const
{
    return m_records->list();
}

InvoiceListController& InvoiceListView::controller()
{
    // Looked up on each call; the view stores no pointer to the controller.
    return invoiceListControllerFor(m_container, m_type);
}

QCoro::Task<> InvoiceListView::open()
{
    InvoiceListController& list = controller();
    // With a different flag the list is filtered anew and the separate refresh is skipped. For
    // example, a view asked for overdue invoices while the kept list shows them all goes this way;
    // with equal flags the kept rows stay and are refreshed under the thin bar.
    if (list.overdueOnly() != m_overdueOnly) {
        try {
            co_await guarded(this, list.filterOverdue(m_overdueOnly));
        } catch (...) {
            // The list's own state shows what went wrong.
        }
        // Set after a failure as well, so that isOpening() ends and followList starts to take the
        // overdue flag from the controller.
        m_opened = true;
        co_return;
    }
    m_refreshing = true;
    m_refreshBar->show();
    try {
        co_await guarded(this, list.refresh());
    } catch (...) {
        // A failed refresh leaves the list as it was.
    }
    // Placed after the catch, so the bar disappears whether the refresh succeeded or failed.
    m_refreshing = false;
    m_refreshBar->hide();
    m_opened = true;
}

// Fills the scrolling chip row: "all", overdue, then one chip for each status. It must run before
// refreshChips, which uses the pointers stored here. The chips belong to their parent widget, and
// m_statusChips merely refers to them.
void InvoiceListView::buildChips(QVBoxLayout* column)
{
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    // Lets the line grow to the width of the area; the stretch at its end then keeps the chips
    // together at the start edge.
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keepChipsClearOfScrollBar(area, kChipRowHeight);
    auto* line = new QWidget(area);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_allChip = new CatalogChip(QStringLiteral("همه"), {}, line);
    m_allChip->setObjectName(kAllChipKey);
    connect(m_allChip, &CatalogChip::clicked, this, [this] { chooseStatus(std::nullopt); });
    row->addWidget(m_allChip, 0, Qt::AlignVCenter);
    m_overdueChip =
        new CatalogChip(QStringLiteral("سررسیدگذشته"), QStringLiteral("schedule"), line);
    m_overdueChip->setObjectName(kOverdueChipKey);
    connect(m_overdueChip, &CatalogChip::clicked, this, [this] { chooseOverdue(); });
    row->addWidget(m_overdueChip, 0, Qt::AlignVCenter);
    for (const InvoiceStatus status : kInvoiceChipStatuses) {
        auto* chip = new CatalogChip(invoiceStatusLabel(status), {}, line);
        chip->setObjectName(statusChipKey(status));
        // The status is captured by value, as the loop variable is gone by the time of a click.
        connect(chip, &CatalogChip::clicked, this, [this, status] { chooseStatus(status); });
        row->addWidget(chip, 0, Qt::AlignVCenter);
        m_statusChips.emplace_back(status, chip);
    }
    row->addStretch(1);
    area->setWidget(line);
    column->addWidget(area);
}

void InvoiceListView::refreshChips()
{
    // Overdue is a filter of its own beside the status. With no status and the overdue flag on,
    // both "all" and the overdue chip are selected. An empty m_status equals no chip's status.
    m_allChip->setSelected(!m_status);
    m_overdueChip->setSelected(m_overdueOnly);
    for (const auto& [status, chip] : m_statusChips)
        chip->setSelected(m_status == status);
}

bool InvoiceListView::isFiltered() const
{
    // The optionals are tested for presence and not for their value, so a single end of the date
    // range is enough to count as a filter.
    return m_status || m_hasQuery || m_from || m_to || m_overdueOnly;
}

void InvoiceListView::followList()
{
    // The list can be started afresh behind the view (a saved invoice resets every list and its
    // filters): the box, the dates and the chips show what the list now holds, never an older
    // choice. While the view waits to hand its overdue flag on, that flag is the view's own.
    const InvoiceListController& list = controller();
    // Writing to the search box just on a difference leaves the user's text and cursor alone when
    // a state change, such as another loaded page, keeps the query as it was.
    if (list.query() != m_query) {
        m_query = list.query();
        m_hasQuery = m_query.has_value();
        m_search->setQuery(m_query.value_or(QString()));
    }
    // The range is set as a pair, even when one end alone has changed.
    if (list.from() != m_from || list.to() != m_to) {
        m_from = list.from();
        m_to = list.to();
        m_search->setRange(m_from, m_to);
    }
    bool chipsChanged = false;
    if (list.status() != m_status) {
        m_status = list.status();
        chipsChanged = true;
    }
    // Before m_opened is set, a difference is expected. Taking the controller's flag then would
    // overwrite the caller's wish in the constructor's first showState, and open() would find
    // nothing to hand on.
    if (m_opened && list.overdueOnly() != m_overdueOnly) {
        m_overdueOnly = list.overdueOnly();
        chipsChanged = true;
    }
    if (chipsChanged)
        refreshChips();
}

void InvoiceListView::showState(const InvoiceListState& state)
{
    // The filters are brought up to date first, because showing an empty list may ask for
    // emptyView, which reads them through isFiltered.
    followList();
    m_records->showState(state, [](const InvoiceListLoaded& loaded) { return loaded.invoices; });
}

QWidget* InvoiceListView::emptyView()
{
    // A filtered list that comes up empty offers no button to create an invoice, since matching
    // ones may exist under other filters.
    if (isFiltered())
        return new EmptyStateView(QStringLiteral("receipt_long"), kFilteredEmptyText);
    const InvoiceType type = m_type;
    return new EmptyStateView(
        QStringLiteral("receipt_long"), emptyText(type),
        isReturnType(type) ? QStringLiteral("برگشت جدید") : QStringLiteral("فاکتور جدید"),
        [this, type] {
            runDetached(m_container.read(routerProvider)->push(newInvoiceRoute(type)));
        });
}

void InvoiceListView::chooseStatus(std::optional<InvoiceStatus> status)
{
    // The view's copy changes before the controller is told, so the chip reacts at once and
    // followList finds no difference when the same status comes back. An empty status stands for
    // the "all" chip.
    m_status = status;
    refreshChips();
    runDetached(controller().filterByStatus(status));
}

void InvoiceListView::chooseOverdue()
{
    // Each click flips the flag and leaves the chosen status alone, so the two can be combined.
    m_overdueOnly = !m_overdueOnly;
    refreshChips();
    runDetached(controller().filterOverdue(m_overdueOnly));
}

void InvoiceListView::searchFor(const QString& text)
{
    // Empty text becomes a missing query rather than an empty one, which keeps m_hasQuery, m_query
    // and therefore isFiltered in agreement.
    m_hasQuery = !text.isEmpty();
    m_query = m_hasQuery ? std::optional<QString>(text) : std::nullopt;
    runDetached(controller().search(text));
}

void InvoiceListView::chooseRange(std::optional<QDate> from, std::optional<QDate> to)
{
    // Either end may be missing. Both are stored before the call so that followList does not write
    // the same range back into the date fields.
    m_from = from;
    m_to = to;
    runDetached(controller().filterDateRange(from, to));
}

// Looks through the rows loaded so far; an id that is not among them does nothing, as no further
// page is fetched for it.
void InvoiceListView::openMenuOf(qint64 id)
{
    PagedRowsModel<Invoice>* rows = m_records->model();
    PagedListView* list = m_records->list();
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->item(row).id != id)
            continue;
        const QModelIndex index = rows->index(row);
        // Scrolling comes before buttonRect is asked, because the button's place in the view
        // depends on the scroll position.
        list->scrollTo(index);
        openRowMenu(rows->item(row), list->buttonRect(index, InvoiceRowDelegate::kMenuButton));
        return;
    }
}

void InvoiceListView::openRowMenu(const Invoice& invoice, const QRect& anchor)
{
    // openMenuOf can arrive here for a row that has no menu button, and an empty menu must not pop
    // up.
    if (!invoiceHasMenu(invoice))
        return;
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* menu = new QMenu(m_records->list());
    menu->setObjectName(QStringLiteral("invoice-menu-%1").arg(invoice.id));
    // A new menu is built for each opening and frees itself on closing. The parent would otherwise
    // keep the closed ones until the list goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 32px; padding: 8px 24px; }"));
    // The helper captures by reference, which holds because it is called just within this method.
    // The triggered handlers run later and take their own copy of the invoice.
    const auto entry = [&](const QString& value, const QString& text, const QString& icon,
                           bool danger) {
        QAction* action = menu->addAction(
            materialIcon(icon, danger ? theme.scheme.error : theme.scheme.onSurfaceVariant, 20),
            text);
        action->setObjectName(actionKey(value, invoice.id));
        return action;
    };
    if (invoice.canEdit)
        connect(
            entry(QStringLiteral("edit"), QStringLiteral("ویرایش"), QStringLiteral("edit"), false),
            &QAction::triggered, this, [this, invoice] { runDetached(edit(invoice)); });
    // Deleting depends on the draft status, while editing, cancelling and erasing follow the flags
    // that come with the invoice.
    if (invoice.status == InvoiceStatus::draft)
        connect(
            entry(QStringLiteral("delete"), QStringLiteral("حذف"), QStringLiteral("delete"), true),
            &QAction::triggered, this, [this, invoice] { runDetached(deleteDraft(invoice)); });
    if (invoice.canCancel)
        connect(entry(QStringLiteral("cancel"), QStringLiteral("ابطال فاکتور"),
                      QStringLiteral("block"), true),
                &QAction::triggered, this,
                [this, invoice] { runDetached(cancelInvoiceFlow(this, m_container, invoice)); });
    if (invoice.canErase)
        connect(entry(QStringLiteral("erase"), QStringLiteral("حذف کامل"),
                      QStringLiteral("delete_forever"), true),
                &QAction::triggered, this,
                [this, invoice] { runDetached(eraseInvoiceFlow(this, m_container, invoice)); });
    m_records->list()->popupRowMenu(menu, anchor);
}

void InvoiceListView::openDetail(const Invoice& invoice)
{
    runDetached(m_container.read(routerProvider)->push(invoiceDetailRoute(invoice)));
}

// The invoice is taken by value: the coroutine goes on after the menu entry that started it, and
// its captured copy, may be gone. The list is loaded again when the pushed route's task has
// finished.
QCoro::Task<> InvoiceListView::edit(Invoice invoice)
{
    co_await guarded(this, m_container.read(routerProvider)->push(editInvoiceRoute(invoice)));
    co_await guarded(this, controller().load());
}

QCoro::Task<> InvoiceListView::deleteDraft(Invoice invoice)
{
    const QString party = invoice.party ? invoice.party->name : QString();
    if (!co_await guarded(this, confirmDeleteDraftInvoice(this, party)))
        co_return;
    // Looked up before the wait and held in a QPointer, which turns null if the host is destroyed
    // meanwhile; hence the checks before each message.
    const QPointer<SnackBarHost> host = SnackBarHost::of(this);
    try {
        co_await guarded(this, controller().deleteDraft(invoice.id));
    } catch (const InvoicingException& refused) {
        if (host)
            host->show(SnackBar{refused.message()});
        // A refused deletion shows its message and skips both the success notice and the reload.
        // Exceptions of other kinds are not caught here and leave the coroutine.
        co_return;
    }
    if (host)
        host->show(SnackBar{
            QStringLiteral("پیش‌نویس حذف شد."), {}, std::chrono::seconds(4)});
    // Only this list: a draft moves no money or stock.
    co_await guarded(this, controller().load());
}

// The sales screen.

bool InvoiceListPage::overdueFromLocation(const QString& location)
{
    // Just the exact value "1" switches the filter on; "overdue=true" or a missing parameter
    // leaves it off.
    return queryParameter(location, QStringLiteral("overdue")) == QStringLiteral("1");
}

// The overdue flag applies to the sales tab alone; the returns tab starts without it, whatever the
// route says. Each tab brings its own type and the label of its "new" button.
InvoiceListPage::InvoiceListPage(ProviderContainer& container, bool overdueOnly, int initialTab,
                                 QWidget* parent)
    : InvoiceTabsPage(container,
                      {kTitle,
                       kTabsKey,
                       kAddKey,
                       {{{kInvoicesTabKey, QStringLiteral("فاکتورهای فروش"), InvoiceType::sales,
                          QStringLiteral("فاکتور جدید"), overdueOnly},
                         {kReturnsTabKey, QStringLiteral("برگشت از فروش"), InvoiceType::salesReturn,
                          QStringLiteral("برگشت از فروش جدید"), false}}}},
                      initialTab, parent)
{
}

} // namespace orvane
