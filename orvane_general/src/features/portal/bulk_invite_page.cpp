/*
 * Shows a list of parties with tick boxes and sends the ticked ones an account link once the user
 * has confirmed a priced preview. The controller owns the filter, the loaded parties, the picks
 * and the sending flag; the widgets hold no copy to go by and are redrawn from its state. Its
 * state signal leads to render(), its selection signal to the lighter renderSelection(). A send
 * runs through the controller, which is handed preview() as a callback to put the dry run before
 * the user, and the outcome decides whether the page closes.
 */
#include "features/portal/bulk_invite_page.h"

#include "features/portal/bulk_invite_rows.h"
#include "formatting/money_format.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "portal/bulk_invite_controller.h"
#include "widgets/action_row.h"
#include "widgets/error_state_view.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/paged_list_view.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/segment_buttons.h"
#include "widgets/theme_application.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

constexpr int kBulkInviteMaxWidth = 720;

} // namespace

// The list model returns this under its key role, so the key depends on the party and not on its
// row: id 42 gives "bulk-invite-party-42" wherever it stands.
QString BulkInvitePage::partyKey(qint64 id)
{
    return QStringLiteral("bulk-invite-party-") + QString::number(id);
}

// Builds two or three lines: 12 eligible and 3 skipped give all three, while 0 skipped leaves out
// the middle one. The cost must remain the last line, because preview() picks it out by position
// to style it.
QStringList BulkInvitePage::previewLines(const BulkInviteSummary& dryRun)
{
    QStringList lines{QStringLiteral("پیام به ") + QString::number(dryRun.eligible) +
                      QStringLiteral(" نفر فرستاده می‌شود.")};
    if (dryRun.skipped() >= 1)
        lines
            << QString::number(dryRun.skipped()) +
                   QStringLiteral(
                       " نفر رد می‌شوند (بدون موبایل معتبر یا غیرفعال).");
    // Toman as the server priced it: the only toman figure anywhere, never converted.
    lines << QStringLiteral("هزینه‌ی تقریبی: ") +
                 formatAmount(dryRun.estimatedCostToman) +
                 QStringLiteral(" تومان از سهمیه‌ی پیام شما.");
    return lines;
}

BulkInvitePage::BulkInvitePage(ProviderContainer& container, QWidget* parent)
    : DetailPage(container, kTitle, parent)
{
    m_controller = makeBulkInviteController(container, this);
    // A state change redraws everything and ends in renderSelection() anyway; a change of picks
    // alone takes the shorter path, which leaves the model and the visible face as they are.
    connect(m_controller, &BulkInviteController::stateChanged, this, [this] { render(); });
    connect(m_controller, &BulkInviteController::selectionChanged, this,
            [this] { renderSelection(); });
    const OrvaneTheme& theme = currentOrvaneTheme();

    m_progress = keepFace(spinnerFace());
    m_error =
        keepFace(new ErrorStateView(QString(), [this] { runDetached(m_controller->reload()); }));

    auto* scroll = keepFace(columnFace({}, kBulkInviteMaxWidth, QMargins(16, 16, 16, 24), 12));
    QWidget* content = scroll->widget();
    QVBoxLayout* column = faceColumn(scroll);
    QLabel* note = homeText(
        QStringLiteral(
            "به هر نفر یک پیام خدماتی با لینک حسابش (بله یا پیامک) فرستاده می‌شود. "
            "پیام تبلیغاتی نیست و فقط شامل نام فروشگاه و مانده‌ی حساب است."),
        TextRole::bodySmall, mutedColor(), false, content);
    note->setWordWrap(true);
    column->addWidget(note);

    // Two segments without ticks: debtors, everyone.
    std::vector<QPushButton*> segments;
    column->addWidget(segmentRow(
        kFilterKey,
        {{kDebtorsKey, QStringLiteral("بدهکارها"), {}}, {kEveryoneKey, QStringLiteral("همه"), {}}},
        [this](int index) {
            // The index follows the order of the segments listed above: 0 asks for debtors, and
            // the other one passes an empty optional, which stands for no balance filter.
            const std::optional<PartyBalanceFilter> wanted =
                index == 0 ? std::optional(PartyBalanceFilter::debtor) : std::nullopt;
            // Choosing the segment that is already in force must not start another filter change.
            if (m_controller->state().balance != wanted)
                runDetached(m_controller->setBalanceFilter(wanted));
        },
        &segments, content));
    // The pointers come back in the order the segments were listed, so reordering that list means
    // changing these two indexes and the index test in the callback.
    m_debtors = segments[0];
    m_everyone = segments[1];
    m_debtors->setChecked(true);

    m_selectAll = new QCheckBox(content);
    m_selectAll->setObjectName(kSelectAllKey);
    // Listens to clicked, not toggled: renderSelection() calls setChecked(), which can emit
    // toggled but does not emit clicked, so redrawing the box cannot feed back into the picks.
    connect(m_selectAll, &QCheckBox::clicked, this,
            [this](bool ticked) { m_controller->setAllTicked(ticked); });
    // At its natural width: a click beside its text does nothing, so the box spans no more.
    column->addWidget(m_selectAll, 0, Qt::AlignLeft);

    m_empty = homeText(QStringLiteral("طرف‌حسابی با این فیلتر نیست."),
                       TextRole::bodyMedium, mutedColor(), false, content);
    m_empty->setObjectName(kEmptyKey);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);

    // The model keeps a reference to the controller, so the controller has to exist first and
    // outlive it in use. The formatter is passed as a callback, which lets the rows ask for the
    // current one when they need an amount.
    m_model = new BulkInviteRows(
        *m_controller, [this] { return MoneyFormatterScope::of(this); }, this);
    m_rows = new PagedListView(content);
    m_rows->setObjectName(kListKey);
    m_rows->setAccessibleName(kTitle);
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(makeBulkInviteRowDelegate(m_rows));
    // Every row is as tall as the others: thousands of rows are laid out by one measure.
    m_rows->setUniformItemSizes(true);
    m_rows->setFitsRows(true);
    // A click, Enter or Space on a row ticks its box.
    connect(m_rows, &PagedListView::rowChosen, this,
            [this](const QModelIndex& index) { toggle(index); });
    column->addWidget(m_rows);

    m_loadMore = new QPushButton(QStringLiteral("نمایش بیشتر"), content);
    m_loadMore->setObjectName(kLoadMoreKey);
    m_loadMore->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(m_loadMore, &QPushButton::clicked, this,
            [this] { runDetached(m_controller->loadMore()); });
    column->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_list = scroll;

    m_bottom = new QWidget(this);
    auto* bar = new QHBoxLayout(m_bottom);
    bar->setContentsMargins(16, 8, 16, 12);
    m_send = new QPushButton(materialIcon(QStringLiteral("send"), theme.scheme.onPrimary, 18),
                             QString(), m_bottom);
    m_send->setObjectName(kSendKey);
    m_sendSpinner = new ProgressSpinner(18, m_send);
    m_sendSpinner->hide();
    // The spinner lies on the button outside any layout, so the page watches the button's resizes
    // to move it along.
    m_send->installEventFilter(this);
    connect(m_send, &QPushButton::clicked, this, [this] { runDetached(send()); });
    // At its natural width at the end of the list's column on a wide window, as a desktop page's
    // action.
    auto* actions = new ActionRow;
    actions->addButton(m_send);
    bar->addWidget(new ResponsiveCenter(actions, kBulkInviteMaxWidth, m_bottom), 1);
    setFoot(m_bottom);

    // render() and renderSelection() use the model, the list, the foot and the spinner without
    // null checks, so this first call has to come after all of them are built.
    render();
    // Queued, so whoever made the page has it in place before the first load starts.
    QTimer::singleShot(0, this, [this] { runDetached(m_controller->reload()); });
}

// Turns a chosen row into a party id and flips its pick. A party the controller will not let be
// ticked is left alone, so choosing its row does nothing.
void BulkInvitePage::toggle(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const qint64 id = m_model->partyId(index.row());
    if (m_controller->canTick(id))
        m_controller->setTicked(id, !m_controller->isSelected(id));
}

void BulkInvitePage::render()
{
    const BulkInviteState& state = m_controller->state();
    m_debtors->setChecked(state.balance == PartyBalanceFilter::debtor);
    m_everyone->setChecked(!state.balance);
    // Loading is tested before the error, so the spinner wins if both are set. Each branch ends in
    // renderSelection(), which keeps the foot and the select-all box right whichever face is
    // shown.
    if (state.loading) {
        // The model follows here too, so rows the controller has already dropped do not linger
        // behind the spinner.
        m_model->follow();
        showKept(m_progress);
        renderSelection();
        return;
    }
    if (state.error) {
        m_error->setMessage(*state.error);
        showKept(m_error);
        renderSelection();
        return;
    }
    // A reload empties the list first; a further page only adds.
    m_model->follow();
    m_empty->setVisible(state.parties.empty());
    m_loadMore->setVisible(state.more);
    showKept(m_list);
    renderSelection();
}

// Redraws only what depends on the picks, the reachable count and the sending flag. It is called
// for each change of selection, so it repaints the rows in view and leaves the model's structure
// alone.
void BulkInvitePage::renderSelection()
{
    const BulkInviteState& state = m_controller->state();
    const int reachable = m_controller->reachableCount();
    m_selectAll->setVisible(reachable > 0);
    m_selectAll->setText(QStringLiteral("انتخاب همه‌ی دارای موبایل (") +
                         QString::number(reachable) + QStringLiteral(" نفر)"));
    m_selectAll->setChecked(m_controller->allTicked());
    // The rows read the picks as they paint.
    m_rows->viewport()->update();
    const size_t count = state.selection.size();
    // With nothing picked the whole foot goes away, so a send cannot be started from the button
    // with an empty selection.
    m_bottom->setVisible(count > 0);
    m_send->setText(QStringLiteral("ارسال لینک به ") + QString::number(count) +
                    QStringLiteral(" نفر"));
    // Disabled while a send is running, so a second click cannot start another one beside it.
    m_send->setEnabled(!state.sending);
    // While sending, the spinner stands where the icon was; an empty icon keeps the text still.
    QPixmap blank(18, 18);
    blank.fill(Qt::transparent);
    m_send->setIcon(state.sending ? QIcon(blank)
                                  : materialIcon(QStringLiteral("send"),
                                                 currentOrvaneTheme().scheme.onPrimary, 18));
    m_sendSpinner->setVisible(state.sending);
    placeSendSpinner();
}

// Works out where the button's centred icon sits and lays the spinner there. With an 18 px icon,
// 120 px of text and a 200 px button, the content is 142 wide and starts at 29; left to right the
// spinner goes to x = 29, right to left to 200 - 29 - 18 = 153. The new text and icon must be set
// before this is called, since both are measured.
void BulkInvitePage::placeSendSpinner()
{
    const int icon = m_send->iconSize().width();
    const int content = icon + 4 + m_send->fontMetrics().horizontalAdvance(m_send->text());
    // A button narrower than its content would give a negative start; the spinner is then held at
    // the edge.
    const int start = std::max(0, (m_send->width() - content) / 2);
    const int x =
        m_send->layoutDirection() == Qt::RightToLeft ? m_send->width() - start - icon : start;
    m_sendSpinner->setGeometry(x, (m_send->height() - icon) / 2, icon, icon);
}

bool BulkInvitePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_send && event->type() == QEvent::Resize)
        placeSendSpinner();
    return QWidget::eventFilter(watched, event);
}

// Asks for confirmation and answers true only for an explicit yes. The summary is taken by value
// because the coroutine, and the builder that copies it, may use it after the caller's own object
// is gone.
QCoro::Task<bool> BulkInvitePage::preview(BulkInviteSummary dryRun)
{
    DialogOptions options;
    options.maxWidth = 440;
    const std::optional<bool> yes = co_await guarded(
        this,
        showDialog<bool>(
            this,
            [dryRun](ModalCloser<bool> closer) -> QWidget* {
                const OrvaneTheme& theme = currentOrvaneTheme();
                auto* content = new QWidget;
                content->setObjectName(kPreviewKey);
                QVBoxLayout* column = dialogColumn(content, QStringLiteral("تأیید ارسال"), 12);
                const QStringList lines = previewLines(dryRun);
                for (int i = 0; i < lines.size(); ++i) {
                    const bool cost = i == lines.size() - 1;
                    QLabel* line =
                        homeText(lines[i], cost ? TextRole::bodySmall : TextRole::bodyMedium,
                                 cost ? mutedColor() : theme.scheme.onSurface, false, content);
                    line->setWordWrap(true);
                    column->addWidget(line);
                }
                const DialogActions actions = dialogActions(
                    content, {}, QStringLiteral("ارسال"), kConfirmKey,
                    [closer] { closer.close(false); }, [closer] { closer.close(true); });
                // With nobody eligible the dialog still explains the counts, but it can only be
                // declined.
                actions.confirm->setEnabled(dryRun.eligible > 0);
                actions.confirm->setDefault(true);
                column->addLayout(actions.row);
                return content;
            },
            options));
    // An empty optional compares unequal to true, so a dialog closed without a choice counts as a
    // refusal, just like the cancel button.
    co_return yes == true;
}

// Hands the whole send to the controller, which calls back into preview() with the dry run and
// gets the user's decision from it.
QCoro::Task<> BulkInvitePage::send()
{
    try {
        // The messages go to the screen that was current when the send began, so the last one
        // stays in sight after the page closes.
        QPointer<SnackBarHost> host = SnackBarHost::of(this);
        const BulkInviteSendOutcome outcome = co_await guarded(
            this, m_controller->send([this](BulkInviteSummary dryRun) -> QCoro::Task<bool> {
                return preview(std::move(dryRun));
            }));
        // The host is held by a QPointer, which turns null if the host is destroyed during the
        // wait, so it is tested again here.
        if (outcome.message && host)
            host->show(SnackBar{.text = *outcome.message});
        // The message and the closing are independent: an outcome may carry a message without
        // being queued, and then the page stays open with its picks at hand.
        if (outcome.queued)
            m_container.read(routerProvider)->pop();
    } catch (...) {
        // The controller reports its failures; nothing else may end the program.
    }
}

} // namespace orvane
