/*
 * Shows a buyer's connection offers, waiting invoices and connected sellers in one column, and
 * sends the buyer's answers to them. Two providers feed it: a change in either calls render(),
 * which reads both and picks error, loading or content, and renderContent() then rebuilds the
 * column from nothing. The buttons start coroutines that ask first and then go through run(),
 * which holds m_busy while the request is out and turns failures into snack bars. No action adds
 * or removes cards itself; a changed list reaches the screen through the subscriptions.
 */
#include "features/received_invoices/received_invoices_page.h"

#include "connected_business/connected_business_actions.h"
#include "connected_business/connected_business_exception.h"
#include "connected_business/connected_business_models.h"
#include "connected_business/connected_business_providers.h"
#include "features/received_invoices/received_invoice_rows.h"
#include "formatting/jalali_format.h"
#include "nav/routes.h"
#include "parties/models/party.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/column_states.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/failure_message.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/party_picker_sheet.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

// Builds the fixed frame once: the app bar, then the ColumnStates that fills the rest. m_states
// and m_rows must be set before the first render(), which uses them without a null check.
ReceivedInvoicesPage::ReceivedInvoicesPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new OrvaneSubPageAppBar(kTitle, container.read(routerProvider).get(), this));

    m_states = new ColumnStates(
        kPageColumnWidth, QMargins(16, 16, 16, 24), 12, [this] { refresh(); }, this);
    // The invoices' table rows take the width that the column would leave empty.
    m_states->setExpandedMaxWidth(kTableListWidth);
    // This is the column inside m_states, not the page's own layout; renderContent() empties and
    // refills it.
    m_rows = m_states->column();
    page->addWidget(m_states, 1);

    // The shortcut's context limits the key to when focus is on this page or a widget inside it,
    // so it doesn't fire for other parts of the window.
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] { refresh(); });

    // The callbacks ignore the values they are given, because what to show depends on both lists
    // together; render() reads the two itself.
    m_incoming = m_container.listen(incomingConnectionsProvider,
                                    [this](const auto&, const auto&) { render(); });
    m_received = m_container.listen(receivedInvoicesProvider,
                                    [this](const auto&, const auto&) { render(); });
    // Draws the state the providers are in now, without waiting for a first change.
    render();
}

// Redraws nothing itself: the page changes when a subscription reports a new state.
void ReceivedInvoicesPage::refresh()
{
    refreshConnectedInbox(m_container);
}

// A failure takes the whole page only when neither list has a value. Say the connections fail
// while the invoices still load: the error shows at once, and when the invoices arrive render()
// runs again, finds a value and shows the content without any offers.
void ReceivedInvoicesPage::render()
{
    const auto incoming = m_container.read(incomingConnectionsProvider);
    const auto received = m_container.read(receivedInvoicesProvider);
    if ((incoming.hasError() || received.hasError()) && !incoming.hasValue() &&
        !received.hasValue()) {
        // When both have failed, the connections' error is the one told.
        m_states->showError(failureMessage<ConnectedBusinessException>(
            incoming.hasError() ? incoming.error() : received.error(), kFailedText));
        return;
    }
    // Both answers are waited for: content drawn on the first alone would be torn down and
    // built again on the second, taking the list's scroll and focus with it.
    const auto unsettled = [](const auto& entry) { return !entry.hasValue() && !entry.hasError(); };
    // An error counts as settled, so one failed list doesn't hold back the other. An entry that
    // has a value passes too, even if it is loading again.
    if (unsettled(incoming) || unsettled(received)) {
        m_states->showLoading();
        return;
    }
    renderContent();
    m_states->showContent();
}

void ReceivedInvoicesPage::renderContent()
{
    // Everything below is made anew, so a pointer to a card or button must not be kept from one
    // render to the next; setBusy() looks the buttons up by name.
    clearLayout(m_rows);
    const OrvaneTheme& theme = currentOrvaneTheme();
    QWidget* content = m_rows->parentWidget();
    const auto incomingEntry = m_container.read(incomingConnectionsProvider);
    const auto receivedEntry = m_container.read(receivedInvoicesProvider);
    // A list without a value is treated as empty from here on. Whether the invoices failed or are
    // really none is told apart further down, through receivedEntry.
    const std::vector<IncomingConnection> connections =
        incomingEntry.hasValue() ? incomingEntry.value() : std::vector<IncomingConnection>{};
    const std::vector<ReceivedInvoice> invoices =
        receivedEntry.hasValue() ? receivedEntry.value().invoices : std::vector<ReceivedInvoice>{};
    // Both are false for an empty list. A connection that is neither pending nor active gets no
    // card and no row.
    const bool anyPending = std::ranges::any_of(connections, &IncomingConnection::isPending);
    const bool anyActive = std::ranges::any_of(connections, &IncomingConnection::isActive);

    for (const IncomingConnection& connection : connections) {
        if (!connection.isPending())
            continue;
        const auto [body, column] = columnBox(10);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(10);
        titleRow->addWidget(homeIcon(QStringLiteral("hub"), theme.scheme.primary, 24, body));
        auto* title = homeText(QStringLiteral("«") + connection.sellerName +
                                   QStringLiteral("» پیشنهاد اتصال داده"),
                               TextRole::titleSmall, theme.scheme.onSurface, true, body);
        title->setWordWrap(true);
        titleRow->addWidget(title, 1);
        column->addLayout(titleRow);
        auto* explain = homeText(
            QStringLiteral(
                "اگر قبول کنید، هر فاکتور فروشی که او برای شما صادر کند اینجا می‌آید. "
                "خودتان بررسی می‌کنید و به‌صورت پیش‌نویس فاکتور خرید ثبتش می‌کنید؛ "
                "بدون اجازه‌ی شما چیزی وارد حساب‌هایتان نمی‌شود."),
            TextRole::bodySmall, mutedColor(), false, body);
        explain->setWordWrap(true);
        column->addWidget(explain);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* accept = new QPushButton(QStringLiteral("قبول می‌کنم"), body);
        // The accept buttons of all offers share this name, so with three offers setBusy() finds
        // three; the card's offerKey() is what tells them apart.
        accept->setObjectName(kAcceptKey);
        // The content can be rebuilt while a request is out, so a new button takes the current
        // busy state instead of starting enabled.
        accept->setEnabled(!m_busy);
        // `this->` is needed because the local button `accept` hides the method. The connection is
        // captured by value, since the vector it comes from is gone once renderContent() returns.
        connect(accept, &QPushButton::clicked, this,
                [this, connection] { runDetached(this->accept(connection)); });
        // At their natural width from the start edge, as a page's actions.
        buttons->addWidget(accept);
        auto* decline = new QPushButton(QStringLiteral("رد"), body);
        decline->setObjectName(kDeclineKey);
        decline->setProperty("orvaneVariant", QStringLiteral("outlined"));
        decline->setEnabled(!m_busy);
        connect(decline, &QPushButton::clicked, this,
                [this, connection] { runDetached(this->decline(connection)); });
        buttons->addWidget(decline);
        buttons->addStretch(1);
        column->addLayout(buttons);
        auto* card = new SoftCard(body, content);
        card->setObjectName(offerKey(connection.id));
        card->setPadding(QMargins(16, 16, 16, 16));
        QColor tint = theme.scheme.primaryContainer;
        tint.setAlphaF(0.4);
        card->setColor(overlayColor(theme.cardColor, tint, 1.0));
        m_rows->addWidget(card);
    }

    // An error on an entry that is loading again doesn't count as a failure yet.
    const bool invoicesFailed = receivedEntry.hasError() && !receivedEntry.isLoading();
    // The cases exclude each other, in this order: invoices, even older ones kept beside an error;
    // a failure with no value; nothing at all. With no invoices but a pending offer, the offer's
    // card is the content and no empty view is added.
    if (!invoices.empty()) {
        m_rows->addSpacing(4);
        m_rows->addWidget(homeText(QStringLiteral("منتظر بررسی (") +
                                       QString::number(qsizetype(invoices.size())) + u')',
                                   TextRole::titleMedium, theme.scheme.onSurface, true, content));
        // Inside the page's one scroll: the list is as high as its rows.
        auto* list = new PagedListView(content);
        list->setObjectName(kInvoiceListKey);
        list->setAccessibleName(kTitle);
        list->setFitsRows(true);
        // The model and the delegate are children of the list and are destroyed with it, so the
        // `rows` pointer captured below stays valid for as long as the list can report a choice.
        auto* rows = ReceivedInvoiceRowDelegate::makeModel(&invoiceKey, list);
        list->setModel(rows);
        list->setItemDelegate(ReceivedInvoiceRowDelegate::make(*rows, list));
        rows->setItems(PagedItems<ReceivedInvoice>(invoices));
        // The invoice is looked up when a row is chosen. Its id is percent-encoded to stay a
        // single path segment: "a/b" becomes "a%2Fb". The encoded bytes are plain ASCII, so
        // fromLatin1 loses nothing.
        connect(list, &PagedListView::rowChosen, this, [this, rows](const QModelIndex& index) {
            runDetached(m_container.read(routerProvider)
                            ->push(routes::kPurchasesReceived + u'/' +
                                   QString::fromLatin1(
                                       QUrl::toPercentEncoding(rows->item(index.row()).id))));
        });
        m_rows->addWidget(list);
    } else if (invoicesFailed && !receivedEntry.hasValue()) {
        // An invoice list that failed is not an empty one: say so, with a retry.
        auto* failed = new ErrorStateView(
            failureMessage<ConnectedBusinessException>(receivedEntry.error(), kFailedText),
            [this] { refresh(); }, content);
        failed->setObjectName(kInvoicesErrorKey);
        failed->setFixedHeight(280);
        m_rows->addWidget(failed);
    } else if (!anyPending) {
        // With a connected seller the text says that nothing waits for review; without one it
        // explains how sellers come to appear here.
        auto* empty = new EmptyStateView(QStringLiteral("inbox"),
                                         anyActive ? kNothingWaitingText : kNoSellerText,
                                         std::nullopt, {}, content);
        empty->setObjectName(kEmptyKey);
        empty->setFixedHeight(280);
        m_rows->addWidget(empty);
    }

    // Follows whichever case was drawn above, so a connection can still be ended when the invoice
    // list is empty or has failed.
    if (anyActive) {
        m_rows->addSpacing(12);
        m_rows->addWidget(homeText(QStringLiteral("فروشنده‌های متصل"),
                                   TextRole::titleMedium, theme.scheme.onSurface, true, content));
        for (const IncomingConnection& connection : connections) {
            if (!connection.isActive())
                continue;
            auto* row = new QWidget(content);
            row->setObjectName(activeKey(connection.id));
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(4, 4, 4, 4);
            layout->setSpacing(12);
            layout->addWidget(homeIcon(QStringLiteral("hub"), mutedColor(), 22, row));
            layout->addWidget(homeText(connection.sellerName, TextRole::bodyLarge,
                                       theme.scheme.onSurface, false, row),
                              1);
            auto* end = new QPushButton(QStringLiteral("قطع اتصال"), row);
            // Unlike the offers' buttons, this name carries the connection's id, and setBusy()
            // matches it by its prefix.
            end->setObjectName(endKey(connection.id));
            end->setProperty("orvaneVariant", QStringLiteral("text"));
            end->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; }").arg(theme.scheme.error.name()));
            end->setEnabled(!m_busy);
            // Here too the local button hides the method of the same name, hence `this->`.
            connect(end, &QPushButton::clicked, this,
                    [this, connection] { runDetached(this->end(connection)); });
            layout->addWidget(end);
            m_rows->addWidget(row);
        }
    }
    // Takes the spare height, so a short column stays at the top.
    m_rows->addStretch(1);
}

// Switches the buttons in place rather than through render(), so starting or finishing a request
// doesn't rebuild the column. Only the accept, decline and end buttons are touched; opening an
// invoice stays possible meanwhile.
void ReceivedInvoicesPage::setBusy(bool busy)
{
    m_busy = busy;
    const QWidget* content = m_rows->parentWidget();
    for (QPushButton* button : content->findChildren<QPushButton*>()) {
        const QString key = button->objectName();
        // The prefix must stay the one that endKey() writes, or the end buttons would no longer be
        // switched here.
        if (key == kAcceptKey || key == kDeclineKey || key.startsWith(u"connection-end-"))
            button->setEnabled(!busy);
    }
}

// Lets one action through at a time. Nothing suspends between the check and setBusy(true), so a
// second call on the UI thread sees the flag and returns without running its action or its
// onSuccess. Both callables are taken by value and so live in the coroutine's frame across the
// await.
QCoro::Task<> ReceivedInvoicesPage::run(std::function<QCoro::Task<>()> action,
                                        std::function<void()> onSuccess)
{
    if (m_busy)
        co_return;
    setBusy(true);
    try {
        // A throw from the action skips onSuccess, which otherwise runs while m_busy is still set.
        co_await guarded(this, action());
        if (onSuccess)
            onSuccess();
    } catch (const ConnectedBusinessException& refusal) {
        // The exception's own message is shown as it is, while other failures get a fixed text.
        // Without a host above the page nothing is shown.
        if (SnackBarHost* snackBars = SnackBarHost::of(this))
            snackBars->show(SnackBar{.text = refusal.message()});
    } catch (...) {
        if (SnackBarHost* snackBars = SnackBarHost::of(this))
            snackBars->show(SnackBar{.text = kFailedText});
    }
    // The handlers don't rethrow, so a failed action gets here too and the buttons come back. The
    // caller can't tell from the task how it went; what should follow success has to go in as
    // onSuccess.
    setBusy(false);
}

// Asks for the choice, perhaps for a party, and then sends. A new supplier leaves partyId empty;
// if the user picks an own party with id 42, 42 is sent. Leaving either dialog without an answer
// ends the method before run().
QCoro::Task<> ReceivedInvoicesPage::accept(IncomingConnection connection)
{
    try {
        // Checked before asking, so the user isn't led through dialogs for an action that run()
        // would drop. run() checks again, because another action can start while a dialog is open.
        if (m_busy)
            co_return;
        const std::optional<bool> existing =
            co_await guarded(this, askAcceptChoice(this, connection.sellerName));
        if (!existing)
            co_return;
        std::optional<qint64> partyId;
        if (*existing) {
            const std::optional<Party> picked =
                co_await guarded(this, showPartyPickerSheet(this, m_container, true));
            if (!picked)
                co_return;
            partyId = picked->id;
        }
        // m_container is a member and reachable only through `this`; with a pointer to it and
        // copies of the ids, the action doesn't capture the page.
        ProviderContainer* container = &m_container;
        const QString id = connection.id;
        co_await run(
            [container, id, partyId] { return acceptIncomingConnection(*container, id, partyId); },
            [this, seller = connection.sellerName] {
                if (SnackBarHost* snackBars = SnackBarHost::of(this))
                    snackBars->show(SnackBar{
                        .text = QStringLiteral("اتصال برقرار شد. از این به بعد فاکتورهای «") +
                                seller + QStringLiteral("» اینجا می‌رسد.")});
            });
    } catch (...) {
        // Closing the dialog or the picker any other way sends nothing.
    }
}

// Not a coroutine itself: it builds the question at once and hands back askThenRun()'s task. The
// id goes along by value, so `connection` may be gone before the user answers.
QCoro::Task<> ReceivedInvoicesPage::decline(IncomingConnection connection)
{
    return askThenRun(
        {.key = QStringLiteral("connection-decline-dialog"),
         .title = QStringLiteral("رد پیشنهاد"),
         .message = QStringLiteral("پیشنهاد «") + connection.sellerName +
                    QStringLiteral(
                        "» رد می‌شود و فاکتوری از او نمی‌رسد. "
                        "فروشنده می‌تواند دوباره پیشنهاد بدهد."),
         .yesText = QStringLiteral("رد کردن"),
         .yesKey = kDeclineConfirmKey},
        &declineIncomingConnection, connection.id);
}

// Takes the same path as decline(), with its own question and endIncomingConnection as the action.
QCoro::Task<> ReceivedInvoicesPage::end(IncomingConnection connection)
{
    return askThenRun(
        {.key = QStringLiteral("connection-end-dialog"),
         .title = QStringLiteral("قطع اتصال"),
         .message =
             QStringLiteral("دیگر فاکتورهای «") + connection.sellerName +
             QStringLiteral("» به اینجا نمی‌رسد. فاکتورهایی که تا "
                            "الان رسیده‌اند می‌مانند."),
         .yesText = QStringLiteral("قطع اتصال"),
         .yesKey = kEndConfirmKey},
        &endIncomingConnection, connection.id);
}

// The busy check is left to run(), after the answer. A plain function pointer is enough for
// `action`, as both callers' functions need just the container and the id.
QCoro::Task<> ReceivedInvoicesPage::askThenRun(DestructiveQuestion question,
                                               QCoro::Task<> (*action)(ProviderContainer&, QString),
                                               QString id)
{
    try {
        if (!co_await guarded(this, confirmDestructive(this, std::move(question))))
            co_return;
        ProviderContainer* container = &m_container;
        co_await run([container, action, id] { return action(*container, id); });
    } catch (...) {
        // The wrapper reports the server's refusals.
    }
}

// Static and given its anchor, so it needs no page object. The result has three states: false,
// true, and empty when the dialog was closed without a choice.
QCoro::Task<std::optional<bool>> ReceivedInvoicesPage::askAcceptChoice(QWidget* anchor,
                                                                       QString sellerName)
{
    DialogOptions options;
    options.maxWidth = 480;
    co_return co_await showDialog<bool>(
        anchor,
        [sellerName](ModalCloser<bool> closer) -> QWidget* {
            const OrvaneTheme& theme = currentOrvaneTheme();
            auto* content = new QWidget;
            content->setObjectName(kAcceptDialogKey);
            QVBoxLayout* column = dialogColumn(
                content, QStringLiteral("قبول اتصال با «") + sellerName + QStringLiteral("»"), 12);
            auto* line = new QLabel(
                QStringLiteral(
                    "فاکتورهای این فروشنده زیر کدام تأمین‌کننده ثبت شود؟"),
                content);
            line->setWordWrap(true);
            column->addWidget(line);
            // The keys are references to the page's static strings, which outlive the dialog; the
            // table itself lasts only while the builder runs.
            const struct
            {
                const QString& key;
                QString text;
                QString icon;
                bool existing;
            } choices[] = {
                {kAcceptNewKey,
                 QStringLiteral(
                     "یک تأمین‌کننده‌ی جدید با نام فروشنده بساز"),
                 QStringLiteral("person_add_alt_1"), false},
                {kAcceptExistingKey,
                 QStringLiteral(
                     "یکی از تأمین‌کننده‌های خودم را انتخاب می‌کنم"),
                 QStringLiteral("person_search"), true}};
            for (const auto& option : choices) {
                auto* button = new QPushButton(materialIcon(option.icon, theme.scheme.primary, 20),
                                               option.text, content);
                button->setObjectName(option.key);
                button->setProperty("orvaneVariant", QStringLiteral("outlined"));
                // `existing` is copied into the handler because the click comes after `choices` is
                // gone.
                QObject::connect(button, &QPushButton::clicked, content,
                                 [closer, existing = option.existing] { closer.close(existing); });
                column->addWidget(button);
            }
            return content;
        },
        options);
}

} // namespace orvane
