/*
 * Shows one received invoice and runs the sheet in which a line is tied to one of the buyer's
 * products. The page redraws from two sources, the invoice provider and the review object, and
 * both end in render(), which rebuilds the column only when the invoice differs from the one in
 * m_shown. Choices and the busy state live in the review, outside that comparison, so its changed
 * signal clears m_shown first. Button clicks start coroutines through runDetached; with no caller
 * to receive a failure, pick, importInvoice and dismiss each catch what is thrown inside them.
 */
#include "features/received_invoices/received_invoice_detail_page.h"

#include "features/received_invoices/received_invoice_rows.h"

#include "connected_business/connected_business_exception.h"
#include "connected_business/connected_business_providers.h"
#include "connected_business/received_invoice_review.h"
#include "formatting/jalali_format.h"
#include "formatting/money_format.h"
#include "invoicing/invoice_labels.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/column_states.h"
#include "widgets/error_state_view.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/money_text.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

// 3 reads "3", 2.5 reads "2.5".
QString receivedQuantityText(double quantity)
{
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 reads "0.3", and the 'g'
    // format drops trailing zeros. From 1e15 upwards the same format switches to an exponent.
    return QString::number(quantity, 'g', 15);
}

// Takes any widget of the page as the starting point for finding the host.
void showReviewSnack(QWidget* from, const QString& text)
{
    // When no host is found, the message is dropped and the caller carries on.
    if (SnackBarHost* snackBars = SnackBarHost::of(from))
        snackBars->show(SnackBar{.text = text});
}

} // namespace

// Builds the field over a stack of three faces (loading, message, list) and starts the first
// search itself, so the sheet opens with answers for the text it was given.
ProductChoiceSheet::ProductChoiceSheet(ProviderContainer& container, QString text,
                                       ModalCloser<Product> closer, QWidget* parent)
    : QWidget(parent), m_closer(std::move(closer))
{
    m_search = new ReceivedProductSearch(container, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    // The text goes in before textChanged is connected below, so filling the field does not start
    // a search of its own.
    m_field = new QLineEdit(text, this);
    m_field->setObjectName(kSearchKey);
    m_field->setPlaceholderText(QStringLiteral("جستجوی نام یا کد کالا"));
    m_field->setAccessibleName(m_field->placeholderText());
    m_field->addAction(
        materialIcon(QStringLiteral("search"), currentOrvaneTheme().scheme.onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    // The filter sees Down and Enter before the field handles them, which is how the keyboard
    // reaches the list without leaving the field first.
    m_field->installEventFilter(this);
    column->addWidget(m_field);

    m_faces.stack = new QStackedWidget(this);
    m_faces.loading = new QWidget(m_faces.stack);
    auto* centre = new QVBoxLayout(m_faces.loading);
    centre->addWidget(new ProgressSpinner(32, m_faces.loading), 0, Qt::AlignCenter);
    m_faces.errorMessage = new QLabel(m_faces.stack);
    m_faces.errorMessage->setAlignment(Qt::AlignCenter);
    m_faces.errorMessage->setWordWrap(true);
    // One label is both the error face and the message on it, so its text and colour are all there
    // is to set.
    m_faces.error = m_faces.errorMessage;
    auto* scroll = new QScrollArea(m_faces.stack);
    // The rows widget follows the width of the viewport. With the horizontal bar off as well, the
    // list moves up and down only.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(scroll);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    scroll->setWidget(rows);
    m_list = scroll;
    // A widget must be added to the stack before it can be made current. The first one added, the
    // loading face, is current until render() picks another.
    for (QWidget* face : {m_faces.loading, m_faces.error, m_list})
        m_faces.stack->addWidget(face);
    column->addWidget(m_faces.stack, 1);

    // Connected before the first search starts, so that its answer cannot be missed.
    connect(m_search, &ReceivedProductSearch::changed, this, [this] { render(); });
    // Every change searches at once; only the latest answer is shown.
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& typed) { runDetached(m_search->search(typed)); });
    render();
    // The first search has to be asked for by hand, since the field's starting text raised no
    // signal here.
    runDetached(m_search->search(text));
}

// Chooses one face from the state of the search. Searching comes first, so an earlier error or
// earlier products do not show while a new answer is awaited; an error and an empty answer then
// share the message face, and what remains is the list.
void ProductChoiceSheet::render()
{
    if (m_search->searching()) {
        m_faces.showLoading();
        return;
    }
    if (m_search->error() || m_search->products().empty()) {
        // The label is reused from one answer to the next, so its colour is set on each pass: the
        // error colour for a failure, muted when nothing was found.
        m_faces.errorMessage->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(
                    (m_search->error() ? currentOrvaneTheme().scheme.error : mutedColor()).name()));
        // With no error the only way here is an empty answer, and the fallback text says so.
        m_faces.showError(m_search->error().value_or(kNoneText));
        return;
    }
    // The rows are rebuilt from nothing for each answer. The widget that holds them stays, as the
    // scroll area keeps showing it.
    clearLayout(m_rows);
    QWidget* rows = m_rows->parentWidget();
    for (const Product& product : m_search->products()) {
        auto* row = new QPushButton(rows);
        row->setObjectName(productKey(product.id));
        row->setAccessibleName(product.name);
        row->setProperty("orvaneVariant", QStringLiteral("text"));
        // The name, and the code under it, start where the field's text starts.
        auto* texts = new QVBoxLayout(row);
        texts->setContentsMargins(12, 8, 12, 8);
        texts->setSpacing(2);
        auto* name = homeText(product.name, TextRole::bodyLarge,
                              currentOrvaneTheme().scheme.onSurface, false, row);
        // The labels lie on top of the button. Without this they would be the widgets under the
        // mouse, and the press is meant for the button.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(name);
        if (product.code && !product.code->isEmpty()) {
            auto* code = homeText(*product.code, TextRole::bodySmall, mutedColor(), false, row);
            code->setAttribute(Qt::WA_TransparentForMouseEvents);
            // AlignAbsolute keeps Qt from flipping the side by the direction of the text itself,
            // so a Latin code in a right-to-left row still sits at the right, under the name.
            code->setAlignment(
                Qt::AlignAbsolute | Qt::AlignVCenter |
                (row->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
            texts->addWidget(code);
        }
        // The button is as tall as its texts.
        texts->setSizeConstraint(QLayout::SetMinimumSize);
        // Rows share the field's filter, which lets Up and Down walk between them.
        row->installEventFilter(this);
        // The product is captured by value, because the search's list may be replaced while this
        // row still exists.
        connect(row, &QPushButton::clicked, this, [this, product] { m_closer.close(product); });
        m_rows->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top.
    m_rows->addStretch(1);
    m_faces.show(m_list);
}

// Serves the field and the rows alike. Returning true swallows the key; whatever is not handled
// here goes on to the base class and then to the widget.
bool ProductChoiceSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Children come back in the order they were created, which render() makes the order on screen,
    // so front() is the top product.
    QList<QPushButton*> rows = m_list->findChildren<QPushButton*>();
    // While a search runs or a message shows, the rows of the previous answer still exist behind
    // that face. Without this check Enter would pick a product from them.
    const bool listed = m_faces.stack->currentWidget() == m_list && !rows.isEmpty();
    if (watched == m_field) {
        if (key == Qt::Key_Down && listed) {
            rows.front()->setFocus(Qt::TabFocusReason);
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && listed) {
            rows.front()->click();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Gives -1 for anything that is not a row of the list, which then falls through to the base
    // class.
    const auto at = rows.indexOf(qobject_cast<QPushButton*>(watched));
    if (at >= 0 && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        // With three rows, Up on row 0 gives -1 and returns to the field; Down on row 2 gives 3,
        // so the focus stays. The key is swallowed in both cases.
        const auto next = at + (key == Qt::Key_Down ? 1 : -1);
        if (next < 0)
            m_field->setFocus(Qt::TabFocusReason);
        else if (next < rows.size())
            rows[next]->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The closer handed to the builder is what a clicked row uses to deliver its product to the
// awaiting caller. The container is captured by reference, so it must outlive the sheet; the text
// is copied.
QCoro::Task<std::optional<Product>>
ProductChoiceSheet::open(QWidget* anchor, ProviderContainer& container, QString text)
{
    SheetOptions options;
    options.maxWidth = 640;
    options.heightFactor = 0.7;
    co_return co_await showSheet<Product>(
        anchor,
        [&container, text](ModalCloser<Product> closer) -> QWidget* {
            return new ProductChoiceSheet(container, text, std::move(closer));
        },
        options);
}

// Sets up the review first, then the states, then the subscription, since a redraw from either
// source uses both the review and the states.
ReceivedInvoiceDetailPage::ReceivedInvoiceDetailPage(ProviderContainer& container,
                                                     QString invoiceId, QWidget* parent)
    : DetailPage(container, kTitle, parent), m_id(std::move(invoiceId))
{
    m_review = new ReceivedInvoiceReview(container, m_id, this);
    // A new choice or a busy change leaves the invoice equal to the one shown. Clearing m_shown is
    // what makes render() rebuild the tiles and buttons.
    connect(m_review, &ReceivedInvoiceReview::changed, this, [this] {
        m_shown.reset();
        render();
    });
    connect(m_review, &ReceivedInvoiceReview::failed, this,
            [this](const QString& message) { showReviewSnack(this, message); });

    // Its own states: the lines keep what was typed in them while the invoice is read again.
    m_states = new ColumnStates(
        kPageColumnWidth, QMargins(16, 16, 16, 16), 0,
        [this] { m_container.invalidate(receivedInvoiceProvider(m_id)); }, this);
    // The page puts its cards in the column that the states object provides, so switching to
    // loading or error does not touch them.
    m_rows = m_states->column();
    showBody(m_states);

    m_invoice = m_container.listen(receivedInvoiceProvider(m_id),
                                   [this](const auto&, const auto&) { render(); });
    // Draws whatever the provider holds now; later changes arrive through the listener.
    render();
}

// Shows the error or loading face only when there is no invoice to show. Once a value is held, an
// error or a reload that comes with it leaves the cards in place.
void ReceivedInvoiceDetailPage::render()
{
    const AsyncValue<ReceivedInvoice> invoice = m_container.read(receivedInvoiceProvider(m_id));
    if (!invoice.hasValue()) {
        // Forgetting the last invoice makes the next value rebuild the column, even if it equals
        // the earlier one.
        m_shown.reset();
        if (invoice.hasError()) {
            m_states->showError(
                failureMessage<ConnectedBusinessException>(invoice.error(), kFailedText));
        } else {
            m_states->showLoading();
        }
        return;
    }
    // An invoice that is already handled has no lines to match, so it is not prefilled.
    if (!m_review->prefilled() && invoice.value().isPending()) {
        // Right after this build, once per page.
        QTimer::singleShot(0, m_review, [review = m_review, value = invoice.value()] {
            runDetached(review->prefill(value));
        });
    }
    // An empty m_shown is unequal to every invoice, so the first value and any value after a reset
    // are built.
    if (m_shown != invoice.value())
        renderInvoice(invoice.value());
    m_states->showContent();
}

// Rebuilds the whole column in one of two forms. Both start with the header and any notice of a
// change at the seller; a handled invoice then ends with its outcome, while a pending one goes on
// to the line tiles and the actions.
void ReceivedInvoiceDetailPage::renderInvoice(const ReceivedInvoice& invoice)
{
    m_shown = invoice;
    clearLayout(m_rows);
    const OrvaneTheme& theme = currentOrvaneTheme();
    QWidget* content = m_rows->parentWidget();

    // The header: the seller, the invoice's number and dates, the seller's total.
    const auto [header, headerColumn] = columnBox(6);
    headerColumn->addWidget(
        homeText(invoice.sellerName, TextRole::titleMedium, theme.scheme.onSurface, true, header));
    // Stays empty without a due date, which adds no part to the line below.
    QStringList due;
    if (invoice.dueDate)
        due << QStringLiteral("سررسید ") + formatJalali(invoice.dueDate->toLocalTime().date());
    headerColumn->addWidget(homeText(receivedInvoiceLine(invoice, due), TextRole::bodySmall,
                                     mutedColor(), false, header));
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(homeText(QStringLiteral("جمع فاکتور فروشنده"), TextRole::bodyMedium,
                                 theme.scheme.onSurface, false, header),
                        1);
    auto* total = new MoneyText(invoice.total, header);
    total->setObjectName(kTotalKey);
    totalRow->addWidget(total);
    headerColumn->addLayout(totalRow);
    auto* headerCard = new SoftCard(header, content);
    headerCard->setPadding(QMargins(16, 16, 16, 16));
    m_rows->addWidget(headerCard);

    if (invoice.sourceChange) {
        m_rows->addSpacing(12);
        auto* strip = new QFrame(content);
        strip->setObjectName(kSourceChangedKey);
        // QLabel is itself a QFrame, so a plain QFrame rule would also style the text inside. The
        // object name confines the background to the strip.
        strip->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                                 .arg(kSourceChangedKey, theme.scheme.errorContainer.name()));
        auto* stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(12, 12, 12, 12);
        stripRow->setSpacing(10);
        stripRow->addWidget(
            homeIcon(QStringLiteral("warning_amber"), theme.scheme.onErrorContainer, 22, strip), 0,
            Qt::AlignTop);
        // Only "cancelled" has its own wording; any other value of the change reads as an edit by
        // the seller.
        auto* text = homeText(
            *invoice.sourceChange == u"cancelled"
                ? QStringLiteral(
                      "فروشنده این فاکتور را باطل کرده است. اگر پیش‌نویس ساخته‌اید، "
                      "آن را بررسی کنید.")
                : QStringLiteral(
                      "فروشنده بعد از رسیدن این فاکتور آن را ویرایش کرده است. اگر "
                      "پیش‌نویس ساخته‌اید، با فاکتور فروشنده مقایسه‌اش کنید."),
            TextRole::bodyMedium, theme.scheme.onErrorContainer, false, strip);
        text->setWordWrap(true);
        stripRow->addWidget(text, 1);
        m_rows->addWidget(strip);
    }

    if (!invoice.isPending()) {
        m_rows->addSpacing(16);
        // Any status besides "imported" and "dismissed" reads here as cancelled by the seller, so
        // a new status would need its own branch.
        const QString said =
            invoice.status == u"imported"
                ? QStringLiteral(
                      "از این فاکتور پیش‌نویس فاکتور خرید ساخته شده است.")
            : invoice.status == u"dismissed" ? QStringLiteral("این فاکتور کنار گذاشته شده است.")
                                             : QStringLiteral("فروشنده این فاکتور را باطل کرد.");
        auto* handled = homeText(said, TextRole::bodyLarge, theme.scheme.onSurface, false, content);
        handled->setObjectName(kHandledKey);
        handled->setWordWrap(true);
        m_rows->addWidget(handled);
        // The button appears only when there is a purchase invoice to open, whatever the status
        // says.
        if (invoice.importedInvoiceId) {
            auto* open = new QPushButton(QStringLiteral("دیدن فاکتور خرید"), content);
            open->setObjectName(kOpenDraftKey);
            open->setProperty("orvaneVariant", QStringLiteral("text"));
            connect(open, &QPushButton::clicked, this, [this, id = *invoice.importedInvoiceId] {
                runDetached(m_container.read(routerProvider)
                                ->push(invoiceDetailRouteOf(id, InvoiceType::purchase)));
            });
            m_rows->addSpacing(8);
            m_rows->addWidget(open, 0, Qt::AlignLeading);
        }
        // A handled invoice ends here, so it gets neither product buttons nor import and dismiss.
        m_rows->addStretch(1);
        return;
    }

    m_rows->addSpacing(16);
    m_rows->addWidget(homeText(QStringLiteral("کالاها را به کالای خودتان وصل کنید"),
                               TextRole::titleMedium, theme.scheme.onSurface, true, content));
    m_rows->addSpacing(8);
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    for (const ReceivedLine& line : invoice.lines) {
        const auto [body, column] = columnBox(6);
        auto* top = new QHBoxLayout;
        auto* description =
            homeText(line.description, TextRole::bodyLarge, theme.scheme.onSurface, true, body);
        description->setWordWrap(true);
        top->addWidget(description, 1);
        top->addWidget(new MoneyText(line.lineTotal, body));
        column->addLayout(top);
        const QString figures =
            (receivedQuantityText(line.quantity) + u' ' + line.unit.value_or(QString()) +
             QStringLiteral(" × ") + money.formatWithUnit(line.unitPrice))
                .trimmed();
        column->addWidget(homeText(figures, TextRole::bodySmall, mutedColor(), false, body));
        // Null until a product is chosen for this line. Choices are looked up by the line's own
        // index, not by its place in the loop, and the pointer is used only during this pass.
        const Product* chosen = m_review->choiceOf(line.index);
        auto* pick = new QPushButton(body);
        pick->setObjectName(pickKey(line.index));
        pick->setProperty("orvaneVariant", QStringLiteral("outlined"));
        // The icon and the label sit together at the start of the button.
        auto* pickRow = new QHBoxLayout(pick);
        pickRow->setContentsMargins(16, 0, 16, 0);
        pickRow->setSpacing(8);
        auto* icon = homeIcon(chosen ? QStringLiteral("check") : QStringLiteral("search"),
                              theme.scheme.primary, 20, pick);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        pickRow->addWidget(icon);
        auto* label = new QLabel(chosen ? chosen->name : QStringLiteral("انتخاب کالای خودم"), pick);
        // The key carries the line's index, not the id of the product named on the label.
        label->setObjectName(productKey(line.index));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        pickRow->addWidget(label, 1);
        // The button has no text of its own, so assistive tools need the label's text as its name.
        pick->setAccessibleName(label->text());
        pick->setMinimumHeight(40);
        // The line is copied into the lambda, since the invoice it came from is local to a render
        // and may be replaced later.
        connect(pick, &QPushButton::clicked, this, [this, line] { runDetached(this->pick(line)); });
        column->addWidget(pick);
        auto* tile = new SoftCard(body, content);
        tile->setPadding(QMargins(16, 12, 16, 12));
        m_rows->addWidget(tile);
        m_rows->addSpacing(8);
    }
    m_rows->addSpacing(8);
    auto* note = homeText(
        QStringLiteral(
            "قیمت‌ها همان قیمت فروشنده است. مالیات و تخفیف کل را هم "
            "در پیش‌نویس می‌بینید و می‌توانید اصلاح کنید."),
        TextRole::bodySmall, mutedColor(), false, content);
    note->setWordWrap(true);
    m_rows->addWidget(note);
    m_rows->addSpacing(16);
    auto* import = new QPushButton(
        QStringLiteral("ثبت به‌عنوان پیش‌نویس فاکتور خرید"),
        content);
    import->setObjectName(kImportKey);
    import->setMinimumHeight(44);
    // At its natural width, as a page's main action, the same while its spinner stands in for the
    // label.
    import->setFixedWidth(import->sizeHint().width());
    // Cleared only after the width was fixed from the full label; the other way round the button
    // would shrink to the size of an empty one.
    if (m_review->busy())
        import->setText(QString());
    import->setEnabled(m_review->canImport(invoice));
    // The busy change rebuilds the column, so the spinner needs no removal: the next pass makes a
    // new button without it.
    if (m_review->busy()) {
        auto* spin = new QHBoxLayout(import);
        spin->setContentsMargins(0, 0, 0, 0);
        spin->addWidget(new ProgressSpinner(20, import), 0, Qt::AlignCenter);
    }
    connect(import, &QPushButton::clicked, this, [this] { runDetached(importInvoice()); });
    m_rows->addWidget(import, 0, Qt::AlignLeading);
    // all_of is true for an empty range, so an invoice without lines has to be ruled out
    // separately; it gets the hint below as well.
    const bool allMatched = !invoice.lines.empty() &&
                            std::ranges::all_of(invoice.lines, [this](const ReceivedLine& line) {
                                return m_review->choiceOf(line.index) != nullptr;
                            });
    if (!allMatched) {
        m_rows->addSpacing(8);
        auto* needs = homeText(QStringLiteral("برای ثبت، هر ردیف باید به یک کالا وصل شود."),
                               TextRole::bodySmall, mutedColor(), false, content);
        needs->setObjectName(kNeedsMatchingKey);
        m_rows->addWidget(needs);
    }
    m_rows->addSpacing(8);
    auto* dismiss = new QPushButton(QStringLiteral("کنار گذاشتن این فاکتور"), content);
    dismiss->setObjectName(kDismissKey);
    dismiss->setProperty("orvaneVariant", QStringLiteral("text"));
    // Held back while the review is busy, so that setting aside cannot start during an import.
    dismiss->setEnabled(!m_review->busy());
    connect(dismiss, &QPushButton::clicked, this, [this] { runDetached(this->dismiss()); });
    m_rows->addWidget(dismiss, 0, Qt::AlignHCenter);
    m_rows->addStretch(1);
}

// The line is taken by value and lives in the coroutine's frame. A redraw while the sheet is open
// may remove the button and the lambda that held the original.
QCoro::Task<> ReceivedInvoiceDetailPage::pick(ReceivedLine line)
{
    try {
        const std::optional<Product> product =
            co_await guarded(this, ProductChoiceSheet::open(this, m_container, line.description));
        if (product)
            m_review->choose(line.index, *product);
    } catch (...) {
        // Closing the sheet any other way changes nothing.
    }
}

// Imports with the choices made so far, then swaps this page for the draft. An empty result leaves
// the page as it is.
QCoro::Task<> ReceivedInvoiceDetailPage::importInvoice()
{
    try {
        // The messenger outlives the page, which is replaced by the draft.
        QPointer<SnackBarHost> snackBars = SnackBarHost::of(this);
        const std::optional<qint64> purchaseId = co_await guarded(this, m_review->importChoices());
        if (!purchaseId)
            co_return;
        // The pointer turns null if the host was destroyed during the wait.
        if (snackBars)
            snackBars->show(SnackBar{.text = kImportedText});
        // Replacing instead of pushing keeps Back from returning to an invoice that has just been
        // imported.
        m_container.read(routerProvider)
            ->replace(invoiceDetailRouteOf(*purchaseId, InvoiceType::purchase));
    } catch (...) {
        showReviewSnack(this, kFailedText);
    }
}

// Asks first, then sets the invoice aside. A "no" to the question or a false result from the
// review leaves the user on the page.
QCoro::Task<> ReceivedInvoiceDetailPage::dismiss()
{
    try {
        DestructiveQuestion question{
            .key = QStringLiteral("received-dismiss-dialog"),
            .title = QStringLiteral("کنار گذاشتن فاکتور"),
            .message = QStringLiteral(
                "این فاکتور از فهرست منتظر بررسی برداشته می‌شود و "
                "فاکتور خریدی از آن ساخته نمی‌شود."),
            .yesText = QStringLiteral("کنار بگذار"),
            .yesKey = kDismissConfirmKey};
        if (!co_await guarded(this, confirmDestructive(this, std::move(question))))
            co_return;
        if (!co_await guarded(this, m_review->dismiss()))
            co_return;
        // A page opened directly may have nothing beneath it to return to; the list of received
        // invoices is then opened instead.
        Router* router = m_container.read(routerProvider).get();
        if (router->canPop())
            router->pop();
        else
            router->go(routes::kPurchasesReceived);
    } catch (...) {
        showReviewSnack(this, kFailedText);
    }
}

} // namespace orvane
