// What the invoice page does to its invoice. Each action runs alone (a second press meanwhile is
// ignored), checks after every wait that the page is still there (the guard drops it
// otherwise), and ends every failure in a snack bar.

#include "features/invoicing/invoice_detail_page.h"
#include "features/invoicing/invoicing_error_bar.h"

#include "features/invoicing/invoice_actions.h"
#include "features/invoicing/invoice_list_page.h"
#include "features/invoicing/issue_terms_dialog.h"
#include "formatting/isolated_code.h"
#include "formatting/jalali_format.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_detail_controller.h"
#include "invoicing/invoice_labels.h"
#include "invoicing/issue_terms.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/plain_label.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

namespace orvane {
namespace {

constexpr auto kDraftDeletedDuration = std::chrono::seconds(4);

// Plain format shows a name with markup characters as it was typed. The font is read from the
// theme once, when the label is made.
QLabel* paragraph(const QString& text, TextRole role, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = currentOrvaneTheme().font(role);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

// The summary a sale is issued after: who, when, how many lines and how much.
QWidget* issueSummaryDialog(const Invoice& invoice, const MoneyFormatter& money,
                            ModalCloser<bool> closer)
{
    // The dialog is built without a parent and returned to showDialog, which asked for it. The two
    // buttons answer through the closer; nothing here touches the page or the controller.
    auto* dialog = new QWidget;
    dialog->setObjectName(InvoiceDetailPage::kIssueDialogKey);
    QVBoxLayout* outer = dialogColumn(dialog, QStringLiteral("صدور فاکتور"), 0);
    outer->addSpacing(16);

    auto* scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto [content, column] = columnBox(8);
    QLabel* lead = plainLabel(
        QStringLiteral(
            "پیش از صدور، خلاصه‌ی فاکتور را بررسی کنید:"),
        TextRole::bodySmall, Ink::muted, content);
    column->addWidget(lead);

    auto* summary = new QWidget(content);
    summary->setObjectName(InvoiceDetailPage::kIssueSummaryKey);
    auto* rows = new QVBoxLayout(summary);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(6);
    // Only the label has stretch and may wrap; the value stays on one line, so a long label cannot
    // break an amount in two. `strong` sets both texts bold in the larger role, while `medium`
    // changes only the weight of the value and would override the bold if both were set.
    const auto row = [&](const QString& label, const QString& value, bool strong = false,
                         bool medium = false) {
        auto* line = new QHBoxLayout;
        const TextRole role = strong ? TextRole::titleMedium : TextRole::bodyMedium;
        line->addWidget(paragraph(label, role, summary, strong), 1);
        QLabel* shown = paragraph(isolatedCode(value), role, summary, strong);
        shown->setWordWrap(false);
        if (medium) {
            QFont font = shown->font();
            font.setWeight(QFont::Medium);
            shown->setFont(font);
        }
        line->addWidget(shown);
        rows->addLayout(line);
    };
    // Party and due date are optional in the invoice and get a row only when present, so both are
    // tested before they are dereferenced.
    if (invoice.party)
        row(QStringLiteral("خریدار"), invoice.party->name, false, true);
    row(QStringLiteral("تاریخ"), formatJalali(invoice.date.date()));
    if (invoice.dueDate)
        row(QStringLiteral("سررسید"), formatJalali(invoice.dueDate->date()));
    row(QStringLiteral("تعداد اقلام"), QString::number(invoice.lines.size()));
    auto* rule = new QFrame(summary);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(
        QStringLiteral("color: %1;").arg(currentOrvaneTheme().scheme.outlineVariant.name()));
    rows->addWidget(rule);
    row(QStringLiteral("جمع اقلام"), money.format(invoice.subtotal));
    // The discount is held as a positive amount, so the minus sign is put on here. With a subtotal
    // of 1000, a discount of 100 and no tax, the rows read 1000, -100 and then the payable total,
    // without a tax row.
    if (invoice.discountTotal > 0)
        row(QStringLiteral("تخفیف"), QStringLiteral("-") + money.format(invoice.discountTotal));
    // Tax counts even when the invoice is set not to show it. The row then says so in its label,
    // so that the amounts listed still account for the payable total.
    if (invoice.taxTotal > 0)
        row(invoice.showTax
                ? QStringLiteral("مالیات")
                : QStringLiteral(
                      "مالیات (روی فاکتور نمایش داده نمی‌شود)"),
            money.format(invoice.taxTotal));
    row(QStringLiteral("مبلغ قابل پرداخت"), money.formatWithUnit(invoice.total), true);
    column->addWidget(summary);

    QLabel* closing = plainLabel(
        QStringLiteral(
            "پس از صدور، فاکتور در دفتر حسابداری ثبت می‌شود و حذف نمی‌شود. تا "
            "پایان مهلت ویرایش (یا بسته شدن سال مالی) همچنان می‌توانید آن را "
            "ویرایش یا در صورت اشتباه ابطال کنید."),
        TextRole::bodySmall, Ink::muted, content);
    column->addWidget(closing);
    // Set only after the column is filled: QScrollArea wants the layout of its widget in place
    // first, and it takes ownership of the widget here.
    scroll->setWidget(content);
    // The stretch gives the spare height to the scrolled summary, and the buttons are added to the
    // outer column, so they stay in view however long the summary gets.
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* back = new QPushButton(QStringLiteral("انصراف"), dialog);
    back->setObjectName(InvoiceDetailPage::kIssueCancelKey);
    back->setProperty("orvaneVariant", QStringLiteral("text"));
    // Each button keeps its own copy of the closer, because the clicks come long after this
    // function has returned.
    QObject::connect(back, &QPushButton::clicked, dialog, [closer] { closer.close(false); });
    buttons->addWidget(back);
    auto* confirm = new QPushButton(QStringLiteral("صدور"), dialog);
    confirm->setObjectName(InvoiceDetailPage::kIssueConfirmKey);
    confirm->setDefault(true);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [closer] { closer.close(true); });
    buttons->addWidget(confirm);
    outer->addSpacing(20);
    outer->addLayout(buttons);
    return dialog;
}

// The invoice and the formatter are taken by value because the coroutine outlives the call that
// started it; the builder then carries them on to the dialog.
QCoro::Task<bool> confirmIssue(QWidget* anchor, Invoice invoice, MoneyFormatter money)
{
    DialogOptions options;
    options.maxWidth = 480;
    const std::optional<bool> answer = co_await showDialog<bool>(
        anchor,
        [invoice = std::move(invoice), money](ModalCloser<bool> closer) -> QWidget* {
            return issueSummaryDialog(invoice, money, std::move(closer));
        },
        options);
    // A dialog dismissed without an answer gives an empty optional, which compares unequal to
    // true. Dismissing it therefore counts the same as turning back.
    co_return answer == true;
}

} // namespace

// The gate for the page's actions. The test for an invoice is what lets the steps dereference
// `state().invoice`: a QCoro task runs at once up to its first wait, so the steps start, and
// `m_acting` is set, before this returns.
void InvoiceDetailPage::act(std::function<QCoro::Task<>()> steps)
{
    if (m_acting || !state().invoice)
        return;
    runDetached(runAction(std::move(steps)));
}

// `steps` is held by value in this coroutine's frame until the await ends. That matters for steps
// that are themselves coroutine lambdas, as in print and openOriginal: they reach `this` through
// the closure, which has to live as long as they run.
QCoro::Task<> InvoiceDetailPage::runAction(std::function<QCoro::Task<>()> steps)
{
    m_acting = true;
    std::optional<QString> failure;
    try {
        co_await guarded(this, steps());
    } catch (const InvoicingException& refused) {
        // A refusal carries a message meant for the user, which is copied out because the
        // exception ends with this handler. Other exceptions get one fixed text instead of their
        // own details.
        failure = refused.message();
    } catch (...) {
        failure = kUnexpectedText;
    }
    // Cleared after success and failure alike, and before the error is shown, so the page takes a
    // new action as soon as the bar is up.
    m_acting = false;
    if (failure)
        showError(*failure);
}

// The steps receive their own copy of the invoice as they start, so a state that changes during a
// wait does not change the invoice they work on. The same holds for the other actions that pass
// `*state().invoice`.
void InvoiceDetailPage::issue()
{
    act([this] { return issueSteps(*state().invoice); });
}

void InvoiceDetailPage::edit()
{
    act([this] { return editSteps(*state().invoice); });
}

void InvoiceDetailPage::deleteDraft()
{
    act([this] { return deleteSteps(*state().invoice); });
}

void InvoiceDetailPage::cancel()
{
    act([this] { return cancelSteps(*state().invoice); });
}

void InvoiceDetailPage::erase()
{
    act([this] { return eraseSteps(*state().invoice); });
}

void InvoiceDetailPage::startReturn()
{
    act([this] { return returnSteps(*state().invoice); });
}

void InvoiceDetailPage::print()
{
    // Through act, so a double click pushes one page; nothing follows its return.
    act([this]() -> QCoro::Task<> {
        co_await guarded(
            this, m_container.read(routerProvider)->push(invoicePrintRoute(*state().invoice)));
    });
}

void InvoiceDetailPage::openOriginal()
{
    // The reference is copied out of the state before the wait. An invoice that has no original
    // ends the action quietly, and nothing is reloaded after the visit.
    act([this]() -> QCoro::Task<> {
        const std::optional<InvoiceOriginalRef> original = state().invoice->original;
        if (!original)
            co_return;
        co_await guarded(this, m_container.read(routerProvider)
                                   ->push(invoiceDetailRouteOf(original->id, original->type)));
    });
}

// A sale is confirmed on a summary and issued on account; an invoice of another type goes through
// the terms dialog instead. The lists are reloaded only after the controller's call has succeeded,
// since an exception from it leaves these steps for runAction.
QCoro::Task<> InvoiceDetailPage::issueSteps(Invoice invoice)
{
    if (invoice.type != InvoiceType::sales) {
        co_await guarded(this, issueWithTerms(std::move(invoice)));
        co_return;
    }
    if (!co_await guarded(this, confirmIssue(this, invoice, m_money)))
        co_return;
    co_await guarded(this, m_controller->issueOnAccount());
    reloadInvoiceLists(m_container);
}

QCoro::Task<> InvoiceDetailPage::issueWithTerms(Invoice invoice)
{
    const std::optional<IssueTerms> terms = co_await guarded(
        this, showDialogOf<IssueTermsDialog>(this, m_container, std::move(invoice)));
    // Closing the dialog without terms ends the action before anything is sent, so there is
    // nothing to reload.
    if (!terms)
        co_return;
    co_await guarded(this, m_controller->issue(*terms));
    reloadInvoiceLists(m_container);
    co_await guarded(this, load());
}

// The result of the editor page is not looked at: the invoice and the lists are read again after
// its return whether or not something was saved.
QCoro::Task<> InvoiceDetailPage::editSteps(Invoice invoice)
{
    co_await guarded(this, m_container.read(routerProvider)->push(editInvoiceRoute(invoice)));
    co_await guarded(this, load());
    reloadInvoiceLists(m_container);
}

QCoro::Task<> InvoiceDetailPage::deleteSteps(Invoice invoice)
{
    // An invoice without a party is confirmed with an empty name.
    const QString party = invoice.party ? invoice.party->name : QString();
    if (!co_await guarded(this, confirmDeleteDraftInvoice(this, party)))
        co_return;
    co_await guarded(this, m_controller->deleteDraft());
    reloadInvoiceLists(m_container);
    // The host is looked up from this page, so the bar is shown before the page closes. Without a
    // host the page still closes, only without the report.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(SnackBar{kDraftDeletedText, {}, kDraftDeletedDuration});
    closePage();
}

// The flow asks, reloads the lists and reports by itself, which leaves only the page's own invoice
// to load again, and only if it was really cancelled. Failures the flow lets through reach
// runAction.
QCoro::Task<> InvoiceDetailPage::cancelSteps(Invoice invoice)
{
    if (co_await guarded(this, cancelInvoiceFlow(this, m_container, std::move(invoice))))
        co_await guarded(this, load());
}

// After an erase there is no invoice left to load, so the page closes where cancelSteps would
// reload it.
QCoro::Task<> InvoiceDetailPage::eraseSteps(Invoice invoice)
{
    if (co_await guarded(this, eraseInvoiceFlow(this, m_container, std::move(invoice))))
        closePage();
}

// Only a sale or a purchase can be returned; for other types the action ends without opening a
// page.
QCoro::Task<> InvoiceDetailPage::returnSteps(Invoice invoice)
{
    InvoiceType returnType = InvoiceType::unknown;
    if (invoice.type == InvoiceType::sales)
        returnType = InvoiceType::salesReturn;
    else if (invoice.type == InvoiceType::purchase)
        returnType = InvoiceType::purchaseReturn;
    else
        co_return;
    // The parameter is joined with an ampersand, so newInvoiceRoute has to give a location that
    // already has a query. For the invoice with id 42 the location ends in "&original=42".
    const QString location =
        newInvoiceRoute(returnType) + QStringLiteral("&original=") + QString::number(invoice.id);
    co_await guarded(this, m_container.read(routerProvider)->push(location));
    co_await guarded(this, load());
    reloadInvoiceLists(m_container);
}

// Goes back to the page beneath when there is one. Opened with nothing beneath it, the page has
// nowhere to pop to and goes to the invoice list instead.
void InvoiceDetailPage::closePage()
{
    const std::shared_ptr<Router> router = m_container.read(routerProvider);
    if (router->canPop())
        router->pop();
    else
        router->go(routes::kInvoices);
}

void InvoiceDetailPage::showError(const QString& message)
{
    showInvoicingError(this, m_container, message);
}

} // namespace orvane
