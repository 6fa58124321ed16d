/*
 * Shows the journal as a paged list of entries, drawn as cards or table rows, with a filter for
 * manual entries and ways to open an entry or add one. Controller states arrive by subscription
 * and render passes them to m_records, whose model supplies the delegate with each row's record
 * and texts. User actions go the other way, to the controller, and their effect is seen when the
 * next state comes in. The currency formatter is shared between page and model through one
 * pointer, so a new unit needs a repaint and no reload.
 */
#include "features/accounting/journal_entry_list_page.h"

#include "accounting/accounting_providers.h"
#include "features/accounting/accounting_page_parts.h"
#include "features/accounting/journal_entry_sheet.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/catalog_chip.h"
#include "widgets/code_text.h"
#include "widgets/empty_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/paged_records.h"
#include "widgets/list_states.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/records_row_delegate.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/row_columns.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

// A card row of 72 loses 4 above and below as the gap between cards and 8 more inside each edge,
// which leaves 48 for the texts.
constexpr int kJournalRowHeight = 72;
constexpr int kJournalTableRowHeight = 48;
constexpr int kJournalRowPadding = 16;

// The values index the cells handed to paintTable, so their order must stay that of
// journalColumns().
enum JournalColumn { kTitleColumn, kDateColumn, kNumberColumn, kKindColumn, kTotalColumn };

// Made once: every row asks for them as it is measured and painted.
const std::vector<RowColumn>& journalColumns()
{
    static const std::vector<RowColumn> columns{
        {QStringLiteral("شرح سند"), 0, 3, Qt::AlignLeading},
        {QStringLiteral("تاریخ"), 96, 0, Qt::AlignLeading},
        {QStringLiteral("شماره"), 0, 1, Qt::AlignLeading},
        {QStringLiteral("نوع"), 110, 0, Qt::AlignLeading},
        {QStringLiteral("مبلغ"), 190, 0, Qt::AlignTrailing}};
    return columns;
}

// A card per entry: the title and, under it, the date, number and kind; the total at the end. On
// expanded windows a row of the same in aligned columns.
class JournalRowDelegate final : public RecordsRowDelegate<JournalEntry>
{
public:
    JournalRowDelegate(const Model& rows) : RecordsRowDelegate(rows, nullptr, journalColumns()) {}

    QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The height is fixed for each layout and doesn't depend on the entry: long texts are
        // elided, not wrapped.
        return QSize(option.rect.width(), tableRows() ? kJournalTableRowHeight : kJournalRowHeight);
    }

private:
    // Pen and font stay on the painter, so they are set again before each group of cells: bold for
    // the title and total, plain and muted for the date, number and kind between them.
    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const std::vector<QRect>& cells) const override
    {
        const auto& scheme = currentOrvaneTheme().scheme;
        const JournalEntry& entry = record(index);
        const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
        QFont bold = option.font;
        bold.setBold(true);
        painter->setPen(scheme.onSurface);
        painter->setFont(bold);
        drawElidedText(painter, cells[kTitleColumn], leading,
                       journalEntryTitle(entry.description, entry.number));
        painter->setFont(option.font);
        painter->setPen(scheme.onSurfaceVariant);
        drawElidedText(painter, cells[kDateColumn], leading, isolatedCode(jalaliDayOf(entry.date)));
        drawElidedText(painter, cells[kNumberColumn], leading, isolatedCode(entry.number));
        drawElidedText(painter, cells[kKindColumn], leading, journalKindLabel(entry));
        painter->setPen(scheme.onSurface);
        painter->setFont(bold);
        // The total comes from the model by role, as the model holds the currency formatter and
        // the delegate doesn't.
        drawElidedText(painter, cells[kTotalColumn], Qt::AlignTrailing | Qt::AlignVCenter,
                       index.data(JournalEntryListPage::kTotalRole).toString());
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const auto* view = qobject_cast<const PagedListView*>(option.widget);
        const auto& scheme = currentOrvaneTheme().scheme;
        const JournalEntry& entry = record(index);
        // Antialiasing, pen, brush and font are changed below; restore() at the end undoes them
        // for whatever the painter draws next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(0, 4, 0, -4);
        painter->setPen(Qt::NoPen);
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        painter->setBrush(hovered ? scheme.surfaceContainerHigh : scheme.surfaceContainerLow);
        painter->drawRoundedRect(card, 12, 12);
        // The ring's rectangle lies one pixel in from the card, so a pen 2 wide, centred on that
        // line, stays within the card's edge. An option without a PagedListView gets no ring.
        if (view && view->showsFocusRing() && option.state.testFlag(QStyle::State_HasFocus)) {
            painter->setPen(QPen(scheme.primary, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), 12, 12);
        }
        const QString total = index.data(JournalEntryListPage::kTotalRole).toString();
        QFont bold = option.font;
        bold.setBold(true);
        // The total is measured in the bold font it is drawn in and gets its full width plus 16 as
        // a gap; the texts have the rest. In a row 400 wide the inside is 368, so a total of 120
        // takes 136 and leaves 232.
        const int totalWidth = QFontMetrics(bold).horizontalAdvance(total) + kJournalRowPadding;
        const QRect inner = card.adjusted(kJournalRowPadding, 8, -kJournalRowPadding, -8);
        const Qt::LayoutDirection direction = option.direction;
        const QRect texts = boxFromStart(inner, direction, 0, inner.width() - totalWidth,
                                         inner.top(), inner.height());
        const QRect amount =
            boxFromEnd(inner, direction, 0, totalWidth, inner.top(), inner.height());
        const QFontMetrics metrics(option.font);
        painter->setPen(scheme.onSurface);
        painter->setFont(bold);
        const QString title = metrics.elidedText(journalEntryTitle(entry.description, entry.number),
                                                 Qt::ElideRight, texts.width());
        // The title has the upper half of the box and the subtitle the lower: of 48, each gets 24.
        painter->drawText(texts.adjusted(0, 0, 0, -texts.height() / 2),
                          Qt::AlignVCenter | Qt::AlignLeading, title);
        painter->setFont(option.font);
        painter->setPen(scheme.onSurfaceVariant);
        const QString subtitle = index.data(JournalEntryListPage::kSubtitleRole).toString();
        painter->drawText(texts.adjusted(0, texts.height() / 2, 0, 0),
                          Qt::AlignVCenter | Qt::AlignLeading,
                          metrics.elidedText(subtitle, Qt::ElideRight, texts.width()));
        painter->setPen(scheme.onSurface);
        painter->setFont(bold);
        painter->drawText(amount, kAmountAlignment, total);
        painter->restore();
    }
};

// The journal's rows, their totals written in `money`.
PagedRowsModel<JournalEntry>* journalRows(std::shared_ptr<const MoneyFormatter> money)
{
    // The lambda holds the pointer, not a formatter of its own, and formats a total each time the
    // role is asked for. When the page writes a new formatter into the same object, the next read
    // is already in the new unit.
    return new PagedRowsModel<JournalEntry>(
        [](const JournalEntry& entry) { return JournalEntryListPage::entryKey(entry.id); },
        [money = std::move(money)](const JournalEntry& entry, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return journalEntryTitle(entry.description, entry.number);
            case JournalEntryListPage::kSubtitleRole:
                return jalaliDayOf(entry.date) + QStringLiteral("  ·  شماره ") +
                       isolatedCode(entry.number) + QStringLiteral("  ·  ") +
                       journalKindLabel(entry);
            case JournalEntryListPage::kTotalRole:
                return money->formatWithUnit(entry.total);
            default:
                return {};
            }
        });
}

} // namespace

// The list and preferences subscriptions and the first states come last: render uses the chip and
// m_records, and setMayManage uses the button, so these must exist by then.
JournalEntryListPage::JournalEntryListPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    auto* column = bareColumn(this, 0);
    auto* bar = new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this);
    // In the header at its natural width rather than floating over the last row.
    auto* addSlot = new QWidget(bar);
    auto* addRow = new QHBoxLayout(addSlot);
    addRow->setContentsMargins(8, 0, 8, 0);
    m_add = new QPushButton(QStringLiteral("سند دستی"), addSlot);
    m_add->setObjectName(kAddKey);
    m_add->setIcon(materialIcon(QStringLiteral("add"), currentOrvaneTheme().scheme.onPrimary, 20));
    connect(m_add, &QPushButton::clicked, this, [this] { runDetached(openForm()); });
    addRow->addWidget(m_add);
    bar->addAction(addSlot);
    column->addWidget(bar);

    auto* main = new QWidget;
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(16, 8, 16, 0);
    mainColumn->setSpacing(8);
    m_manualChip = new CatalogChip(QStringLiteral("فقط اسناد دستی"), {}, main);
    m_manualChip->setObjectName(kManualFilterKey);
    // The click asks the controller for the opposite of its current filter and doesn't mark the
    // chip itself; render does that from the controller.
    connect(m_manualChip, &CatalogChip::clicked, this,
            [this] { runDetached(list().setManualOnly(!list().manualOnly())); });
    mainColumn->addWidget(m_manualChip, 0, Qt::AlignLeading);

    m_money = std::make_shared<MoneyFormatter>(m_container.read(moneyFormatterProvider));
    auto* model = journalRows(m_money);
    m_records = new PagedRecords<JournalEntry>({.list = kListKey,
                                                .loading = kLoadingKey,
                                                .error = kErrorKey,
                                                .empty = kEmptyKey,
                                                .showMore = kLoadMoreKey,
                                                .scrolls = true,
                                                .loadMoreRetry = kLoadMoreRetryKey},
                                               model, new JournalRowDelegate(*model), main);
    m_records->list()->setAccessibleName(kTitle);
    m_records->setEmptyView(new EmptyStateView(QStringLiteral("receipt_long"),
                                               QStringLiteral("هنوز سندی ثبت نشده است.")));
    m_records->setActions([this] { runDetached(list().reload()); },
                          [this](bool retry) { runDetached(list().loadMore(retry)); },
                          [this](int row) { openEntry(row); });
    m_moneySubscription =
        m_container.listen(moneyFormatterProvider, [this](const auto&, const MoneyFormatter& next) {
            if (next == *m_money)
                return;
            *m_money = next;
            // The entries are unchanged, so the model names kTotalRole alone as different. Without
            // rows the last index would be -1, which is no valid index, hence the check.
            PagedRowsModel<JournalEntry>* rows = m_records->model();
            if (rows->rowCount() > 0)
                emit rows->dataChanged(rows->index(0), rows->index(rows->rowCount() - 1),
                                       {kTotalRole});
        });
    mainColumn->addWidget(m_records, 1);
    auto* center = new ResponsiveCenter(main, kPageColumnWidth, this);
    // Table rows take the width that cards would leave empty.
    center->setExpandedMaxWidth(kTableListWidth);
    column->addWidget(center, 1);

    m_listSubscription =
        m_container.listen(journalListControllerProvider,
                           [this](const auto&, const JournalListState& next) { render(next); });
    // The permission can change while the page is open, so the button follows the preferences
    // instead of being settled once.
    m_preferencesSubscription = m_container.listen(
        userPreferencesControllerProvider, [this](const auto&, const UserPreferencesState& next) {
            setMayManage(canIn(next, permissions::kAccountingManage));
        });
    setMayManage(
        canIn(m_container.read(userPreferencesControllerProvider), permissions::kAccountingManage));
    render(m_container.read(journalListControllerProvider));
}

JournalEntryListPage::~JournalEntryListPage() = default;

JournalListController& JournalEntryListPage::list()
{
    return m_container.read(journalListControllerProvider.notifier());
}

// The flag is kept as well as applied to the button, because showEntry passes it on to the sheet.
void JournalEntryListPage::setMayManage(bool mayManage)
{
    m_mayManage = mayManage;
    m_add->setVisible(mayManage);
}

void JournalEntryListPage::render(const JournalListState& state)
{
    // Read from the controller and not from the click, so the chip also agrees with a filter set
    // before the page opened.
    m_manualChip->setSelected(list().manualOnly());
    if (const auto* error = std::get_if<JournalListError>(&state)) {
        // The rows go first, so nothing of the earlier list stays behind the message or can still
        // be opened. The early return keeps showState from acting on a state that already has its
        // own view and retry.
        m_records->model()->setItems({});
        m_records->states()->showError(new EmptyStateView(
            QStringLiteral("cloud_off"), error->message, QStringLiteral("تلاش دوباره"),
            [this] { runDetached(list().reload()); }));
        return;
    }
    // While a list loads, the old rows, perhaps those of the other filter, are dropped; openEntry
    // then finds a row count of 0 and ignores any row.
    if (std::holds_alternative<JournalListLoading>(state))
        m_records->model()->setItems({});
    m_records->showState(state, [](const JournalListLoaded& loaded) { return loaded.entries; });
}

void JournalEntryListPage::openEntry(int row)
{
    // The row number comes from the view and may no longer exist once the model has been emptied
    // or shortened.
    if (row < 0 || row >= m_records->model()->rowCount())
        return;
    runDetached(showEntry(m_records->item(row)));
}

// The entry is taken by value: the coroutine waits while the sheet is open, and a reload may
// replace the model's rows in that time.
QCoro::Task<> JournalEntryListPage::showEntry(JournalEntry entry)
{
    try {
        // A true answer means the entry's reversal has made the list out of date, so it is fetched
        // again; just looking at an entry leaves the loaded pages in place.
        const bool reversed = co_await guarded(
            this, showEntrySheet(this, m_container, std::move(entry), m_mayManage));
        if (reversed)
            co_await guarded(this, list().reload());
    } catch (...) {
        // The sheet reports its own failures; nothing else can fail here.
    }
}

QCoro::Task<> JournalEntryListPage::openForm()
{
    try {
        // The wait lasts until the form has been left, so the reload after it can show what was
        // saved there.
        co_await guarded(this, m_container.read(routerProvider)->push(routes::kJournalNew));
        // Whatever the form answered: a saved entry shows from page 1.
        co_await guarded(this, list().reload());
    } catch (...) {
        // Navigation does not fail; the reload ends in the list's own state.
    }
}

} // namespace orvane
