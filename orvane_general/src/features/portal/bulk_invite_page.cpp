#include "features/portal/bulk_invite_page.h"

#include "formatting/money_format.h"
#include "parties/models/party_balance_label.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "portal/bulk_invite_controller.h"
#include "widgets/action_row.h"
#include "widgets/error_state_view.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/segment_buttons.h"
#include "widgets/soft_card.h"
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

QColor bulkInviteBalanceColor(const std::optional<PartyBalanceLabel>& label)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    if (label && label->status == PartyBalanceStatus::debtor)
        return theme.scheme.error;
    if (label && label->status == PartyBalanceStatus::creditor)
        return theme.scheme.primary;
    return mutedColor();
}

} // namespace

QString BulkInvitePage::partyKey(qint64 id)
{
    return QStringLiteral("bulk-invite-party-") + QString::number(id);
}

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
            const std::optional<PartyBalanceFilter> wanted =
                index == 0 ? std::optional(PartyBalanceFilter::debtor) : std::nullopt;
            if (m_controller->state().balance != wanted)
                runDetached(m_controller->setBalanceFilter(wanted));
        },
        &segments, content));
    m_debtors = segments[0];
    m_everyone = segments[1];
    m_debtors->setChecked(true);

    m_selectAll = new QCheckBox(content);
    m_selectAll->setObjectName(kSelectAllKey);
    connect(m_selectAll, &QCheckBox::clicked, this,
            [this](bool ticked) { m_controller->setAllTicked(ticked); });
    // At its natural width: a click beside its text does nothing, so the box spans no more.
    column->addWidget(m_selectAll, 0, Qt::AlignLeft);

    m_empty = homeText(QStringLiteral("طرف‌حسابی با این فیلتر نیست."),
                       TextRole::bodyMedium, mutedColor(), false, content);
    m_empty->setObjectName(kEmptyKey);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);

    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    column->addLayout(m_rows);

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
    m_send->installEventFilter(this);
    connect(m_send, &QPushButton::clicked, this, [this] { runDetached(send()); });
    // At its natural width at the end of the list's column on a wide window, as a desktop page's
    // action.
    auto* actions = new ActionRow;
    actions->addButton(m_send);
    bar->addWidget(new ResponsiveCenter(actions, kBulkInviteMaxWidth, m_bottom), 1);
    setFoot(m_bottom);

    render();
    // Queued, so whoever made the page has it in place before the first load starts.
    QTimer::singleShot(0, this, [this] { runDetached(m_controller->reload()); });
}

void BulkInvitePage::clearRows()
{
    qDeleteAll(m_rowBlocks);
    m_rowBlocks.clear();
    m_rowOf.clear();
    m_rowOrder.clear();
}

void BulkInvitePage::appendRows()
{
    const BulkInviteState& state = m_controller->state();
    if (m_rowOrder.size() >= state.parties.size())
        return;
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    // Each page's rows sit in a block of their own: a new page lays out its block and moves
    // none of the rows above it, however many pages are loaded.
    auto* block = new QWidget;
    QVBoxLayout* blockRows = bareColumn(block, 8);
    for (size_t i = m_rowOrder.size(); i < state.parties.size(); ++i) {
        const Party& party = state.parties[i];
        auto* card = new SoftCard;
        card->setObjectName(partyKey(party.id));
        card->setFlat(true);
        card->setPadding(QMargins(16, 10, 16, 10));
        auto* body = new QWidget;
        QHBoxLayout* row = bareRow(body, 12);
        auto* box = new QCheckBox(body);
        const qint64 id = party.id;
        connect(box, &QCheckBox::clicked, this,
                [this, id](bool ticked) { m_controller->setTicked(id, ticked); });
        row->addWidget(box);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(homeText(party.name, TextRole::bodyLarge,
                                  currentOrvaneTheme().scheme.onSurface, true, body));
        if (state.reachable[i]) {
            const std::optional<PartyBalanceLabel> label =
                PartyBalanceLabel::from(party.outstandingBalance);
            texts->addWidget(homeText(label ? label->textFor(money) : QString(),
                                      TextRole::bodySmall, bulkInviteBalanceColor(label), true,
                                      body));
        } else {
            texts->addWidget(
                homeText(QStringLiteral("بدون شماره‌ی موبایل معتبر"),
                         TextRole::bodySmall, mutedColor(), false, body));
        }
        row->addLayout(texts, 1);
        card->setChild(body);
        blockRows->addWidget(card);
        m_rowOf.insert(id, Row{card, box});
        m_rowOrder.push_back(id);
    }
    m_rows->addWidget(block);
    m_rowBlocks.push_back(block);
}

void BulkInvitePage::render()
{
    const BulkInviteState& state = m_controller->state();
    m_debtors->setChecked(state.balance == PartyBalanceFilter::debtor);
    m_everyone->setChecked(!state.balance);
    if (state.loading) {
        clearRows();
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
    if (m_rowOrder.size() > state.parties.size())
        clearRows();
    appendRows();
    m_empty->setVisible(state.parties.empty());
    m_loadMore->setVisible(state.more);
    showKept(m_list);
    renderSelection();
}

void BulkInvitePage::renderSelection()
{
    const BulkInviteState& state = m_controller->state();
    const int reachable = m_controller->reachableCount();
    m_selectAll->setVisible(reachable > 0);
    m_selectAll->setText(QStringLiteral("انتخاب همه‌ی دارای موبایل (") +
                         QString::number(reachable) + QStringLiteral(" نفر)"));
    m_selectAll->setChecked(m_controller->allTicked());
    for (const qint64 id : m_rowOrder) {
        const Row& row = m_rowOf[id];
        row.box->setChecked(m_controller->isSelected(id));
        row.box->setEnabled(m_controller->canTick(id));
    }
    const size_t count = state.selection.size();
    m_bottom->setVisible(count > 0);
    m_send->setText(QStringLiteral("ارسال لینک به ") + QString::number(count) +
                    QStringLiteral(" نفر"));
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

void BulkInvitePage::placeSendSpinner()
{
    const int icon = m_send->iconSize().width();
    const int content = icon + 4 + m_send->fontMetrics().horizontalAdvance(m_send->text());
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
                actions.confirm->setEnabled(dryRun.eligible > 0);
                actions.confirm->setDefault(true);
                column->addLayout(actions.row);
                return content;
            },
            options));
    co_return yes == true;
}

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
        if (outcome.message && host)
            host->show(SnackBar{.text = *outcome.message});
        if (outcome.queued)
            m_container.read(routerProvider)->pop();
    } catch (...) {
        // The controller reports its failures; nothing else may end the program.
    }
}

} // namespace orvane
