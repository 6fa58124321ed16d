/*
 * Shows one customer account held with a shop: the balance, a question whether it is right, a call
 * button, open invoices and a statement for a chosen window. The account comes from a provider
 * keyed by account id and window; watchKey() subscribes to the current key, and each change runs
 * render(), which picks the loading, error or content face and rebuilds the cards only when the
 * data differ. Confirming and disputing both end in answer(), with the busy flag shared between it
 * and the buttons so that one answer runs at a time.
 */
#include "features/portal/my_account_detail_page.h"

#include "features/portal/portal_balance_card.h"
#include "formatting/currency_unit.h"
#include "formatting/jalali_format.h"
#include "formatting/money_format.h"
#include "links/links_providers.h"
#include "links/portal_share_launcher.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "portal/portal_account_actions.h"
#include "portal/portal_exception.h"
#include "portal/portal_providers.h"
#include "widgets/catalog_chip.h"
#include "widgets/column_states.h"
#include "widgets/flow_layout.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/failure_message.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

namespace orvane {
namespace {

// Counted in QString units, which are UTF-16 code units, so a character outside the basic plane,
// such as many emoji, uses up two.
constexpr int kDisputeNoteLimit = 500;

// Any type not matched here, an unknown one included, is named as a sales invoice.
QString openInvoiceTypeName(const QString& type)
{
    if (type == u"purchase")
        return QStringLiteral("فاکتور خرید");
    if (type == u"sales_return")
        return QStringLiteral("برگشت از فروش");
    if (type == u"purchase_return")
        return QStringLiteral("برگشت از خرید");
    return QStringLiteral("فاکتور فروش");
}

// A bold title, an optional line of controls, then its rows.
SoftCard* accountSectionCard(const QString& title, QWidget* controls,
                             const std::vector<QWidget*>& rows)
{
    auto* body = new QWidget;
    QVBoxLayout* column = bareColumn(body, 10);
    column->addWidget(
        homeText(title, TextRole::titleMedium, currentOrvaneTheme().scheme.onSurface, true, body));
    // Null means the section has no controls, as with the open invoices.
    if (controls)
        column->addWidget(controls);
    // Adding a widget to the layout also makes the body its parent, so callers may build their
    // rows without one and leave ownership to the card.
    for (QWidget* row : rows)
        column->addWidget(row);
    auto* card = new SoftCard(body);
    card->setPadding(QMargins(16, 16, 16, 16));
    return card;
}

// A title and a subtitle at the start, `trailing` at the end.
QWidget* accountListRow(const QString& title, const QString& subtitle, const QColor& subtitleColor,
                        QWidget* trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel =
        homeText(title, TextRole::bodyLarge, currentOrvaneTheme().scheme.onSurface, false, row);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    auto* subtitleLabel = homeText(subtitle, TextRole::bodySmall, subtitleColor, false, row);
    // A date alone reads left to right; it still starts where the title starts.
    subtitleLabel->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter |
        (row->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    texts->addWidget(subtitleLabel);
    // The texts take all the spare width, which pushes the trailing widget to the far end and lets
    // a long title wrap instead of squeezing the amount.
    layout->addLayout(texts, 1);
    trailing->setParent(row);
    layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

// Joins up to three parts under the title: the date, the due date if there is one, and the days
// overdue if given. An invoice with 12 days overdue gets the day count in its subtitle and the
// whole subtitle in the error colour; without that value the line is muted.
QWidget* openInvoiceRow(const PortalOpenInvoice& invoice, const MoneyFormatter& money)
{
    QStringList parts{formatJalali(invoice.date.date())};
    if (invoice.dueDate)
        parts << QStringLiteral("سررسید ") + formatJalali(invoice.dueDate->date());
    if (invoice.daysOverdue)
        parts << QStringLiteral("%1 روز دیرکرد").arg(*invoice.daysOverdue);
    const QColor tone = invoice.daysOverdue ? currentOrvaneTheme().scheme.error : mutedColor();
    auto* amount = homeText(money.formatWithUnit(invoice.outstanding), TextRole::titleSmall,
                            currentOrvaneTheme().scheme.onSurface, true);
    return accountListRow(openInvoiceTypeName(invoice.type) + u' ' + invoice.number,
                          parts.join(QStringLiteral(" · ")), tone, amount);
}

// Builds a statement line with the signed amount above the balance that followed it. A missing or
// empty description is replaced by the document number, so the title is not left blank.
QWidget* statementRow(const PortalStatementRow& line, const MoneyFormatter& money)
{
    const QString title = line.description && !line.description->isEmpty()
                              ? *line.description
                              : QStringLiteral("سند ") + line.number;
    auto* figures = new QWidget;
    QVBoxLayout* column = bareColumn(figures, 2);
    // A debit is what the customer took on; anything else, a zero row too, is a credit.
    const bool debit = line.debit > 0;
    // The sign and the colour come from the same test: a debit of 500 shows as plus 500 in the
    // error colour, and a credit of 200 with no debit shows as minus 200 in the success colour.
    auto* amount =
        homeText((debit ? QStringLiteral("+ ") : QStringLiteral("\u2212 ")) +
                     money.formatWithUnit(debit ? line.debit : line.credit),
                 TextRole::titleSmall, debit ? currentOrvaneTheme().scheme.error : successColor(),
                 true, figures);
    amount->setAlignment(Qt::AlignLeading);
    column->addWidget(amount);
    // Only the size of the balance is shown, so -300 and 300 read the same on this line.
    const qint64 balance = line.balance < 0 ? -line.balance : line.balance;
    column->addWidget(homeText(QStringLiteral("مانده: ") + money.formatWithUnit(balance),
                               TextRole::bodySmall, mutedColor(), false, figures));
    return accountListRow(title, formatJalali(line.date.date()), mutedColor(), figures);
}

} // namespace

MyAccountDetailPage::MyAccountDetailPage(ProviderContainer& container, QString accountId,
                                         QWidget* parent)
    : QWidget(parent), m_container(container), m_key{std::nullopt, std::move(accountId)}
{
    QVBoxLayout* page = bareColumn(this, 0);
    m_appBar = new OrvaneSubPageAppBar(kTitle, container.read(routerProvider).get(), this);
    page->addWidget(m_appBar);

    // The retry action of the error face and the refresh shortcut below share refresh(). The
    // column taken from here is the one renderAccount() empties and refills.
    m_states = new ColumnStates(
        kPageColumnWidth, QMargins(16, 16, 16, 24), 12, [this] { refresh(); }, this);
    m_rows = m_states->column();
    page->addWidget(m_states, 1);

    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut fires only while the focus is on this page or one of its children, so it does
    // not refresh the page from elsewhere in the window.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] { refresh(); });
    watchKey();
}

// Has to run after every change of m_key. The new subscription replaces the one for the previous
// key, and the direct render() shows the provider's present value without waiting for its next
// change.
void MyAccountDetailPage::watchKey()
{
    // Forgetting what was drawn makes the next value build its cards afresh, even if it equals the
    // account shown for the earlier key.
    m_shown.reset();
    m_account = m_container.listen(portalAccountDetailProvider(m_key),
                                   [this](const auto&, const auto&) { render(); });
    render();
}

// Discards the cached result for the current key only; the redraw then comes through the listener
// set up in watchKey().
void MyAccountDetailPage::refresh()
{
    m_container.invalidate(portalAccountDetailProvider(m_key));
}

// Switches the statement to another window, which is part of the provider key and therefore
// another account value. While no window has been chosen, the stored days are empty and equal none
// of the chips, so even the highlighted chip moves the page to an explicit window.
void MyAccountDetailPage::chooseWindow(int days)
{
    if (m_key.days == days)
        return;
    m_key.days = days;
    watchKey();
}

void MyAccountDetailPage::render()
{
    const AsyncValue<PortalAccountDetail> account =
        m_container.read(portalAccountDetailProvider(m_key));
    // A value counts as showable unless a settled error came with it. During a reload the old
    // account therefore stays in view, even if the previous attempt failed; once the reload itself
    // ends in an error, the error face takes over. With neither a value nor a settled error, the
    // page shows loading.
    if (account.hasValue() && !(account.hasError() && !account.isLoading())) {
        m_appBar->setTitle(account.value().shopName);
        // An equal account keeps its widgets, so a reload that brings nothing new costs no rebuild
        // and does not take the focus from a button. An empty m_shown compares as different and
        // forces the build.
        if (m_shown != account.value())
            renderAccount(account.value());
        m_states->showContent();
        return;
    }
    m_appBar->setTitle(kTitle);
    // The next good value has to be drawn again in full after an error or a loading face, so the
    // record of what was shown is dropped.
    m_shown.reset();
    if (account.hasError() && !account.isLoading()) {
        m_states->showError(failureMessage<PortalException>(account.error(), kFailedText));
    } else {
        m_states->showLoading();
    }
}

// Throws away all the cards and builds them again from the account. Nothing else may keep pointers
// to widgets in this column; setBusy() looks its buttons up by name for that reason.
void MyAccountDetailPage::renderAccount(const PortalAccountDetail& account)
{
    // Recorded so that render() can tell whether a later value differs from the cards now on the
    // page.
    m_shown = account;
    clearLayout(m_rows);
    const OrvaneTheme& theme = currentOrvaneTheme();
    QWidget* content = m_rows->parentWidget();
    // Amounts are written in the unit the account itself carries, the same one given to the
    // balance card.
    const MoneyFormatter money(fromWire<CurrencyUnit>(account.unit));

    m_rows->addWidget(
        new PortalBalanceCard(account.balance, fromWire<CurrencyUnit>(account.unit), content));

    // The answer card: the question again when there is no answer or a stale one.
    auto* answerBody = new QWidget;
    QVBoxLayout* answerColumn = bareColumn(answerBody, 10);
    if (!account.answer || account.answer->stale) {
        answerBody->setObjectName(kQuestionKey);
        auto* question =
            homeText(QStringLiteral("این مانده با حساب شما می‌خواند؟"),
                     TextRole::titleMedium, theme.scheme.onSurface, true, answerBody);
        question->setWordWrap(true);
        answerColumn->addWidget(question);
        auto* confirm =
            new QPushButton(QStringLiteral("مانده را تأیید می‌کنم"), answerBody);
        confirm->setObjectName(kConfirmKey);
        // The page's main action: it opens with the focus here, and Enter confirms.
        confirm->setDefault(true);
        // The cards can be rebuilt while an answer is still on its way. Taking the state from
        // m_busy keeps the new buttons disabled, where a fresh button would otherwise be
        // clickable.
        confirm->setEnabled(!m_busy);
        connect(confirm, &QPushButton::clicked, this,
                [this] { runDetached(answer(QStringLiteral("confirmed"), std::nullopt)); });
        answerColumn->addWidget(confirm);
        auto* dispute = new QPushButton(QStringLiteral("مغایرت دارد"), answerBody);
        dispute->setObjectName(kDisputeKey);
        dispute->setProperty("orvaneVariant", QStringLiteral("outlined"));
        dispute->setEnabled(!m_busy);
        // The local button is also called dispute and hides the method, hence the explicit this.
        connect(dispute, &QPushButton::clicked, this, [this] { runDetached(this->dispute()); });
        answerColumn->addWidget(dispute);
    } else {
        answerBody->setObjectName(kAnsweredKey);
        const bool confirmed = account.answer->isConfirmed();
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(homeIcon(confirmed ? QStringLiteral("verified") : QStringLiteral("report"),
                                confirmed ? successColor() : theme.scheme.error, 24, answerBody),
                       0, Qt::AlignTop);
        // The day is taken after converting to local time, since it can differ from the stored
        // one: 22:00 UTC is already 01:30 of the next day at UTC+3:30.
        const QString date = formatJalali(account.answer->at.toLocalTime().date());
        auto* sentence = homeText(
            confirmed
                ? QStringLiteral(
                      "شما این مانده را در %1 تأیید کرده‌اید.")
                      .arg(date)
                : QStringLiteral("مغایرت شما در %1 ثبت شده و فروشنده در حال بررسی است.").arg(date),
            TextRole::bodyMedium, theme.scheme.onSurface, false, answerBody);
        sentence->setWordWrap(true);
        row->addWidget(sentence, 1);
        answerColumn->addLayout(row);
    }
    auto* answerCard = new SoftCard(answerBody, content);
    answerCard->setPadding(QMargins(16, 16, 16, 16));
    m_rows->addWidget(answerCard);

    // Without a phone number there is no call button at all.
    if (account.shopPhone && !account.shopPhone->isEmpty()) {
        auto* call =
            new QPushButton(materialIcon(QStringLiteral("phone"), theme.scheme.primary, 20),
                            QStringLiteral("تماس با ") + account.shopName, content);
        call->setObjectName(kCallKey);
        call->setProperty("orvaneVariant", QStringLiteral("text"));
        // The number is copied into the handler, because the account reference need not be valid
        // by the time the button is clicked.
        connect(call, &QPushButton::clicked, this, [this, phone = *account.shopPhone] {
            // A number that cannot be dialled is not reported.
            m_container.read(portalShareLauncherProvider).open(QStringLiteral("tel:") + phone);
        });
        m_rows->addWidget(call, 0, Qt::AlignLeading);
    }

    if (!account.openInvoices.empty()) {
        std::vector<QWidget*> rows;
        for (const PortalOpenInvoice& invoice : account.openInvoices)
            rows.push_back(openInvoiceRow(invoice, money));
        m_rows->addWidget(accountSectionCard(QStringLiteral("فاکتورهای باز"), nullptr, rows));
    }

    auto* chips = new QWidget;
    auto* chipRow = new FlowLayout(chips, 8, 8);
    // Each window is a number of days, with 0 standing for the whole history, the chip labelled
    // "all".
    const std::pair<int, QString> windows[] = {{30, QStringLiteral("۳۰ روز")},
                                               {90, QStringLiteral("۹۰ روز")},
                                               {365, QStringLiteral("یک سال")},
                                               {0, QStringLiteral("همه")}};
    for (const auto& [days, label] : windows) {
        auto* chip = new CatalogChip(label, QString(), chips);
        chip->setObjectName(periodKey(days));
        // The highlight follows the period reported by the loaded account, not m_key, whose days
        // are empty until the user chooses a chip.
        chip->setSelected(account.periodDays == days);
        // A structured binding is copied into a capture of its own, so that each chip keeps its
        // own number of days after the loop.
        connect(chip, &CatalogChip::clicked, this, [this, days = days] { chooseWindow(days); });
        chipRow->addWidget(chip);
    }
    std::vector<QWidget*> rows;
    // The note that only the newest rows are shown goes in before the rows, so it is read first
    // and is not lost below a long statement.
    if (account.truncated)
        rows.push_back(homeText(
            QStringLiteral(
                "فقط جدیدترین ردیف‌ها نمایش داده شده است."),
            TextRole::bodySmall, mutedColor()));
    if (account.statementRows.empty()) {
        auto* none = homeText(QStringLiteral("در این بازه تراکنشی نیست."), TextRole::bodyMedium,
                              mutedColor());
        none->setObjectName(kNoRowsKey);
        rows.push_back(none);
    }
    // Newest first.
    for (auto it = account.statementRows.rbegin(); it != account.statementRows.rend(); ++it)
        rows.push_back(statementRow(*it, money));
    m_rows->addWidget(accountSectionCard(QStringLiteral("ریز حساب"), chips, rows));
    // Takes up the spare height, so a short account keeps its cards together at the top.
    m_rows->addStretch(1);
}

// Sets the flag for buttons built later and updates those on the page now. When the answered card
// is showing, neither button exists and only the flag changes.
void MyAccountDetailPage::setBusy(bool busy)
{
    m_busy = busy;
    for (const QString& key : {kConfirmKey, kDisputeKey})
        if (auto* button = findChild<QPushButton*>(key))
            button->setEnabled(!busy);
}

// Sends either "confirmed" without a note or "disputed" with one, and reports the result in a
// snack bar. The arguments are taken by value because the coroutine still needs them after the
// caller has returned.
QCoro::Task<> MyAccountDetailPage::answer(QString status, std::optional<QString> note)
{
    // The disabled buttons already hold back a second click; this also covers a dispute whose
    // dialog was open when another answer began.
    if (m_busy)
        co_return;
    setBusy(true);
    // The messenger of the moment the answer began.
    QPointer<SnackBarHost> snackBars = SnackBarHost::of(this);
    const bool disputed = status == u"disputed";
    try {
        // The key goes along with the status, so the answer refers to the account and window the
        // page is on at this moment.
        co_await guarded(this, answerPortalAccount(m_container, m_key, status, note));
        if (snackBars)
            snackBars->show(SnackBar{.text = disputed ? kDisputedText : kConfirmedText});
    } catch (const PortalException& refusal) {
        // A refusal from the portal carries its own text, which is shown as it is; any other
        // failure gets the general one below.
        if (snackBars)
            snackBars->show(SnackBar{.text = refusal.message()});
    } catch (...) {
        if (snackBars)
            snackBars->show(SnackBar{.text = kFailedText});
    }
    // Reached after success and after either handler, since neither rethrows, so the buttons come
    // back even when the answer failed.
    setBusy(false);
}

// Asks for the note first and sends only if one came back. The busy flag is not set while the
// dialog is open; answer() sets it once there is something to send.
QCoro::Task<> MyAccountDetailPage::dispute()
{
    try {
        const std::optional<QString> note = co_await guarded(this, askDisputeNote(this));
        if (note)
            co_await answer(QStringLiteral("disputed"), note);
    } catch (...) {
        // Closing the dialog any other way sends nothing.
    }
}

// Resolves to the trimmed, non-empty note when the user submits. The other button dismisses the
// dialog without a text, which leaves dispute() with nothing to send.
QCoro::Task<std::optional<QString>> MyAccountDetailPage::askDisputeNote(QWidget* anchor)
{
    DialogOptions options;
    options.maxWidth = 480;
    co_return co_await showDialog<QString>(
        anchor,
        [](ModalCloser<QString> closer) -> QWidget* {
            const OrvaneTheme& theme = currentOrvaneTheme();
            auto* content = new QWidget;
            content->setObjectName(kDisputeDialogKey);
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(24, 24, 24, 20);
            column->setSpacing(12);
            auto* title = new QLabel(QStringLiteral("مغایرت دارد"), content);
            title->setFont(theme.font(TextRole::titleLarge));
            column->addWidget(title);
            auto* note = new QPlainTextEdit(content);
            note->setObjectName(kDisputeNoteKey);
            // Tab moves on to the buttons instead of typing a tab character into the note, so the
            // dialog can be worked from the keyboard.
            note->setTabChangesFocus(true);
            // A Persian note starts at the right even before its first letter.
            QTextOption direction = note->document()->defaultTextOption();
            direction.setTextDirection(Qt::RightToLeft);
            note->document()->setDefaultTextOption(direction);
            note->setPlaceholderText(QStringLiteral("توضیح کوتاه (مثلاً کدام فاکتور یا پرداخت)"));
            note->setAccessibleName(note->placeholderText());
            // Fixes the box at four text lines plus 16 px: with a line spacing of 20 it is 96 px
            // high. A longer note scrolls inside it.
            const int line = note->fontMetrics().lineSpacing();
            note->setFixedHeight(line * 4 + 16);
            column->addWidget(note);
            auto* under = new QHBoxLayout;
            auto* error =
                homeText(QString(), TextRole::bodySmall, theme.scheme.error, false, content);
            error->setObjectName(QStringLiteral("my-account-dispute-error"));
            under->addWidget(error, 1);
            auto* counter = homeText(QStringLiteral("0/%1").arg(kDisputeNoteLimit),
                                     TextRole::bodySmall, mutedColor(), false, content);
            under->addWidget(counter);
            column->addLayout(under);
            // Keeps the note within the limit as it is typed or pasted. A paste that makes 620
            // units is cut to 500; setting the text fires this handler again, but that inner pass
            // finds exactly 500 and cuts nothing, so the nesting stops there.
            QObject::connect(note, &QPlainTextEdit::textChanged, content, [note, counter] {
                QString text = note->toPlainText();
                if (text.size() > kDisputeNoteLimit) {
                    text.truncate(kDisputeNoteLimit);
                    note->setPlainText(text);
                    // Replacing the whole text sends the cursor to the start, so it is put back at
                    // the end where typing goes on.
                    note->moveCursor(QTextCursor::End);
                }
                counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kDisputeNoteLimit));
            });
            auto* actions = new QHBoxLayout;
            actions->setSpacing(8);
            actions->addStretch(1);
            auto* cancel = new QPushButton(QStringLiteral("انصراف"), content);
            cancel->setProperty("orvaneVariant", QStringLiteral("text"));
            QObject::connect(cancel, &QPushButton::clicked, content,
                             [closer] { closer.dismiss(); });
            actions->addWidget(cancel);
            auto* submit = new QPushButton(QStringLiteral("ثبت مغایرت"), content);
            submit->setObjectName(kDisputeSubmitKey);
            // Passing the content as context ends the connection with the dialog, so the handler
            // cannot run on a note or an error label that is gone.
            QObject::connect(submit, &QPushButton::clicked, content, [closer, note, error] {
                // Trimming comes before the test, so a note of nothing but spaces or line breaks
                // counts as missing: the error appears and the dialog stays open.
                const QString text = note->toPlainText().trimmed();
                if (text.isEmpty()) {
                    error->setText(kDisputeNoteMissing);
                    return;
                }
                closer.close(text);
            });
            actions->addWidget(submit);
            column->addLayout(actions);
            return content;
        },
        options);
}

} // namespace orvane
