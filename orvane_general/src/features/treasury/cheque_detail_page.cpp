/*
 * Shows one cheque and carries it through the actions its status allows. The view is redrawn from
 * two pieces of state, m_read and m_busy: handlers change them and then call render(), which picks
 * the spinner, the error or the cards. An action has two stages: runAction() first collects a
 * date, an account or a confirmation in a dialog while the page is still idle, then marks the page
 * busy, sends the write through send() and keeps the cheque that comes back. Editing happens on
 * another route, and only a saved edit makes this page load again.
 */
#include "features/treasury/cheque_detail_page.h"

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_controller.h"
#include "features/treasury/cheque_action_dialog.h"
#include "features/treasury/cheque_photo_view.h"
#include "features/treasury/cheque_status_badge.h"
#include "formatting/formatting_providers.h"
#include "formatting/isolated_code.h"
#include "formatting/money_format.h"
#include "foundation/foundation_providers.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/async/resume_later.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "treasury/cheque_display.h"
#include "treasury/cheque_form_controller.h"
#include "treasury/cheque_reader.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"
#include "widgets/error_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/flow_row.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Starts from the font the new label already has and changes only its pixel size and weight, so
// the family stays whatever the application gives it. The parent owns the label.
QLabel* chequeText(const QString& value, QWidget* parent, int pixels = 14,
                   QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(value, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// Where a line of the page starts or ends, whatever the script of its text: digits alone would
// otherwise turn a label left to right.
Qt::Alignment pageEdge(Qt::AlignmentFlag edge)
{
    // The application's direction decides here, not the label's own, so a value shown left to
    // right still sits on the same edge as its neighbours.
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const bool start = edge == Qt::AlignLeading;
    // AlignAbsolute stops Qt from mirroring the result a second time. In a right-to-left layout,
    // the leading edge compares true with true and gives right, and the trailing edge compares
    // false with true and gives left; in a left-to-right layout both come out the other way round.
    return Qt::AlignAbsolute | Qt::AlignVCenter | (start == rtl ? Qt::AlignRight : Qt::AlignLeft);
}

// One caption and value line of the details card. The row is made without a parent and gets one
// when the caller adds it to a layout. A key is only needed where the row must be found by object
// name, as the invoice rows are.
QWidget* chequeDetailRow(const QString& label, const QString& value, bool leftToRight,
                         const QString& key = {})
{
    auto* row = new QWidget;
    if (!key.isEmpty())
        row->setObjectName(key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(16);
    auto* name = chequeText(label, row);
    name->setProperty("orvaneTone", QStringLiteral("variant"));
    auto* shown = chequeText(value, row, 14, QFont::Medium);
    // Must be absolute, because the direction of this label may be switched below, and a relative
    // alignment would then move the value to the other side.
    shown->setAlignment(pageEdge(Qt::AlignTrailing));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // For codes that have to be read left to right inside a right-to-left page: both the label's
    // direction and the text itself are adjusted, while the alignment set above stays.
    if (leftToRight) {
        shown->setLayoutDirection(Qt::LeftToRight);
        shown->setText(isolatedCode(value));
    }
    line->addWidget(name);
    // The stretch gives the value all the width the caption leaves over, which is what lets its
    // alignment reach the far edge of the card.
    line->addWidget(shown, 1);
    return row;
}

// Resumes once the chart has left its first load, loaded or failed.
QCoro::Task<> chequeChartSettled(ProviderContainer* container, QObject* owner)
{
    // Nothing to wait for when the chart is already loaded or has already failed; the caller reads
    // the state again and tells the two apart itself.
    if (!std::holds_alternative<ChartOfAccountsLoading>(
            container->read(chartOfAccountsControllerProvider)))
        co_return;
    // The wait is taken before the listener is registered, because FireImmediately reports the
    // current state during listen() and may open the latch right there. That first report also
    // covers a chart that settled after the check above.
    Latch settled(owner);
    auto wait = settled.wait();
    // Held in a local of the coroutine, so listening lasts until the wait is over and ends when
    // the coroutine does.
    const Subscription subscription = container->listen(
        chartOfAccountsControllerProvider,
        [settled](const auto&, const ChartOfAccountsState& next) {
            if (!std::holds_alternative<ChartOfAccountsLoading>(next))
                settled.open();
        },
        FireImmediately::yes);
    co_await wait;
}

} // namespace

// The key under which a button is named in the action bar. It is built from chequeActionName() and
// not from the visible label, which depends on the cheque's direction.
QString ChequeDetailPage::actionKey(ChequeAction action)
{
    return QStringLiteral("cheque-detail-action-") + chequeActionName(action);
}

// The first render() runs before anything is fetched; m_read starts as loading, so it shows the
// loading view. The edit button has to exist by then, since render() sets its visibility without a
// null check.
ChequeDetailPage::ChequeDetailPage(ProviderContainer& container, qint64 id, QWidget* parent)
    : DetailPage(container, kTitle, parent), m_id(id)
{
    m_edit = addIconAction(QStringLiteral("edit"), QStringLiteral("ویرایش"), kEditKey);
    connect(m_edit, &QToolButton::clicked, this, [this] { runDetached(edit()); });
    render();
    // Queued right after creation: the route finishes building the page first.
    QTimer::singleShot(0, this, [this] { runDetached(load()); });
}

// Used for the first fetch, for the retry of the error view and after a saved edit. The read is
// handed render() as its callback, so this method does not touch the view itself.
QCoro::Task<> ChequeDetailPage::load()
{
    return m_read.read(this, m_container, m_id, [this] { render(); });
}

// Rebuilds everything from the current state, so it may be called at any time and any number of
// times. Loading wins over an error, and an error wins over a cheque still held from before.
void ChequeDetailPage::render()
{
    // All three must hold before the cheque may be read: after a failed reload an older cheque
    // could still be there, and the title and edit button must not speak for it while the error is
    // on screen.
    const bool loaded = !m_read.loading && !m_read.error && m_read.cheque;
    setTitle(loaded ? kTitle + u' ' + m_read.cheque->chequeNumber : kTitle);
    // Only a cheque in hand can be edited; ChequeEditPage makes the same check on the status.
    // While an action is being sent the button stays in place but disabled.
    m_edit->setVisible(loaded && m_read.cheque->status == ChequeStatus::inHand);
    m_edit->setEnabled(!m_busy);
    if (m_read.loading)
        showLoading(kLoadingKey);
    else if (m_read.error || !m_read.cheque)
        showError(m_read.error.value_or(QStringLiteral("چک یافت نشد.")),
                  [this] { runDetached(load()); });
    else
        buildContent(*m_read.cheque);
}

void ChequeDetailPage::buildContent(const Cheque& cheque)
{
    // Lays out the cards for a loaded cheque. The action bar is passed along as the foot and not
    // added to the rows, so it is built before the summary and the details.
    const MoneyFormatter money = m_container.read(moneyFormatterProvider);
    // Takes what follows the first space of a formatted zero, which gives the unit alone: from "0
    // abc" it keeps "abc". This relies on the formatter putting the number first and a space after
    // it.
    const QString unit = money.formatWithUnit(0).section(u' ', 1);
    QVBoxLayout* rows = showCards({.key = kListKey,
                                   .padding = QMargins(16, 16, 16, 16),
                                   .spacing = 12,
                                   .foot = buildActionBar(cheque)});
    rows->addWidget(buildSummary(cheque));
    if (cheque.photoUrl && !cheque.photoUrl->isEmpty())
        rows->addWidget(buildPhotoCard(*cheque.photoUrl));

    auto* details = new QWidget;
    auto* detailColumn = bareColumn(details, 0);
    detailColumn->addWidget(
        chequeDetailRow(QStringLiteral("شماره چک"), cheque.chequeNumber, false));
    detailColumn->addWidget(chequeDetailRow(QStringLiteral("نام بانک"), cheque.bankName, false));
    // A missing id and an empty one are treated alike: the row is left out instead of showing a
    // caption with nothing beside it. The party below is different and keeps its row, with a dash.
    if (cheque.sayadId && !cheque.sayadId->isEmpty())
        detailColumn->addWidget(
            chequeDetailRow(QStringLiteral("شناسه صیاد"), *cheque.sayadId, true));
    detailColumn->addWidget(chequeDetailRow(QStringLiteral("طرف حساب"),
                                            cheque.party ? cheque.party->name : QStringLiteral("—"),
                                            false));
    detailColumn->addWidget(
        chequeDetailRow(QStringLiteral("نوع"), chequeDirectionLabel(cheque.direction), false));
    // One row for each invoice the cheque is applied to. The invoice id stands in when the number
    // is missing, and the row's key uses the id in both cases, so it does not depend on the
    // number.
    for (const ChequeInvoiceApplication& application : cheque.invoiceApplications)
        detailColumn->addWidget(chequeDetailRow(
            QStringLiteral("بابت فاکتور ") +
                application.invoiceNumber.value_or(QString::number(application.invoiceId)),
            money.format(application.amount) + u' ' + unit, false,
            invoiceKey(application.invoiceId)));
    // The remainder is shown only beside invoice rows. With one application and 300 unapplied
    // there is a row for 300; with no applications, or with an unapplied amount that is null or
    // zero, there is none. The test for more than zero also guarantees that the value dereferenced
    // below is set.
    if (!cheque.invoiceApplications.empty() && cheque.unappliedAmount.value_or(0) > 0)
        detailColumn->addWidget(
            chequeDetailRow(QStringLiteral("وصل‌نشده به فاکتور"),
                            money.format(*cheque.unappliedAmount) + u' ' + unit, false));
    rows->addWidget(new SoftCard(details));
}

// Builds the top card: party and status, the amount with its unit on a separate line, then the due
// date with the days left.
QWidget* ChequeDetailPage::buildSummary(const Cheque& cheque)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const MoneyFormatter money = m_container.read(moneyFormatterProvider);
    auto* body = new QWidget;
    auto* column = bareColumn(body, 8);
    auto* first = new QHBoxLayout;
    auto* party = chequeText(cheque.party ? cheque.party->name : QStringLiteral("بدون طرف حساب"),
                             body, 17, QFont::DemiBold);
    party->setMinimumWidth(40);
    // Ignoring the size hint keeps a long party name from widening the card or pushing the badge
    // out: the name takes the width left beside the badge, down to the minimum of 40.
    party->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(party, 1);
    first->addWidget(new ChequeStatusBadge(cheque.status, cheque.direction, body));
    column->addLayout(first);
    auto* amount = chequeText(money.format(cheque.amount), body, 28, QFont::Bold);
    amount->setObjectName(kAmountKey);
    // An amount is mostly digits, which carry no right-to-left direction of their own, so its edge
    // is fixed here and not left to the text.
    amount->setAlignment(pageEdge(Qt::AlignLeading));
    column->addWidget(amount);
    auto* unit = chequeText(money.formatWithUnit(0).section(u' ', 1), body, 12);
    unit->setProperty("orvaneTone", QStringLiteral("variant"));
    column->addWidget(unit);
    auto* dueLine = new QHBoxLayout;
    dueLine->setSpacing(6);
    auto* calendar = new QLabel(body);
    calendar->setPixmap(
        materialIcon(QStringLiteral("calendar_today"), theme.scheme.onSurfaceVariant, 16)
            .pixmap(16, 16));
    dueLine->addWidget(calendar);
    dueLine->addWidget(
        chequeText(QStringLiteral("سررسید ") + formatChequeDate(cheque.dueDate), body));
    // Counted from the clock at the moment of building, so the label and its colour move on to a
    // new day only at the next render().
    const int days = chequeDaysUntilDue(cheque.dueDate, m_container.read(clockProvider)->now());
    auto* relative = chequeText(chequeRelativeDueLabel(days), body, 14, QFont::DemiBold);
    relative->setObjectName(kRelativeDueKey);
    // Urgency only while the cheque still waits for its date; a settled one says it in the
    // muted ink.
    const bool running =
        cheque.status == ChequeStatus::inHand || cheque.status == ChequeStatus::deposited;
    relative->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg((running ? chequeDueColor(theme.scheme, days) : theme.scheme.onSurfaceVariant)
                     .name()));
    dueLine->addWidget(relative);
    dueLine->addStretch(1);
    column->addLayout(dueLine);
    auto* card = new SoftCard(body);
    card->setObjectName(kSummaryKey);
    return card;
}

// The whole card is the tap target, not just the thumbnail. The address is captured by value
// because the reference points into the cheque held by m_read, which an action or a reload may
// replace while this card is still on screen.
QWidget* ChequeDetailPage::buildPhotoCard(const QString& url)
{
    auto* row = new QWidget;
    row->setObjectName(kPhotoKey);
    auto* thumbnail = new ChequePhotoThumbnail(56, QStringLiteral("تصویر چک"), row);
    thumbnail->setObjectName(QStringLiteral("cheque-detail-photo-thumbnail"));
    // Both the thumbnail and the full-size viewer get the container and the same address, so each
    // can fetch the picture for itself.
    thumbnail->load(m_container, url);
    const auto [line, texts] = leadingRow(row, QMargins(), thumbnail);
    texts->addWidget(chequeText(QStringLiteral("تصویر چک"), row, 15, QFont::Medium));
    auto* hint = chequeText(
        QStringLiteral("برای دیدن در اندازه‌ی کامل لمس کنید"), row,
        13);
    hint->setProperty("orvaneTone", QStringLiteral("variant"));
    texts->addWidget(hint);
    auto* zoom = new QLabel(row);
    zoom->setPixmap(
        materialIcon(QStringLiteral("zoom_in"), currentOrvaneTheme().scheme.onSurfaceVariant, 22)
            .pixmap(22, 22));
    line->addWidget(zoom);
    auto* card = new SoftCard(row);
    card->setOnTap([this, url] { runDetached(showChequePhotoViewer(this, m_container, url)); });
    return card;
}

// Turns the list from chequeAvailableActions() into buttons and depends on its order: the main
// action comes first, and a cancel that is not the only action comes last. A cancel anywhere
// between would get no button, since the loop skips it and the block after the loop looks only at
// the last entry.
QWidget* ChequeDetailPage::buildActionBar(const Cheque& cheque)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const std::vector<ChequeAction> actions = chequeAvailableActions(cheque);
    auto* bar = new QWidget;
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    // With nothing left to do, the bar explains why for this status instead of disappearing.
    if (actions.empty()) {
        auto* line = new QWidget(bar);
        line->setObjectName(kNoActionsKey);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 8, 0, 8);
        auto* icon = new QLabel(line);
        icon->setPixmap(
            materialIcon(QStringLiteral("info_outline"), theme.scheme.onSurfaceVariant, 20)
                .pixmap(20, 20));
        auto* says = chequeText(chequeNoActionsText(cheque.status), line);
        says->setWordWrap(true);
        says->setProperty("orvaneTone", QStringLiteral("variant"));
        row->addWidget(icon);
        row->addWidget(says, 1);
        column->addWidget(line);
        return bar;
    }
    // At their texts' widths in a row from the start edge, the main action first, wrapping where
    // the window is narrow: never pills across the page.
    std::vector<QWidget*> buttons;
    for (size_t i = 0; i < actions.size(); ++i) {
        const ChequeAction action = actions[i];
        // Left for the block after the loop. Given clear, bounce, cancel, the loop makes clear the
        // main button and bounce an outlined one, and cancel follows as a text button. When cancel
        // is the only action, i is 0 and it is made here like any main action.
        if (action == ChequeAction::cancel && i > 0)
            continue;
        auto* button = new QPushButton(chequeActionLabel(action, cheque.direction), bar);
        button->setObjectName(actionKey(action));
        button->setMinimumHeight(44);
        // Both here and for the cancel below, a running action disables the button; runAction()
        // checks m_busy as well, for callers that do not come through a button.
        button->setEnabled(!m_busy);
        // The page opens on its main action, so Enter runs it; never on a cancel.
        button->setDefault(i == 0 && action != ChequeAction::cancel);
        if (i > 0) {
            button->setProperty("orvaneVariant", QStringLiteral("outlined"));
            if (action == ChequeAction::bounce)
                button->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
        } else if (m_busy) {
            // The spinner stands where the text was, in a button as wide as with it.
            button->setMinimumWidth(button->sizeHint().width());
            // The size hint follows the text, so the width has to be fixed before the text is
            // cleared.
            button->setText({});
            auto* spinner = new ProgressSpinner(20, button);
            auto* centre = new QHBoxLayout(button);
            centre->addWidget(spinner, 0, Qt::AlignCenter);
        }
        // The action is captured by value, as the loop variable and the list are gone by the time
        // of a click.
        connect(button, &QPushButton::clicked, this,
                [this, action] { runDetached(runAction(action)); });
        buttons.push_back(button);
    }
    // Asking for more than one action keeps a lone cancel from appearing twice, since the loop has
    // already made its button.
    if (actions.size() > 1 && actions.back() == ChequeAction::cancel) {
        auto* cancel =
            new QPushButton(chequeActionLabel(ChequeAction::cancel, cheque.direction), bar);
        cancel->setObjectName(actionKey(ChequeAction::cancel));
        cancel->setProperty("orvaneVariant", QStringLiteral("text"));
        cancel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
        cancel->setEnabled(!m_busy);
        connect(cancel, &QPushButton::clicked, this,
                [this] { runDetached(runAction(ChequeAction::cancel)); });
        buttons.push_back(cancel);
    }
    column->addWidget(flowRow(buttons));
    return bar;
}

// Hands the cheque in hand to the edit route, so that page can open its form without fetching it
// again. The route's result says only whether something was saved, not what, which is why a true
// result leads to a full load().
QCoro::Task<> ChequeDetailPage::edit()
{
    // Without a cheque there is nothing to pass on, and during an action the copy held here is
    // about to be replaced.
    if (!m_read.cheque || m_busy)
        co_return;
    try {
        const std::optional<QVariant> result = co_await guarded(
            this, m_container.read(routerProvider)
                      ->push(routes::withId(routes::kChequeEdit, m_read.cheque->id),
                             QVariant::fromValue(*m_read.cheque)));
        if (result && result->toBool())
            co_await load();
    } catch (...) {
        // The page stays as it was.
    }
}

// Asks before an action that needs no date or account. The result has three outcomes: true to go
// ahead, false from the dismiss button, and null when the dialog closes without an answer;
// runAction() treats the last two the same.
QCoro::Task<std::optional<bool>> ChequeDetailPage::confirmSimpleAction(ChequeAction action,
                                                                       ChequeDirection direction)
{
    const QString label = chequeActionLabel(action, direction);
    const QString description = chequeActionDescription(action, direction);
    const bool destructive = action == ChequeAction::cancel;
    // The texts are captured by value, so the builder does not depend on the locals of this
    // function, which returns the dialog's task without waiting for it.
    return showDialog<bool>(
        this,
        [label, description, destructive](ModalCloser<bool> closer) -> QWidget* {
            const OrvaneTheme& theme = currentOrvaneTheme();
            auto* box = new QWidget;
            box->setObjectName(kConfirmKey);
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(24, 24, 24, 16);
            column->setSpacing(16);
            column->addWidget(chequeText(label, box, 20, QFont::DemiBold));
            auto* says = chequeText(description, box);
            says->setWordWrap(true);
            column->addWidget(says);
            auto* actions = new QHBoxLayout;
            actions->addStretch(1);
            auto* no = new QPushButton(QStringLiteral("انصراف"), box);
            no->setProperty("orvaneVariant", QStringLiteral("text"));
            QObject::connect(no, &QPushButton::clicked, box, [closer] { closer.close(false); });
            auto* yes = new QPushButton(label, box);
            yes->setObjectName(kConfirmButtonKey);
            // Enter confirms, unless confirming cancels the cheque.
            (destructive ? no : yes)->setDefault(true);
            if (destructive)
                yes->setStyleSheet(
                    QStringLiteral("background: %1; color: %2;")
                        .arg(theme.scheme.error.name(), theme.scheme.onError.name()));
            QObject::connect(yes, &QPushButton::clicked, box, [closer] { closer.close(true); });
            actions->addWidget(no);
            actions->addWidget(yes);
            column->addLayout(actions);
            return box;
        },
        DialogOptions{.barrierDismissible = true, .maxWidth = 420});
}

// Does nothing when no host is found above the page. The callback is used only together with a
// label; given without one, it is dropped.
void ChequeDetailPage::showMessage(const QString& message, std::optional<QString> actionLabel,
                                   std::function<void()> onAction)
{
    SnackBarHost* host = SnackBarHost::of(this);
    if (!host)
        return;
    SnackBar bar;
    bar.text = message;
    if (actionLabel)
        bar.action = SnackBarAction{*actionLabel, std::move(onAction)};
    host->show(std::move(bar));
}

// Maps an action to its write on the form controller and returns that call's task directly, so
// errors surface where runAction() awaits it.
QCoro::Task<Cheque> ChequeDetailPage::send(ChequeAction action, qint64 id,
                                           std::optional<QDateTime> date,
                                           std::optional<qint64> accountId)
{
    ChequeFormController& writes = m_container.read(chequeFormControllerProvider.notifier());
    // A missing date becomes a null QDate. Deposit and cancel take no day, so the date set for
    // them goes no further than this.
    const QDate day = date ? date->date() : QDate();
    switch (action) {
    case ChequeAction::deposit:
        return writes.deposit(id);
    case ChequeAction::clear:
        // The argument order differs between the two calls that take an account: clear wants the
        // day first, transfer wants the account first. The id means a treasury account here and a
        // ledger account there.
        return writes.clear(id, day, accountId.value_or(0));
    case ChequeAction::bounce:
        return writes.bounce(id, day);
    case ChequeAction::transfer:
        return writes.transfer(id, accountId.value_or(0), day);
    case ChequeAction::cancel:
        // Leaves the switch for the return below, which gives the function a result on its last
        // path too.
        break;
    }
    return writes.cancel(id);
}

// The path from button to server: gather input, mark busy, send, show the result. Up to the point
// where m_busy is set, every exit leaves the cheque and the view as they were.
QCoro::Task<> ChequeDetailPage::runAction(ChequeAction action)
{
    if (m_busy || !m_read.cheque)
        co_return;
    // A copy, because this coroutine is suspended while dialogs are open and m_read may be
    // replaced in the meantime; the id and direction must stay those the user was asked about.
    const Cheque cheque = *m_read.cheque;
    Clock& clock = *m_container.read(clockProvider);
    // The three lists start empty and each case fills only what its action needs. Bounce leaves
    // them so and asks for nothing but a date.
    ChequeActionDialogSetup setup{chequeActionLabel(action, cheque.direction),
                                  chequeActionDescription(action, cheque.direction), std::nullopt,
                                  std::nullopt, std::nullopt};
    std::optional<ChequeActionInput> input;
    try {
        switch (action) {
        case ChequeAction::clear: {
            // A lambda because the same filter runs twice: on the list already held and again
            // after a reload.
            const auto active = [this] {
                std::vector<TreasuryAccount> accounts;
                for (const TreasuryAccount& account :
                     m_container.read(treasuryAccountListControllerProvider).accounts)
                    if (account.isActive)
                        accounts.push_back(account);
                return accounts;
            };
            std::vector<TreasuryAccount> accounts = active();
            // The list may simply not have been fetched yet, so an empty result is trusted only
            // after one reload. An account list with only inactive entries also triggers it.
            if (accounts.empty()) {
                co_await guarded(
                    this,
                    m_container.read(treasuryAccountListControllerProvider.notifier()).reload());
                accounts = active();
            }
            if (accounts.empty()) {
                // The snack bar can outlive this page, so its action captures the container and
                // not the page.
                ProviderContainer* container = &m_container;
                showMessage(
                    kNoTreasuryAccountText,
                    QStringLiteral("حساب‌های صندوق و بانک"), [container] {
                        runDetached(
                            container->read(routerProvider)->push(routes::kTreasuryAccounts));
                    });
                co_return;
            }
            setup.treasuryAccounts = std::move(accounts);
            input = co_await guarded(this, showChequeActionDialog(this, clock, setup));
            break;
        }
        case ChequeAction::bounce:
            input = co_await guarded(this, showChequeActionDialog(this, clock, setup));
            break;
        case ChequeAction::transfer: {
            // Opening the page does not load the chart, so the first transfer may have to wait
            // here until it has loaded or failed.
            co_await guarded(this, chequeChartSettled(&m_container, this));
            const ChartOfAccountsState chart = m_container.read(chartOfAccountsControllerProvider);
            std::vector<Account> postable;
            std::vector<Account> all;
            // A failed chart leaves both lists empty and ends in the same message as a chart
            // without postable accounts. Only postable accounts are offered as contra account; the
            // full list goes along in allAccounts.
            if (const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&chart)) {
                all = loaded->accounts;
                for (const Account& account : all)
                    if (account.isPostable)
                        postable.push_back(account);
            }
            if (postable.empty()) {
                showMessage(kNoPostableAccountText);
                co_return;
            }
            setup.contraAccounts = std::move(postable);
            setup.allAccounts = std::move(all);
            input = co_await guarded(this, showChequeActionDialog(this, clock, setup));
            break;
        }
        case ChequeAction::deposit:
        case ChequeAction::cancel: {
            const std::optional<bool> confirmed =
                co_await guarded(this, confirmSimpleAction(action, cheque.direction));
            // Checks for null before the value, so closing the dialog and declining it both stop
            // here.
            if (!confirmed || !*confirmed)
                co_return;
            // Gives these two actions the same kind of input as the dialog does, so the code below
            // needs no special case for them.
            input = ChequeActionInput{clock.now(), std::nullopt, std::nullopt};
            break;
        }
        }
    } catch (const TreasuryException& error) {
        showMessage(error.message());
        co_return;
    } catch (...) {
        // Other failures while gathering input end the action without a message; no write has been
        // sent and m_busy is still false.
        co_return;
    }
    // Empty when the action dialog was closed without submitting.
    if (!input)
        co_return;

    // Set only now, so the buttons stay normal behind the dialog and the spinner marks the request
    // alone. The render() is needed to show it.
    m_busy = true;
    render();
    // Clear brings a treasury account and transfer a ledger account, so one variable serves both;
    // it stays empty for the other actions.
    std::optional<qint64> accountId;
    if (input->treasuryAccount)
        accountId = input->treasuryAccount->id;
    if (input->contraAccount)
        accountId = input->contraAccount->id;
    try {
        const Cheque moved =
            co_await guarded(this, send(action, cheque.id, input->date, accountId));
        // The returned cheque replaces the held one without another fetch, and the final render()
        // derives the new badge, edit button and actions from it.
        m_read.cheque = moved;
        showMessage(QStringLiteral("وضعیت چک به «") +
                    chequeStatusLabel(moved.status, moved.direction) +
                    QStringLiteral("» تغییر کرد."));
    } catch (const TreasuryException& error) {
        // The held cheque is left alone on failure, so the page returns to the old status and the
        // action can be tried again.
        showMessage(error.message());
    } catch (...) {
        showMessage(QStringLiteral("پاسخ سرور خوانده نشد."));
    }
    // Neither handler returns, so the buttons come back after a failure as well as after a
    // success.
    m_busy = false;
    render();
}

} // namespace orvane
