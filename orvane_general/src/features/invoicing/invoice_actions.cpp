/*
 * Asks the user to confirm cancelling or erasing an invoice, carries the step out and refreshes
 * what depends on it. Both flows share one coroutine: it opens the dialog, passes the returned
 * string to a method of the sales list controller, then reloads the dashboard and the lists and
 * shows a snack bar. The string is the optional reason for a cancel and the retyped invoice number
 * for an erase. The confirm functions stop after the question and change nothing, leaving the
 * answer to their caller.
 */
#include "features/invoicing/invoice_actions.h"

#include "formatting/latin_digits.h"
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_labels.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/form_parts.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/plain_label.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace orvane {
namespace {

constexpr int kInvoiceDialogWidth = 480;
constexpr auto kInvoiceDoneDuration = std::chrono::seconds(4);

QVBoxLayout* invoiceDialogColumn(QWidget* content, const QString& title)
{
    // The title must be the first item of the column dialogColumn returns, because the cast below
    // takes that item for a label without checking.
    QVBoxLayout* column = dialogColumn(content, title, 0);
    // The title carries the invoice's number: shown as written, never as markup.
    static_cast<QLabel*>(column->itemAt(0)->widget())->setTextFormat(Qt::PlainText);
    column->addSpacing(16);
    return column;
}

// The closing pair of buttons: a text button that turns back and a filled one in the error
// colours that does the irreversible thing.
QPushButton* addInvoiceDialogButtons(QVBoxLayout* column, QWidget* content, const QString& backText,
                                     const QString& backKey, const QString& confirmText,
                                     const QString& confirmKey, const std::function<void()>& onBack)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* back = new QPushButton(backText, content);
    back->setObjectName(backKey);
    back->setProperty("orvaneVariant", QStringLiteral("text"));
    // Only the back button is connected here. The confirm button is returned unconnected, as each
    // dialog closes with an answer of its own.
    QObject::connect(back, &QPushButton::clicked, content, onBack);
    row->addWidget(back);
    auto* confirm = new QPushButton(confirmText, content);
    confirm->setObjectName(confirmKey);
    paintAsDangerButton(confirm);
    row->addWidget(confirm);
    column->addSpacing(24);
    column->addLayout(row);
    return confirm;
}

// The muted note, then `field` keyed `key` under its label, which it is read by and focused
// through.
void addNoteAndField(QVBoxLayout* column, QWidget* content, const QString& note,
                     const QString& label, const QString& key, QWidget* field)
{
    column->addWidget(plainLabel(note, TextRole::bodySmall, Ink::muted, content));
    column->addSpacing(16);
    QLabel* caption = plainLabel(label, TextRole::labelMedium, Ink::normal, content);
    column->addWidget(caption);
    column->addSpacing(4);
    field->setObjectName(key);
    field->setAccessibleName(label);
    caption->setBuddy(field);
    column->addWidget(field);
}

QString invoicePartyName(const Invoice& invoice)
{
    return invoice.party ? invoice.party->name : QString();
}

// The sales list: every cancel or erase reloads it afterwards, so it is there anyway.
InvoiceListController& invoiceListToWriteTo(ProviderContainer& container)
{
    return container.read(invoiceListControllerProvider.notifier());
}

void showInvoiceSnack(const QPointer<SnackBarHost>& host, SnackBar bar)
{
    // The pointer clears itself when the host is destroyed; the message is then dropped.
    if (host)
        host->show(std::move(bar));
}

} // namespace

// For changes that moved money and goods: the dashboard is told first, with the stock marked as
// changed, and the rows follow. reloadInvoiceListRows does the second half alone.
void reloadInvoiceLists(ProviderContainer& container)
{
    MoneyMovement movement;
    movement.stockChanged = true;
    container.read(dashboardRefresherProvider)->afterMoneyMovement(movement);
    reloadInvoiceListRows(container);
}

void reloadInvoiceListRows(ProviderContainer& container)
{
    // The loads are started and not waited for, so this function can return before the new rows
    // arrive. The sales list loads unconditionally; the other three only if the container already
    // holds their controllers.
    runDetached(container.read(invoiceListControllerProvider.notifier()).load());
    if (container.exists(purchaseListControllerProvider))
        runDetached(container.read(purchaseListControllerProvider.notifier()).load());
    if (container.exists(purchaseReturnListControllerProvider))
        runDetached(container.read(purchaseReturnListControllerProvider.notifier()).load());
    if (container.exists(salesReturnListControllerProvider))
        runDetached(container.read(salesReturnListControllerProvider.notifier()).load());
}

QString typedInvoiceNumber(const QString& typed)
{
    // Persian digits typed with blanks around them, such as " ۱۲۳ ", become "123".
    return toLatinDigits(typed.trimmed());
}

bool invoiceNumberMatches(const QString& expected, const QString& typed)
{
    const QString number = toLatinDigits(expected.trimmed());
    // Both sides go through the same trimming and digit conversion, so "۱۲" matches "12". The
    // comparison is still one of text: "012" does not match "12". An empty expected number matches
    // nothing, not even an empty field.
    return !number.isEmpty() && typedInvoiceNumber(typed) == number;
}

CancelInvoiceDialog::CancelInvoiceDialog(const Invoice& invoice, ModalCloser<QString> closer,
                                         QWidget* parent)
    : QWidget(parent), m_closer(std::move(closer))
{
    setObjectName(kKey);
    QVBoxLayout* column =
        invoiceDialogColumn(this, QStringLiteral("ابطال ") + invoiceTitle(invoice));
    const QString party = invoicePartyName(invoice);
    column->addWidget(plainLabel(
        party.isEmpty()
            ? QStringLiteral("با ابطال، سند حسابداری این فاکتور خنثی و موجودی کالاها "
                             "برگردانده می‌شود.")
            : QStringLiteral("با ابطال، سند حسابداری فاکتور «") + party +
                  QStringLiteral(
                      "» خنثی و موجودی کالاها برگردانده می‌شود."),
        TextRole::bodyMedium, Ink::normal, this));
    column->addSpacing(8);
    m_reason = new QPlainTextEdit(this);
    // Tab moves on to the next control instead of entering a tab character, so the buttons stay
    // reachable from the keyboard.
    m_reason->setTabChangesFocus(true);
    const int line = QFontMetrics(m_reason->font()).lineSpacing();
    // Room for two lines, the document's margin above and below, and 8 pixels to spare: a line
    // spacing of 20 and a margin of 4 give 40 + 8 + 8 = 56.
    m_reason->setFixedHeight(2 * line + 2 * int(m_reason->document()->documentMargin()) + 8);
    addNoteAndField(
        column, this,
        QStringLiteral(
            "شماره و اقلام فاکتور در سوابق می‌ماند، اما دیگر قابل ویرایش یا بازگردانی "
            "نیست. اگر اشتباه بوده، فاکتور جدیدی صادر کنید. برای اینکه هیچ اثری "
            "نماند، «حذف کامل» را بزنید."),
        QStringLiteral("دلیل ابطال (اختیاری)"), kReasonKey, m_reason);
    // Created before the signal is connected, because reasonChanged() writes into it.
    m_counter = plainLabel(QString(), TextRole::bodySmall, Ink::muted, this);
    m_counter->setObjectName(kCounterKey);
    m_counter->setAlignment(Qt::AlignTrailing);
    column->addWidget(m_counter);
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] { reasonChanged(); });
    // Called once by hand to fill the counter, as no text change has happened yet.
    reasonChanged();

    // The returned button is not kept; the connection below finds it by its object name, so
    // kConfirmKey has to be the same in both places.
    addInvoiceDialogButtons(column, this, QStringLiteral("انصراف"), kBackKey,
                            QStringLiteral("ابطال فاکتور"), kConfirmKey,
                            [this] { m_closer.dismiss(); });
    // The reason is optional, so the confirm button is never disabled.
    connect(findChild<QPushButton*>(kConfirmKey), &QPushButton::clicked, this,
            [this] { m_closer.close(m_reason->toPlainText().trimmed()); });
}

void CancelInvoiceDialog::reasonChanged()
{
    const QString text = m_reason->toPlainText();
    // The length is counted in UTF-16 units, the same units left() cuts by, so the shortened text
    // is exactly at the limit.
    if (text.size() > kReasonMaxLength) {
        // A paste past the limit keeps its start, the caret at the end.
        const QSignalBlocker quiet(m_reason);
        // Replacing the text would emit textChanged and enter this function again, hence the
        // blocker. It also puts the caret at the start, which the next line makes up for.
        m_reason->setPlainText(text.left(kReasonMaxLength));
        m_reason->moveCursor(QTextCursor::End);
    }
    // The field is read again because `text` still holds the long version after a cut.
    m_counter->setText(
        QStringLiteral("%1/%2").arg(m_reason->toPlainText().size()).arg(kReasonMaxLength));
}

// An invoice without a number leaves m_expected empty. invoiceNumberMatches() refuses that for any
// input, so the confirm button of such a dialog never becomes enabled.
EraseInvoiceDialog::EraseInvoiceDialog(const Invoice& invoice, ModalCloser<QString> closer,
                                       QWidget* parent)
    : QWidget(parent), m_expected(invoice.number.value_or(QString())), m_closer(std::move(closer))
{
    setObjectName(kKey);
    QVBoxLayout* column =
        invoiceDialogColumn(this, QStringLiteral("حذف کامل ") + invoiceTitle(invoice));
    QLabel* warning = plainLabel(
        QStringLiteral(
            "این فاکتور و همه سندهای حسابداری آن برای همیشه پاک می‌شوند و هیچ اثری "
            "در دفتر نمی‌ماند. موجودی کالاها برمی‌گردد. این کار قابل بازگشت نیست."),
        TextRole::bodyMedium, Ink::normal, this);
    warning->setStyleSheet(
        QStringLiteral("color: %1;").arg(currentOrvaneTheme().scheme.error.name()));
    column->addWidget(warning);
    column->addSpacing(8);
    m_number = new QLineEdit(this);
    // Keeps the number running from left to right and at the left edge, whatever direction the
    // dialog around it has.
    m_number->setLayoutDirection(Qt::LeftToRight);
    m_number->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Only a hint to on-screen keyboards: it does not stop other characters from being typed.
    m_number->setInputMethodHints(Qt::ImhDigitsOnly);
    installInputFilters(m_number, {latinDigitsInputFormatter});
    addNoteAndField(
        column, this,
        QStringLiteral(
            "اگر فاکتور آخرین شماره باشد، شماره‌اش دوباره استفاده می‌شود؛ در غیر "
            "این صورت یک شماره خالی می‌ماند. فقط یک ردپای کوچک (شماره، مبلغ، چه "
            "کسی) برای پشتیبانی نگه داشته می‌شود. اگر می‌خواهید سابقه بماند، "
            "به‌جای آن «ابطال» کنید."),
        QStringLiteral("برای تأیید، شماره فاکتور (") + m_expected + QStringLiteral(") را بنویسید"),
        kNumberKey, m_number);

    m_confirm = addInvoiceDialogButtons(column, this, QStringLiteral("انصراف"), kBackKey,
                                        QStringLiteral("حذف کامل"), kConfirmKey,
                                        [this] { m_closer.dismiss(); });
    // Disabled by hand at the start, since the handler below runs only once the text changes.
    m_confirm->setEnabled(false);
    connect(m_number, &QLineEdit::textChanged, this, [this](const QString& typed) {
        m_confirm->setEnabled(invoiceNumberMatches(m_expected, typed));
    });
    // The number is compared again at the moment of the click, and the dialog closes with its
    // trimmed, Latin-digit form rather than the raw text.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (invoiceNumberMatches(m_expected, m_number->text()))
            m_closer.close(typedInvoiceNumber(m_number->text()));
    });
    // Enter goes through the button's click(), which does nothing while the button is disabled, so
    // a wrong number cannot be confirmed from the keyboard either.
    connect(m_number, &QLineEdit::returnPressed, m_confirm, &QPushButton::click);
}

namespace {

// Opens `Dialog` about `invoice` at the width of the invoice's questions.
template<typename Dialog>
QCoro::Task<std::optional<QString>> askAboutInvoice(QWidget* anchor, Invoice invoice)
{
    DialogOptions options;
    options.maxWidth = kInvoiceDialogWidth;
    // The invoice is taken by value and moved into the builder, so the dialog does not depend on
    // an object of the caller that may be gone once this coroutine has been suspended.
    co_return co_await showDialog<QString>(
        anchor,
        [invoice = std::move(invoice)](ModalCloser<QString> closer) -> QWidget* {
            return new Dialog(invoice, std::move(closer));
        },
        options);
}

// Asks through `Dialog`; given an answer, takes `step` with it, reloads the invoice lists and says
// `done`. A refusal is shown in a snack bar instead; other failures reach the caller.
template<typename Dialog>
QCoro::Task<bool> invoiceStepFlow(QWidget* anchor, ProviderContainer& container, Invoice invoice,
                                  QCoro::Task<> (InvoiceListController::*step)(qint64, QString),
                                  QString done)
{
    // Taken first: the screen that asked may be gone by the time the answer comes.
    const QPointer<SnackBarHost> host = SnackBarHost::of(anchor);
    const std::optional<QString> answer =
        co_await guarded(anchor, askAboutInvoice<Dialog>(anchor, invoice));
    // Tests whether there is an answer, not whether it is empty: a cancel confirmed without a
    // reason returns an empty string and goes on.
    if (!answer)
        co_return false;
    // The second wait is tied to the snack bar host, which shows the outcome, and falls back to
    // the anchor when there is no host.
    const QObject* owner = host ? static_cast<const QObject*>(host.data()) : anchor;
    try {
        // `step` points to the controller method to run, so cancel and erase share this call. The
        // answer goes in as the reason for one and as the number for the other.
        co_await guarded(owner, (invoiceListToWriteTo(container).*step)(invoice.id, *answer));
    } catch (const InvoicingException& refused) {
        showInvoiceSnack(host, SnackBar{refused.message()});
        co_return false;
    }
    // Reached only when the step succeeded: a refusal has returned above, and any other exception
    // has left the coroutine.
    reloadInvoiceLists(container);
    showInvoiceSnack(host, SnackBar{std::move(done), {}, kInvoiceDoneDuration});
    // True means the invoice was changed. False covers both turning back and a refusal, which the
    // caller cannot tell apart.
    co_return true;
}

} // namespace

QCoro::Task<std::optional<QString>> confirmCancelInvoice(QWidget* anchor, Invoice invoice)
{
    // Not a coroutine itself: it passes on the dialog's task, whose empty optional means the user
    // gave no answer.
    return askAboutInvoice<CancelInvoiceDialog>(anchor, std::move(invoice));
}

QCoro::Task<std::optional<QString>> confirmEraseInvoice(QWidget* anchor, Invoice invoice)
{
    return askAboutInvoice<EraseInvoiceDialog>(anchor, std::move(invoice));
}

QCoro::Task<bool> cancelInvoiceFlow(QWidget* anchor, ProviderContainer& container, Invoice invoice)
{
    // The dialog and the controller method must belong together, because both sides use a plain
    // QString and the compiler would not notice a mismatched pair.
    return invoiceStepFlow<CancelInvoiceDialog>(anchor, container, std::move(invoice),
                                                &InvoiceListController::cancelInvoice,
                                                QStringLiteral("فاکتور باطل شد."));
}

QCoro::Task<bool> eraseInvoiceFlow(QWidget* anchor, ProviderContainer& container, Invoice invoice)
{
    return invoiceStepFlow<EraseInvoiceDialog>(anchor, container, std::move(invoice),
                                               &InvoiceListController::eraseInvoice,
                                               QStringLiteral("فاکتور برای همیشه حذف شد."));
}

} // namespace orvane
