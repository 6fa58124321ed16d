/*
 * Builds a page for an account's ledger and keeps it in step with the state a controller holds.
 * The constructor makes the lasting widgets, subscribes to the ledger state and to the money
 * formatter, then draws the current state itself. After that render() decides whether the loading,
 * the error or the content page of the stack shows, and showLedger() fills the content. The chips
 * do not edit the widgets directly: they ask the controller for a new span, and the outcome comes
 * back as a new state through the subscription.
 */
#include "features/accounting/account_ledger_page.h"

#include "accounting/accounting_providers.h"
#include "features/accounting/accounting_page_parts.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "formatting/money_format.h"
#include "foundation/foundation_providers.h"
#include "platform/async/guarded.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "widgets/catalog_chip.h"
#include "widgets/empty_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/money_text.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvane {
namespace {

// A card with a title and an amount at its end.
SoftCard* balanceCard(const QString& title, MoneyText* amount, QWidget* extra = nullptr)
{
    auto* inside = new QWidget;
    auto* column = bareColumn(inside);
    // The extra widget sits above the title row inside the same card; the opening card uses it for
    // the account's heading.
    if (extra)
        column->addWidget(extra);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(title), 1);
    row->addWidget(amount);
    column->addLayout(row);
    auto* card = new SoftCard(inside);
    card->setPadding(QMargins(16, 12, 16, 12));
    return card;
}

// Leaving Qt::ItemIsEditable out of the flags makes the cell read-only while its text can still be
// selected. The item has no owner until setItem() gives it to the table.
QTableWidgetItem* ledgerCell(const QString& text,
                             Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// The order matters: render() uses the bar, the chips, the stack and the table without null
// checks, so all of them must exist before the first render at the end.
AccountLedgerPage::AccountLedgerPage(ProviderContainer& container, qint64 accountId,
                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_accountId(accountId),
      m_money(container.read(moneyFormatterProvider))
{
    auto* column = bareColumn(this, 0);
    m_bar = new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this);
    column->addWidget(m_bar);

    auto* main = new QWidget;
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(16, 8, 16, 16);
    mainColumn->setSpacing(8);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    m_from = new CatalogChip(QStringLiteral("از تاریخ"), QStringLiteral("calendar_today"), main);
    m_from->setObjectName(kFromKey);
    // A click handler cannot await, so the coroutine runs detached. True picks the first day of
    // the span, false the last.
    connect(m_from, &CatalogChip::clicked, this, [this] { runDetached(pick(true)); });
    m_to = new CatalogChip(QStringLiteral("تا تاریخ"), QStringLiteral("calendar_today"), main);
    m_to->setObjectName(kToKey);
    connect(m_to, &CatalogChip::clicked, this, [this] { runDetached(pick(false)); });
    m_clear = new CatalogChip(QStringLiteral("پاک کردن"), QStringLiteral("close"), main);
    m_clear->setObjectName(kClearKey);
    // Both ends are cleared in one call, so the controller is never asked for a span with only one
    // of them removed.
    connect(m_clear, &CatalogChip::clicked, this,
            [this] { runDetached(ledger().setSpan(std::nullopt, std::nullopt)); });
    chips->addWidget(m_from);
    chips->addWidget(m_to);
    chips->addWidget(m_clear);
    chips->addStretch(1);
    mainColumn->addLayout(chips);

    m_body = new QStackedWidget(main);
    m_loading = new QWidget;
    m_loading->setObjectName(kLoadingKey);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_errorHost = new QWidget;
    m_errorHost->setObjectName(kErrorKey);
    // The layout starts empty and stays with the host; render() reaches it through
    // m_errorHost->layout() and refills it for each error.
    new QVBoxLayout(m_errorHost);
    m_body->addWidget(m_errorHost);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area is the page that goes into the stack, not m_content inside it, so this is
    // the pointer setCurrentWidget() needs.
    m_contentScroll = scroll;
    m_content = new QWidget;
    auto* content = bareColumn(m_content, 12);
    auto* headingBox = new QWidget;
    auto* headingColumn = bareColumn(headingBox);
    m_heading = new QLabel;
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    headingColumn->addWidget(m_heading);
    headingColumn->addWidget(mutedLabel(
        QStringLiteral("مانده‌ها در جهت طبیعی حساب نمایش داده "
                       "می‌شوند")));
    // Zero only fills the place until showLedger() sets the real opening amount; the closing
    // amount below starts the same way.
    m_opening = new MoneyText(0);
    m_opening->setObjectName(kOpeningKey);
    content->addWidget(
        balanceCard(QStringLiteral("مانده‌ی ابتدا"), m_opening, headingBox));

    m_rows = new QTableWidget(0, 5);
    m_rows->setObjectName(kRowsKey);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("تاریخ"), QStringLiteral("سند"),
                                       QStringLiteral("شرح"), QStringLiteral("گردش"),
                                       QStringLiteral("مانده")});
    m_rows->verticalHeader()->hide();
    // The description has no fixed length, so its column takes the width the other four leave
    // over.
    m_rows->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->addWidget(m_rows);
    m_noRows = new QLabel(kNoRowsText);
    m_noRows->setObjectName(kNoRowsKey);
    m_noRows->setAlignment(Qt::AlignCenter);
    content->addWidget(m_noRows);
    m_closing = new MoneyText(0);
    m_closing->setObjectName(kClosingKey);
    content->addWidget(balanceCard(QStringLiteral("مانده‌ی پایان"), m_closing));
    content->addStretch(1);
    scroll->setWidget(m_content);
    m_body->addWidget(scroll);
    mainColumn->addWidget(m_body, 1);
    column->addWidget(new ResponsiveCenter(main, 960, this), 1);

    // The previous state is ignored: render() works from the new one alone, so it needs no
    // comparison between the two.
    m_subscription =
        m_container.listen(accountLedgerControllerProvider(m_accountId),
                           [this](const auto&, const AccountLedgerState& next) { render(next); });
    // The table cells hold finished text, so a new formatter does not reach them until the current
    // state is drawn again. m_money must be replaced before that, because showLedger() formats
    // with it.
    m_moneySubscription =
        m_container.listen(moneyFormatterProvider, [this](const auto&, const MoneyFormatter& next) {
            m_money = next;
            render(ledger().state());
        });
    // The subscriptions above report changes; the state that already exists is drawn here, so the
    // page does not wait for the next change to show something.
    render(m_container.read(accountLedgerControllerProvider(m_accountId)));
}

AccountLedgerPage::~AccountLedgerPage() = default;

// Looked up by account id at each call, so the page keeps no controller reference of its own that
// could go stale.
AccountLedgerController& AccountLedgerPage::ledger()
{
    return m_container.read(accountLedgerControllerProvider(m_accountId).notifier());
}

// The title and the chips are updated for every state, before the early returns. After that
// loading wins over an error, and an error over the content: a state that is loading but still
// carries a ledger shows the spinner under the account's name.
void AccountLedgerPage::render(const AccountLedgerState& state)
{
    m_bar->setTitle(state.ledger ? QStringLiteral("گردش ") + state.ledger->account.name : kTitle);
    m_from->setText(state.from ? QStringLiteral("از ") + formatJalali(*state.from)
                               : QStringLiteral("از تاریخ"));
    m_to->setText(state.to ? QStringLiteral("تا ") + formatJalali(*state.to)
                           : QStringLiteral("تا تاریخ"));
    // One end alone is a valid span, so the chip shows as soon as either is set.
    m_clear->setVisible(state.from || state.to);
    if (state.loading) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (state.error) {
        // takeAt() only detaches the item, so both the item and its widget are deleted by hand.
        // The loop ends when the layout is empty and takeAt(0) returns null. Without it, a second
        // failure would put its message below the first.
        QLayout* host = m_errorHost->layout();
        while (QLayoutItem* item = host->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        host->addWidget(new EmptyStateView(QStringLiteral("cloud_off"), *state.error,
                                           QStringLiteral("تلاش دوباره"),
                                           [this] { runDetached(ledger().reload()); }));
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    // A state with no ledger, no error and no loading still leads to the content page, which keeps
    // what it last held: at first, two zero balances.
    if (state.ledger)
        showLedger(*state.ledger);
    m_body->setCurrentWidget(m_contentScroll);
}

// Rewrites the whole table from the ledger. The row count is set first, since setItem() needs an
// existing row; an old item in a cell is deleted by the table when a new one takes its place. The
// two balances go to their widgets as plain amounts, while the cells get text from m_money.
void AccountLedgerPage::showLedger(const AccountLedger& ledger)
{
    m_heading->setText(isolatedCode(ledger.account.code) + QStringLiteral(" - ") +
                       ledger.account.name);
    m_opening->setAmount(ledger.opening);
    m_closing->setAmount(ledger.closing);
    m_rows->setRowCount(int(ledger.rows.size()));
    for (int i = 0; i < int(ledger.rows.size()); ++i) {
        const LedgerRow& row = ledger.rows[std::size_t(i)];
        m_rows->setItem(i, 0, ledgerCell(jalaliDayOf(row.date)));
        m_rows->setItem(i, 1, ledgerCell(QStringLiteral("سند ") + isolatedCode(row.number)));
        m_rows->setItem(i, 2, ledgerCell(journalEntryTitle(row.description, row.number)));
        // Only one side is written, and the debit is tested first. A debit of 500 reads as a debit
        // of 500; a debit of 0 with a credit of 300 reads as a credit of 300. A row with zero on
        // both sides reads as a credit of 0.
        m_rows->setItem(
            i, 3,
            ledgerCell(row.debit >= 1
                           ? QStringLiteral("بدهکار ") + m_money.formatWithUnit(row.debit)
                           : QStringLiteral("بستانکار ") + m_money.formatWithUnit(row.credit),
                       kAmountAlignment));
        m_rows->setItem(i, 4, ledgerCell(m_money.formatWithUnit(row.balance), kAmountAlignment));
    }
    // The widths depend on the texts just written, so they are measured after the loop. The
    // description column is then set to stretch again to take the remaining width.
    m_rows->resizeColumnsToContents();
    m_rows->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Exactly one of the table and the empty text is visible; the two balance cards stay in both
    // cases.
    m_rows->setVisible(!ledger.rows.empty());
    m_noRows->setVisible(ledger.rows.empty());
}

// Reads the state to open the picker, waits for a day, then reads the state again before it sets
// the span. Only the end named by `start` changes: with a span from the 5th to the 20th, picking
// the 8th as the start passes the 8th and the 20th.
QCoro::Task<> AccountLedgerPage::pick(bool start)
{
    try {
        const AccountLedgerState now = ledger().state();
        // Today comes from the clock provider, so replacing that clock moves both the picker's
        // default day and its range.
        const QDate today = m_container.read(clockProvider)->now().date();
        const int year = toJalali(today).year;
        // The picker opens on the day this end already has, or on today when it has none.
        const QDate initial = (start ? now.from : now.to).value_or(today);
        // The range is counted in Jalali years around today: in 1403 it runs from 1393/1/1 to
        // 1405/1/1.
        const std::optional<QDate> picked =
            co_await guarded(this, showOrvaneDatePicker(this, fromJalali(year - 10, 1, 1), initial,
                                                        fromJalali(year + 2, 1, 1)));
        // Closing the picker without a day leaves the span as it was and starts no load.
        if (!picked)
            co_return;
        // The span as it stands when the day is picked: another chip may have changed it.
        const AccountLedgerState current = ledger().state();
        if (start)
            co_await guarded(this, ledger().setSpan(*picked, current.to));
        else
            co_await guarded(this, ledger().setSpan(current.from, *picked));
    } catch (...) {
        // The load ends in the ledger's own state; the picker fails in no other way.
    }
}

} // namespace orvane
