/*
 * Turns a party id and an optional date range into a provider query and shows the state behind it:
 * a spinner, an error with retry, or the rows between the opening balance and a footer or closing
 * balance. A new range goes through setRange() to follow(), which watches the new query; state
 * changes come back to render(), which either extends the list on show or builds a new body.
 * Clicks start coroutines through runPartyTask() to pick a date, erase an entry or export the
 * range. The members describing the body are replaced with it, so they must be read afresh after a
 * wait.
 */
#include "features/parties/party_statement_tab.h"

#include "features/parties/party_detail_tasks.h"
#include "features/parties/party_page_text.h"
#include "features/parties/party_statement_rows.h"
#include "formatting/isolated_code.h"
#include "foundation/foundation_providers.h"
#include "foundation/invoicing_exception.h"
#include "parties/parties_providers.h"
#include "parties/party_actions.h"
#include "parties/party_statement_export.h"
#include "parties/party_statement_print_data.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/snack_bar_host.h"
#include "thank_you/thank_you_settings_controller.h"
#include "treasury/treasury_exception.h"
#include "widgets/catalog_question.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/feature_entries.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/paged_list_footer.h"
#include "widgets/progress_spinner.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QCalendar>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace orvane {

namespace {

// Made without a parent: the layout of m_bodySlot adopts it when render() adds it.
QWidget* centredSpinner(const QString& key)
{
    auto* box = new QWidget;
    box->setObjectName(key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 32, 32, 32);
    column->addWidget(new ProgressSpinner(36, box), 0, Qt::AlignCenter);
    return box;
}

// The host may be destroyed while a task waits; the QPointer is then null and the message is
// dropped.
void tellStatement(const QPointer<SnackBarHost>& host, const QString& text)
{
    if (host)
        host->show(SnackBar{text});
}

// A card with the label at the start and the balance at the end, in its colour.
SoftCard* balanceStrip(const QString& label, qint64 balance, const QString& key,
                       const MoneyFormatter& money)
{
    auto* content = new QWidget;
    auto* line = bareRow(content);
    line->addWidget(
        partyPageText(label, TextRole::titleSmall, currentOrvaneTheme().scheme.onSurface, content));
    line->addStretch(1);
    // A balance for which from() gives no label falls back to a default PartyBalanceLabel, so the
    // strip always has a text and a status to colour.
    const PartyBalanceLabel shown = PartyBalanceLabel::from(balance).value_or(PartyBalanceLabel{});
    line->addWidget(partyPageText(shown.textFor(money), TextRole::titleSmall,
                                  balanceColor(shown.status), content, QFont::DemiBold));
    auto* card = new SoftCard(content);
    card->setPadding(QMargins(16, 12, 16, 12));
    card->setObjectName(key);
    return card;
}

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later. Settled leaves the switch and shares the muted colour with such a value.
QColor balanceColor(PartyBalanceStatus status)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    switch (status) {
    case PartyBalanceStatus::debtor:
        return scheme.error;
    case PartyBalanceStatus::creditor:
        return scheme.primary;
    case PartyBalanceStatus::settled:
        break;
    }
    return scheme.onSurfaceVariant;
}

// The container is kept by reference and must outlive the tab. The order at the end matters:
// refreshToolbar() needs all four buttons, and follow() renders at once, so m_bodySlot must exist
// by then.
PartyStatementTab::PartyStatementTab(ProviderContainer& container, qint64 partyId,
                                     QString partyName, QWidget* parent)
    : QWidget(parent), m_container(container), m_partyId(partyId), m_partyName(std::move(partyName))
{
    auto* column = bareColumn(this, 12);

    auto* toolbar = new QWidget(this);
    auto* flow = new FlowLayout(toolbar, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const QColor primary = currentOrvaneTheme().scheme.primary;
    m_fromButton = new QPushButton(toolbar);
    m_fromButton->setObjectName(kFromKey);
    m_fromButton->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_fromButton->setIcon(materialIcon(QStringLiteral("calendar_today"), primary, 18));
    connect(m_fromButton, &QPushButton::clicked, this, [this] { runPartyTask(pickFrom()); });
    m_toButton = new QPushButton(toolbar);
    m_toButton->setObjectName(kToKey);
    m_toButton->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_toButton->setIcon(materialIcon(QStringLiteral("calendar_today"), primary, 18));
    connect(m_toButton, &QPushButton::clicked, this, [this] { runPartyTask(pickTo()); });
    m_clearButton = new QPushButton(QStringLiteral("حذف فیلتر"), toolbar);
    m_clearButton->setObjectName(kClearKey);
    m_clearButton->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(m_clearButton, &QPushButton::clicked, this,
            [this] { setRange(std::nullopt, std::nullopt); });
    m_exportButton = new QPushButton(toolbar);
    m_exportButton->setObjectName(kExportKey);
    m_exportButton->setProperty("orvaneVariant", QStringLiteral("outlined"));
    connect(m_exportButton, &QPushButton::clicked, this, [this] { runPartyTask(exportPdf()); });
    flow->addWidget(m_fromButton);
    flow->addWidget(m_toButton);
    flow->addWidget(m_clearButton);
    flow->addWidget(m_exportButton);
    column->addWidget(toolbar);

    auto* slot = new QWidget(this);
    m_bodySlot = bareColumn(slot);
    column->addWidget(slot);

    refreshToolbar();
    follow();
}

// The range is part of the provider's key, so listening, reading and controller() all have to
// build it here to reach the same statement. An empty end leaves that side of the range unset.
PartyStatementQuery PartyStatementTab::query() const
{
    return PartyStatementQuery{m_partyId, m_from, m_to};
}

QString PartyStatementTab::shopName() const
{
    return activeBusinessName(m_container);
}

// Looked up at each call, not stored: after a range change, retry and load-more reach the
// statement of the range now chosen.
PartyStatementController& PartyStatementTab::controller()
{
    return m_container.read(partyStatementControllerProvider(query()).notifier());
}

// Replaces both ends together, so a caller changing one passes the other along, as pickFrom() does
// with m_to. Two empty values clear the filter.
void PartyStatementTab::setRange(std::optional<QDate> from, std::optional<QDate> to)
{
    m_from = from;
    m_to = to;
    refreshToolbar();
    follow();
}

void PartyStatementTab::follow()
{
    // A new range is a new statement, loaded from page 1; the old one goes when unwatched.
    m_statement = m_container.listen(partyStatementControllerProvider(query()),
                                     [this](const auto&, const PartyStatementState&) { render(); });
    // Rendered directly as well, so the body shows the new query's present state without waiting
    // for its next change.
    render();
}

// Derives texts, icon, visibility and enabled state from m_from, m_to and m_exporting; call it
// after changing any of them, or the toolbar keeps showing the old values.
void PartyStatementTab::refreshToolbar()
{
    m_fromButton->setText(m_from ? QStringLiteral("از ") + formatPartyDate(*m_from)
                                 : QStringLiteral("از تاریخ"));
    m_toButton->setText(m_to ? QStringLiteral("تا ") + formatPartyDate(*m_to)
                             : QStringLiteral("تا تاریخ"));
    m_clearButton->setVisible(m_from || m_to);
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    if (m_exporting) {
        m_exportButton->setText(QStringLiteral("در حال ساخت PDF…"));
        m_exportButton->setIcon(
            materialIcon(QStringLiteral("hourglass_empty"), scheme.primary, 18));
    } else {
        m_exportButton->setText(QStringLiteral("خروجی PDF"));
        m_exportButton->setIcon(materialIcon(QStringLiteral("picture_as_pdf"), scheme.primary, 18));
    }
    m_exportButton->setEnabled(!m_exporting);
}

void PartyStatementTab::render()
{
    // Held by value because `loaded` and `error` point into it for the rest of the method.
    const PartyStatementState state = m_container.read(partyStatementControllerProvider(query()));
    const auto* loaded = std::get_if<PartyStatementLoaded>(&state);
    // A further page (or its failure) extends what is shown: the rows already shown are neither
    // built nor measured again.
    if (loaded && m_shown && m_rows && !m_shown->rows.empty() && !loaded->rows.empty() &&
        loaded->openingBalance == m_shown->openingBalance) {
        // The model gets the full list, not just the added page: with 50 rows on show and 50 more
        // fetched, it receives 100. The opening strip is not touched here, which is why the
        // opening balance has to be equal; going from 500 to 700 takes the rebuild below.
        m_rowModel->setItems(loaded->rows);
        showTail(*loaded);
        m_shown = *loaded;
        return;
    }
    // These point into the body about to be discarded. Cleared first, they stop openRow() and
    // openRowMenu() from using a list that is no longer shown, and stop the next state from taking
    // the extending path above while a spinner or an error is up.
    m_shown.reset();
    m_rows = nullptr;
    m_rowModel = nullptr;
    m_rowsColumn = nullptr;
    QWidget* next = nullptr;
    if (std::holds_alternative<PartyStatementLoading>(state)) {
        next = centredSpinner(kLoadingKey);
    } else if (const auto* error = std::get_if<PartyStatementError>(&state)) {
        next = new ErrorStateView(error->message, [this] { runPartyTask(controller().load()); });
    } else {
        // Counts on `loaded` being set once the other two states are ruled out; a further
        // alternative in PartyStatementState needs its own branch above.
        next = buildBody(*loaded);
        m_shown = *loaded;
    }
    // The click that led here may come from a button inside the old body, such as the retry, so
    // the body is handed to discardLater() and not deleted on the spot.
    if (m_body)
        discardLater(m_body);
    m_body = next;
    m_bodySlot->addWidget(next);
}

// Builds the opening strip, then either the empty message or the list with its tail. With no rows
// it returns early: m_rows stays null and there is no closing strip, so the next loaded state
// always builds a new body.
QWidget* PartyStatementTab::buildBody(const PartyStatementLoaded& loaded)
{
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    auto* body = new QWidget;
    m_rowsColumn = bareColumn(body, 8);
    m_rowsColumn->addWidget(balanceStrip(QStringLiteral("مانده ابتدای دوره"), loaded.openingBalance,
                                         kOpeningKey, money));
    // The previous tail belongs to the previous body. Left set, showTail() would take it for the
    // current one and update or discard it instead of adding a tail to this column.
    m_tail = nullptr;
    if (loaded.rows.empty()) {
        auto* empty = new EmptyStateView(QStringLiteral("receipt_long"),
                                         (m_from || m_to) ? kEmptyRangeText : kEmptyText,
                                         std::nullopt, {}, body);
        empty->setObjectName(kEmptyKey);
        m_rowsColumn->addWidget(empty);
        return body;
    }
    // The rows are painted, and the list is as tall as they are: the party's page scrolls.
    m_rows = new PagedListView(body);
    m_rows->setObjectName(kRowsKey);
    m_rows->setAccessibleName(QStringLiteral("صورت‌حساب"));
    // The model's callback holds a guarded pointer, so once the tab is gone it yields a default
    // formatter.
    const QPointer<PartyStatementTab> self(this);
    m_rowModel = PartyStatementRowDelegate::makeModel(
        [self] { return self ? MoneyFormatterScope::of(self.data()) : MoneyFormatter(); }, m_rows);
    m_rows->setModel(m_rowModel);
    m_rows->setItemDelegate(PartyStatementRowDelegate::make(*m_rowModel, m_rows));
    m_rows->setFitsRows(true);
    connect(m_rows, &PagedListView::rowChosen, this,
            [this](const QModelIndex& index) { openRow(index); });
    connect(m_rows, &PagedListView::buttonPressed, this,
            [this](const QModelIndex& index, const QString& button, const QRect& anchor) {
                if (button == PartyStatementRowDelegate::kMenuButton && m_rowModel)
                    openRowMenu(m_rowModel->item(index.row()), anchor);
            });
    m_rowModel->setItems(loaded.rows);
    m_rowsColumn->addWidget(m_rows);
    showTail(loaded);
    return body;
}

// The footer while pages remain, else the closing strip. A further page keeps the footer it
// came through: only its button comes back in place of the spinner.
void PartyStatementTab::showTail(const PartyStatementLoaded& loaded)
{
    // A failed page keeps the footer even when hasMore is false, so that the retry stays
    // reachable. Only when both flags are false does the closing balance appear: with two pages,
    // the footer follows page 1 and the strip follows page 2.
    const bool more = loaded.hasMore || loaded.loadMoreFailed;
    // The cast tells the two kinds of tail apart: it gives null for a closing strip and for no
    // tail at all, and both go on to the code below.
    if (auto* kept = qobject_cast<PagedListFooter*>(m_tail); kept && more) {
        kept->setState(loaded.hasMore, loaded.loadMoreFailed);
        kept->setLoading(false);
        return;
    }
    if (m_tail)
        discardLater(m_tail);
    if (more) {
        auto* footer = new PagedListFooter([this] { runPartyTask(controller().loadMore(true)); });
        footer->setOnShowMore(
            [this, footer] {
                // The spinner goes on before the task starts. A load that finished at once would
                // reach setLoading(false) in showTail() first, and switching the spinner on
                // afterwards would leave it running.
                footer->setLoading(true);
                runPartyTask(controller().loadMore());
            },
            kLoadMoreKey);
        footer->setState(loaded.hasMore, loaded.loadMoreFailed);
        m_tail = footer;
    } else {
        m_tail = balanceStrip(QStringLiteral("مانده انتهای دوره"), loaded.closingBalance,
                              kClosingKey, MoneyFormatterScope::of(this));
    }
    // Appended after the list, which buildBody() adds first; on later pages the replacement tail
    // again lands at the end of the column.
    m_rowsColumn->addWidget(m_tail);
}

// The row's route decides: a row without one ignores the click.
void PartyStatementTab::openRow(const QModelIndex& index)
{
    if (!m_rowModel || !index.isValid())
        return;
    if (const std::optional<QString> route = partyStatementRowRoute(m_rowModel->item(index.row())))
        pushPartyRoute(&m_container, *route);
}

void PartyStatementTab::openRowMenu(const PartyStatementRow& row, const QRect& anchor)
{
    // Only a receipt or payment has a menu.
    if (!row.treasuryTransactionId || !m_rows)
        return;
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* menu = new QMenu(m_rows);
    menu->setObjectName(kRowMenuKey);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // An entry that can't be erased keeps its menu item, greyed and disabled, with the reason
    // beneath it when there is one.
    const QColor eraseColor = row.canErase ? scheme.error : scheme.onSurfaceVariant;
    QAction* erase = menu->addAction(materialIcon(QStringLiteral("delete"), eraseColor, 20),
                                     QStringLiteral("حذف"));
    erase->setObjectName(kRowEraseKey);
    erase->setEnabled(row.canErase);
    if (!row.canErase && row.eraseBlockedReason && !row.eraseBlockedReason->isEmpty()) {
        auto* reason = partyPageText(*row.eraseBlockedReason, TextRole::bodySmall,
                                     scheme.onSurfaceVariant, menu);
        reason->setObjectName(kRowEraseKey + QStringLiteral("-reason"));
        reason->setWordWrap(true);
        reason->setMaximumWidth(240);
        reason->setContentsMargins(16, 0, 16, 8);
        // A QWidgetAction lets the wrapped label sit among the menu items and takes ownership of
        // it. Disabled, it can't be chosen.
        auto* holder = new QWidgetAction(menu);
        holder->setDefaultWidget(reason);
        holder->setEnabled(false);
        menu->addAction(holder);
    }
    // The row is captured by copy, because the model's items may be replaced before the erase task
    // is through with it.
    connect(erase, &QAction::triggered, this, [this, row] { runPartyTask(this->erase(row)); });
    m_rows->popupRowMenu(menu, anchor);
}

QCoro::Task<> PartyStatementTab::pickFrom()
{
    // No date picked leaves the range, and so the statement on show, as it was.
    const std::optional<QDate> picked = co_await guarded(this, pick(m_from));
    if (picked)
        setRange(picked, m_to);
}

QCoro::Task<> PartyStatementTab::pickTo()
{
    const std::optional<QDate> picked = co_await guarded(this, pick(m_to));
    if (picked)
        setRange(m_from, picked);
}

// Offers Jalali dates from the first day of the year ten years back to the end of next year,
// opening on the current value or else today. With today in 1403, that is 1393/1/1 to 1404/12/29.
QCoro::Task<std::optional<QDate>> PartyStatementTab::pick(std::optional<QDate> current)
{
    const QCalendar jalali(QCalendar::System::Jalali);
    const QDate today = m_container.read(clockProvider)->now().date();
    const int year = jalali.partsFromDate(today).year;
    const QDate first(year - 10, 1, 1, jalali);
    // Day 29 exists in the twelfth month of every Jalali year; day 30 exists only in leap years
    // and would make the date invalid in the others.
    const QDate last(year + 1, 12, 29, jalali);
    const std::optional<QDate> picked =
        co_await guarded(this, showOrvaneDatePicker(this, first, current.value_or(today), last));
    co_return picked;
}

// Takes the row by value, since a reference could dangle across the waits. Asks first, then erases
// and reports the outcome. It does not touch the list itself: the rows change only when the
// watched statement does.
QCoro::Task<> PartyStatementTab::erase(PartyStatementRow row)
{
    if (!row.treasuryTransactionId)
        co_return;
    // Taken now: the messages still show when this tab goes away meanwhile.
    const QPointer<SnackBarHost> host = SnackBarHost::of(this);
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    // The sum stands for the entry's amount as long as one side is zero: debit 0 and credit 250000
    // give 250000, whichever side the entry is on.
    QString summary = money.formatWithUnit(row.debit + row.credit) + QStringLiteral(" — ") +
                      formatPartyDate(row.date);
    const QString description = row.description.value_or(QString()).trimmed();
    if (!description.isEmpty())
        summary += u'\n' + description;
    CatalogQuestion question;
    question.objectName = kEraseDialogKey;
    question.title = QStringLiteral("حذف دریافت/پرداخت");
    question.message = summary;
    question.note = QStringLiteral(
        "این مورد و سند حسابداری آن برای همیشه پاک می‌شود و هیچ اثری در "
        "صورت‌حساب و مانده‌ها نمی‌ماند. این کار قابل بازگشت نیست.");
    question.noKey = kEraseCancelKey;
    question.yesText = QStringLiteral("حذف برای همیشه");
    question.yesKey = kEraseConfirmKey;
    question.yesFilled = true;
    question.yesDanger = true;
    question.destructive = true;
    const std::optional<bool> sure = co_await guarded(this, askCatalogQuestion(this, question));
    // Both an explicit no and a question closed without an answer (an empty optional) stop here.
    if (sure != true)
        co_return;
    const std::shared_ptr<PartyActions> actions = m_container.read(partyActionsProvider);
    if (!host)
        co_return;
    try {
        // Guarded by the host and not by the tab, so the result can still be told after the tab is
        // gone. The local shared pointer keeps the actions alive during the wait.
        co_await guarded(host.data(),
                         actions->eraseTreasuryTransaction(m_partyId, *row.treasuryTransactionId));
        tellStatement(host, QStringLiteral("حذف شد."));
    } catch (const TreasuryException& refused) {
        tellStatement(host, refused.message());
    }
}

// Exports the whole range, not just the pages loaded in the list: it reads all rows, builds the
// PDF in memory and only then asks where to save it.
QCoro::Task<> PartyStatementTab::exportPdf()
{
    if (m_exporting)
        co_return;
    const QPointer<SnackBarHost> host = SnackBarHost::of(this);
    // The formatter, names and range are copied before the first wait, and query() below is
    // evaluated before it too. A range changed during the export therefore can't put one range in
    // the heading and another in the rows.
    PartyStatementPrintData data;
    data.formatter = MoneyFormatterScope::of(this);
    data.shopName = shopName();
    data.partyName = m_partyName;
    data.rangeStart = m_from;
    data.rangeEnd = m_to;
    const PartyStatementPdfBuilder build = m_container.read(partyStatementPdfBuilderProvider);
    // Disabled while it works, the button hands the focus on to the next control (often the
    // breadcrumb): it takes it back when done, so the save dialog closes onto it.
    const bool hadFocus = m_exportButton->hasFocus();
    m_exporting = true;
    refreshToolbar();
    // Kept until the work is over, so a failure is told once and the button is restored by the
    // same code as after a success. An InvoicingException brings its own text; other exceptions
    // get the general one.
    std::optional<QString> failure;
    try {
        WholePartyStatement whole =
            co_await guarded(this, readWholePartyStatement(m_container, query()));
        data.openingBalance = whole.openingBalance;
        data.closingBalance = whole.closingBalance;
        data.rows = std::move(whole.rows);
        const QByteArray pdf = co_await guarded(this, build(std::move(data)));
        SaveFileRequest request{QStringLiteral("خروجی PDF"), QStringLiteral("PDF (*.pdf)"),
                                partyStatementFileBase(m_partyName) + QStringLiteral(".pdf"),
                                QStringLiteral("pdf")};
        const std::optional<QString> path =
            co_await guarded(this, chooseSaveFile(this, std::move(request)));
        // Without a path nothing is written and no message is shown.
        if (path) {
            QFile file(*path);
            if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
                failure = kExportFailedText;
        }
    } catch (const InvoicingException& error) {
        failure = error.message();
    } catch (...) {
        failure = kExportFailedText;
    }
    if (failure)
        tellStatement(host, *failure);
    // Cleared before refreshToolbar(), which enables the button again; focus can only be given
    // back after that, as a disabled widget doesn't accept it.
    m_exporting = false;
    refreshToolbar();
    if (hadFocus && m_exportButton->isVisible())
        m_exportButton->setFocus(Qt::OtherFocusReason);
}

} // namespace orvane
