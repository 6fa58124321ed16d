/*
 * Builds the page of invoice counts, the button that sends the queued invoices and the list of
 * those needing attention. The overview provider's latest value is kept in m_value, and render
 * rebuilds the content from it as cards, an error or a loading state. A refresh just invalidates
 * the provider, and the new value comes back through the listener. The send controller reports
 * separately: its state changes touch the button alone and its messages go to a snack bar.
 */
#include "features/mudian/mudian_overview_page.h"

#include "features/mudian/mudian_attention_rows.h"
#include "features/mudian/mudian_rules_sheet.h"
#include "features/mudian/mudian_status_chip.h"
#include "foundation/invoicing_exception.h"
#include "mudian/mudian_providers.h"
#include "mudian/mudian_settings_controller.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "theme/orvane_theme.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/page_text.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

// The order of this table is the order of the chips. The first text of a pair is the status id
// that countOf is asked for, the second is the text shown.
const std::vector<std::pair<QString, QString>>& Counts::statuses()
{
    static const std::vector<std::pair<QString, QString>> table{
        {QStringLiteral("pending"), QStringLiteral("در صف")},
        {QStringLiteral("sent"), QStringLiteral("منتظر نتیجه")},
        {QStringLiteral("confirmed"), QStringLiteral("ثبت‌شده")},
        {QStringLiteral("rejected"), QStringLiteral("ردشده")},
        {QStringLiteral("blocked"), QStringLiteral("نیازمند اصلاح")},
    };
    return table;
}

QString Counts::chipLabel(const QString& text, qint64 count)
{
    return text + QStringLiteral(": ") + QString::number(count);
}

// The counts are written into the chips here and not updated later; new numbers need a new Counts,
// which buildList makes at each rebuild.
Counts::Counts(const MudianOverview& overview, QWidget* parent) : QWidget(parent)
{
    setObjectName(kKey);
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& [status, text] : statuses())
        flow->addWidget(new MudianStatusChip(status, chipLabel(text, overview.countOf(status))));
}

MudianOverviewPage::MudianOverviewPage(ProviderContainer& container, QWidget* parent)
    : DetailPage(container, kTitle, parent), m_sendAll(makeMudianSendAllController(container, this))
{
    setObjectName(QStringLiteral("mudian-overview-page"));
    connect(addIconAction(QStringLiteral("menu_book"), kRulesTooltip, kRulesKey),
            &QToolButton::clicked, this, [this] { runDetached(openRules()); });
    setReload([this] { refresh(); });

    connect(m_sendAll, &MudianSendAllController::sendingAllChanged, this,
            [this](bool sending) { showSendingAll(sending); });
    // A message is dropped when no snack bar host is found for this page.
    connect(m_sendAll, &MudianSendAllController::message, this, [this](const QString& text) {
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{.text = text});
    });

    m_overview = m_container.listen(mudianOverviewProvider,
                                    [this](const auto&, const AsyncValue<MudianOverview>& next) {
                                        m_value = next;
                                        render();
                                    });
    // The first value is read by hand, so the first render does not depend on the listener having
    // been called.
    m_value = m_container.read(mudianOverviewProvider);
    render();
    // Colours and the send icon are taken from the theme while the widgets are built, so a palette
    // change needs a rebuild.
    onPaletteChange(this, [this] { render(); });
}

void MudianOverviewPage::refresh()
{
    m_container.invalidate(mudianOverviewProvider);
}

void MudianOverviewPage::render()
{
    // Cleared before the content is replaced, because both point into the old content. In the
    // error and loading states they stay null, which showSendingAll relies on.
    m_sendAllButton = nullptr;
    m_sendAllSpinner = nullptr;
    // The value is tested before the error, so counts that are at hand win over a failure.
    if (const MudianOverview* overview = m_value.valueOrNull())
        // A refresh keeps the last counts on screen until the new ones come.
        buildList(*overview);
    else if (m_value.hasError())
        showError(failureMessage<InvoicingException>(m_value.error(), kUnexpectedText),
                  [this] { refresh(); });
    else
        showLoading();
}

void MudianOverviewPage::buildList(const MudianOverview& overview)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    QVBoxLayout* column = showCards({.key = kListKey, .padding = QMargins(16, 16, 16, 24)});
    QWidget* content = column->parentWidget();
    column->addWidget(new Counts(overview));

    m_sendAllButton = new QPushButton(kSendAllText);
    m_sendAllButton->setObjectName(kSendAllKey);
    m_sendAllButton->setProperty("orvaneVariant", QStringLiteral("tonal"));
    m_sendAllButton->setCursor(Qt::PointingHandCursor);
    // A layout inside the button holds the spinner at the leading edge, and the stretch takes up
    // the rest, while the button draws its own text and icon.
    auto* inside = new QHBoxLayout(m_sendAllButton);
    inside->setContentsMargins(14, 0, 14, 0);
    m_sendAllSpinner = new ProgressSpinner(16, m_sendAllButton);
    m_sendAllSpinner->hide();
    inside->addWidget(m_sendAllSpinner, 0, Qt::AlignLeading | Qt::AlignVCenter);
    inside->addStretch(1);
    connect(m_sendAllButton, &QPushButton::clicked, this,
            [this] { runDetached(m_sendAll->sendAll()); });
    // A rebuild can happen in the middle of a send. The new button has to take over the current
    // state here, as the change signal for it has already been sent.
    showSendingAll(m_sendAll->sendingAll());
    // At its natural width, as a desktop page's action.
    column->addWidget(m_sendAllButton, 0, Qt::AlignLeading);

    column->addWidget(wrappedText(kAttentionTitle, TextRole::titleMedium, scheme.onSurface, true));
    if (overview.items.empty()) {
        auto* empty = new EmptyStateView(QStringLiteral("task_alt"), kAllClearText);
        empty->setMinimumHeight(220);
        column->addWidget(empty);
    } else {
        // Painted rows, as tall as they are: the page scrolls them.
        auto* list = new PagedListView(content);
        list->setObjectName(kAttentionKey);
        list->setAccessibleName(kAttentionTitle);
        // Model and delegate are children of the list, so a rebuild that deletes the list takes
        // them along. The model comes first because the delegate is made from it.
        AttentionRowsModel* rows = AttentionRowDelegate::makeModel(list);
        list->setModel(rows);
        list->setItemDelegate(AttentionRowDelegate::make(*rows, list));
        list->setFitsRows(true);
        rows->setItems(overview.items);
        connect(list, &PagedListView::rowChosen, this,
                [this](const QModelIndex& index) { openAttention(index); });
        column->addWidget(list);
    }
}

// Finds the invoice by the id stored in the row and not by the row's position, so the order of the
// items does not matter.
void MudianOverviewPage::openAttention(const QModelIndex& index)
{
    const qint64 invoice = index.data(AttentionRowDelegate::kInvoiceIdRole).toLongLong();
    runDetached(m_container.read(routerProvider)->push(routes::withId(routes::kInvoice, invoice)));
}

void MudianOverviewPage::showSendingAll(bool sending)
{
    // The controller can report while an error or the loading state is on screen, when there is no
    // button. The spinner is made together with the button, so one test covers both.
    if (!m_sendAllButton)
        return;
    m_sendAllButton->setEnabled(!sending);
    // The icon is taken away while the spinner shows, and put back in the theme's current colour
    // afterwards.
    m_sendAllButton->setIcon(
        sending ? QIcon()
                : materialIcon(QStringLiteral("send"), currentOrvaneTheme().scheme.primary, 18));
    m_sendAllSpinner->setVisible(sending);
}

QCoro::Task<> MudianOverviewPage::openRules()
{
    try {
        // Passes the anchor alone, so the rules show the default deadline and hour. No member is
        // used after the wait, which may last as long as the sheet is open.
        co_await guarded(this, showMudianRulesSheet(this));
    } catch (...) {
        // Nothing opens.
    }
}

} // namespace orvane
