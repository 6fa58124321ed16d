/*
 * Builds the page on which a manual journal entry is filled in, checked and posted. What is typed
 * lives in the drafts of m_lines; the grid's widgets are a disposable view of them, remade by
 * rebuildLines whenever the number of lines, the chart of accounts, the currency unit or the
 * layout changes. Edits flow back from the widgets to the drafts, and refreshTotals sums from
 * there. Saving runs validate, then the balance check, then the post coroutine, which ends by
 * leaving the page or by showing a message and unlocking the form.
 */
#include "features/accounting/journal_entry_form_page.h"

#include "accounting/accounting_providers.h"
#include "accounting/journal_actions.h"
#include "api/connection_status.h"
#include "api/idempotency.h"
#include "features/accounting/accounting_page_parts.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "formatting/money_format.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "foundation/foundation_providers.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/onboarding_exception.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/record_form.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {
namespace {

// Enter in an amount field moves on to the next line instead of pressing the form's button.
class EnterMovesOn : public QObject
{
public:
    EnterMovesOn(QObject* parent, std::function<void()> onEnter)
        : QObject(parent), m_onEnter(std::move(onEnter))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Both Enter keys count, the main one and the keypad's. With Ctrl held the event is
            // passed on, as that combination belongs to the save shortcuts.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & Qt::ControlModifier)) {
                // On the last line this adds a line, and rebuildLines then discards the very field
                // and filter that are running. They go by deleteLater, so both still exist when
                // this returns; deleting them at once would destroy m_onEnter during its own call.
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

QLabel* formErrorLabel(const QString& key, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(currentOrvaneTheme().scheme.error.name()));
    label->hide();
    return label;
}

} // namespace

// Starts with two blank lines, the fewest the page allows. The idempotency key is made once, so
// saving again after a failure sends the same key. chartChanged and refreshTotals fill widgets, so
// they are called near the end, after the grid, the totals and the error labels exist.
JournalEntryFormPage::JournalEntryFormPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_idempotencyKey(newIdempotencyKey()),
      m_date(container.read(clockProvider)->now().date()), m_openedOn(m_date),
      m_money(container.read(moneyFormatterProvider)), m_lines(2)
{
    // Ctrl+S saves and leaving with something entered asks, as on every record form.
    m_form = new RecordForm(this, [this] { save(); });
    m_form->guardLeaving(this, [this] { return hasEntries(); });
    auto* column = bareColumn(this, 0);
    column->addWidget(
        new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(16, 16, 16, 24);
    form->setSpacing(12);

    form->addWidget(new QLabel(QStringLiteral("تاریخ سند"), body));
    m_dateButton = new QPushButton(body);
    m_dateButton->setObjectName(kDateKey);
    m_dateButton->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_dateButton->setIcon(materialIcon(QStringLiteral("calendar_today"),
                                       currentOrvaneTheme().scheme.onSurfaceVariant, 20));
    m_dateButton->setText(formatJalali(m_date));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { runDetached(pickDate()); });
    form->addWidget(m_dateButton, 0, Qt::AlignLeading);

    form->addWidget(new QLabel(QStringLiteral("شرح سند"), body));
    m_description = new QLineEdit(body);
    m_description->setObjectName(kDescriptionKey);
    m_description->setPlaceholderText(
        QStringLiteral("مثلاً «پرداخت اجاره‌ی مهر»"));
    // Nothing is marked as missing before the first save attempt; after it m_checked is set and
    // the messages follow the text.
    connect(m_description, &QLineEdit::textChanged, this, [this] {
        if (m_checked)
            validate();
    });
    m_description->installEventFilter(new EnterMovesOn(m_description, [this] {
        if (!m_lineWidgets.empty())
            m_lineWidgets.front().account->setFocus();
    }));
    form->addWidget(m_description);
    m_descriptionError = formErrorLabel(kDescriptionErrorKey, body);
    form->addWidget(m_descriptionError);

    auto* heading = new QLabel(QStringLiteral("ردیف‌ها"), body);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    form->addWidget(heading);
    m_linesLoading = new ProgressSpinner(32, body);
    m_linesLoading->setObjectName(kLinesLoadingKey);
    form->addWidget(m_linesLoading, 0, Qt::AlignHCenter);
    // The lines stay (their accounts offer nothing), so what is typed is kept for the retry.
    m_chartFailure = new QWidget(body);
    m_chartFailure->setObjectName(kChartErrorKey);
    auto* failure = bareRow(m_chartFailure);
    m_chartMessage = formErrorLabel(QString(), m_chartFailure);
    // formErrorLabel hides what it makes, and a child hidden explicitly stays hidden when its
    // parent is shown. Showing it here leaves m_chartFailure alone to decide whether the message
    // is seen.
    m_chartMessage->show();
    failure->addWidget(m_chartMessage, 1);
    auto* retry = new QPushButton(QStringLiteral("تلاش مجدد"), m_chartFailure);
    retry->setObjectName(kChartRetryKey);
    retry->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(retry, &QPushButton::clicked, this, [this] {
        runDetached(m_container.read(chartOfAccountsControllerProvider.notifier()).reload());
    });
    failure->addWidget(retry);
    m_chartFailure->hide();
    form->addWidget(m_chartFailure);
    m_linesHost = new QWidget(body);
    m_grid = new QGridLayout(m_linesHost);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    // Account, debit and credit share the width 3:1:1. These wide-layout values must agree with
    // m_compact starting as false, because resizeEvent changes them only when that flag flips.
    m_grid->setColumnStretch(0, 3);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(2, 1);
    form->addWidget(m_linesHost);

    auto* add = new QPushButton(QStringLiteral("ردیف جدید"), body);
    add->setObjectName(kAddLineKey);
    add->setProperty("orvaneVariant", QStringLiteral("text"));
    add->setIcon(materialIcon(QStringLiteral("add"), currentOrvaneTheme().scheme.primary, 20));
    connect(add, &QPushButton::clicked, this, [this] { addLine(true); });
    form->addWidget(add, 0, Qt::AlignLeading);

    m_totals = new QFrame(body);
    m_totals->setObjectName(kTotalsKey);
    auto* totals = new QVBoxLayout(m_totals);
    totals->setContentsMargins(16, 12, 16, 12);
    m_debitTotal = new QLabel(m_totals);
    m_debitTotal->setObjectName(QStringLiteral("journal-totals-debit"));
    m_creditTotal = new QLabel(m_totals);
    m_creditTotal->setObjectName(QStringLiteral("journal-totals-credit"));
    m_status = new QLabel(m_totals);
    m_status->setObjectName(kStatusKey);
    totals->addWidget(m_debitTotal);
    totals->addWidget(m_creditTotal);
    totals->addWidget(m_status);
    form->addWidget(m_totals);

    m_error = formErrorLabel(kErrorKey, body);
    form->addWidget(m_error);

    m_save = m_form->saveButton(kSaveKey, 120, 40, kSaveText);
    m_save->setDefault(true);
    form->addWidget(m_save, 0, Qt::AlignLeading);
    form->addStretch(1);
    // Enter moves along the grid, so the form saves on Ctrl+Enter as well as on its button.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        // Active while the focus is on this page or a widget inside it, so the keys don't save
        // from elsewhere in the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { save(); });
    }

    // A wide window gives the lines room: at a narrow form's width an amount of hundreds of
    // billions no longer fits its field beside the account.
    auto* centre = new ResponsiveCenter(body, 720);
    centre->setExpandedMaxWidth(kSliverGroupWidth);
    scroll->setWidget(centre);
    column->addWidget(scroll, 1);

    m_chartSubscription = m_container.listen(
        chartOfAccountsControllerProvider,
        [this](const auto&, const ChartOfAccountsState& next) { chartChanged(next); });
    chartChanged(m_container.read(chartOfAccountsControllerProvider));
    // The unit may be read after the form opened, or change while it is open.
    m_moneySubscription =
        m_container.listen(moneyFormatterProvider,
                           [this](const auto&, const MoneyFormatter& next) { moneyChanged(next); });
    refreshTotals();
    m_form->setFirstField(m_description);
    m_description->setFocus();
}

JournalEntryFormPage::~JournalEntryFormPage() = default;

// A rebuild throws away the field being typed in, so it runs when the width crosses 600 and not at
// each resize step: from 640 to 620 nothing happens, from 600 to 599 the compact layout comes in.
void JournalEntryFormPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = width() < 600;
    if (compact == m_compact)
        return;
    m_compact = compact;
    m_grid->setColumnStretch(0, compact ? 1 : 3);
    m_grid->setColumnStretch(2, compact ? 0 : 1);
    // Whether the focus was in the lines has to be asked before the rebuild hides them. It comes
    // back to the first line's account, not to the field it left; focus elsewhere isn't touched.
    QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = focused && m_linesHost->isAncestorOf(focused);
    rebuildLines();
    if (hadFocus && !m_lineWidgets.empty())
        m_lineWidgets.front().account->setFocus();
}

// Turns a chart state into the accounts on offer and the choice between spinner, failure row and
// lines. Both account lists are emptied first, so nothing is offered while loading or after a
// failure. Accounts already chosen sit in m_lines and return with the rebuilt fields.
void JournalEntryFormPage::chartChanged(const ChartOfAccountsState& state)
{
    m_chartLoading = std::holds_alternative<ChartOfAccountsLoading>(state);
    m_offered.clear();
    m_chart.clear();
    if (const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&state)) {
        m_chart = loaded->accounts;
        for (const Account& account : m_chart)
            if (account.isPostable && account.isActive)
                m_offered.push_back(account);
        std::stable_sort(m_offered.begin(), m_offered.end(),
                         [](const Account& a, const Account& b) { return a.code < b.code; });
    }
    m_linesLoading->setVisible(m_chartLoading);
    m_linesHost->setVisible(!m_chartLoading);
    const auto* failed = std::get_if<ChartOfAccountsError>(&state);
    m_chartMessage->setText(failed ? failed->message : QString());
    m_chartFailure->setVisible(failed != nullptr);
    rebuildLines();
}

void JournalEntryFormPage::moneyChanged(MoneyFormatter money)
{
    if (money == m_money)
        return;
    // What was typed stands for rials in the old unit: the same rials are shown in the new one.
    for (LineDraft& line : m_lines)
        for (QString* text : {&line.debit, &line.credit})
            if (const std::optional<qint64> rials = m_money.parseInput(*text))
                *text = money.inputText(*rials);
    // Replaced after the loop, because parseInput needs the old unit and inputText the new one.
    // With an old unit of ten rials, 1,500 parses to 15,000 rials and is written as that amount in
    // a unit of one rial. A text that doesn't parse stays as it is.
    m_money = money;
    rebuildLines();
    refreshTotals();
}

// Makes the grid anew from m_lines. The handlers capture a line's index, so after a line is
// removed the old widgets can't be reused: they would write to the wrong draft. Focus inside the
// lines is lost here, and addLine, removeLine and resizeEvent set it again afterwards.
void JournalEntryFormPage::rebuildLines()
{
    for (LineWidgets& line : m_lineWidgets) {
        for (QWidget* widget :
             {static_cast<QWidget*>(line.account), static_cast<QWidget*>(line.debit),
              static_cast<QWidget*>(line.credit), static_cast<QWidget*>(line.remove)})
            if (widget) {
                // Deletion is deferred, so the old widgets are still children of m_linesHost while
                // the new ones are placed. Taking them out of the grid and hiding them keeps the
                // two sets from sharing cells.
                m_grid->removeWidget(widget);
                widget->hide();
                // Gone from the keys at once; the remove button may be what is running now.
                widget->setObjectName(QString());
                widget->deleteLater();
            }
    }
    m_lineWidgets.clear();
    const QString unit = currencyUnitLabel(m_money.unit());
    const bool removable = m_lines.size() > 2;
    // Carries the tab chain from line to line: after each pass it is the line's last widget, the
    // remove button where there is one and the credit field otherwise.
    QWidget* previous = m_description;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        LineWidgets widgets;
        LedgerAccountPickerField::Setup setup;
        setup.label = QStringLiteral("حساب (ردیف ") + QString::number(i + 1) + QStringLiteral(")");
        setup.accounts = m_offered;
        setup.allAccounts = m_chart;
        setup.onChanged = [this, i](const std::optional<Account>& account) {
            m_lines[std::size_t(i)].account = account;
            refreshTotals();
        };
        setup.validator = [](const std::optional<Account>& account) -> std::optional<QString> {
            if (!account)
                return QStringLiteral("حساب را انتخاب کنید.");
            return std::nullopt;
        };
        widgets.account = new LedgerAccountPickerField(std::move(setup), m_linesHost);
        widgets.account->setObjectName(accountKey(i));
        widgets.account->setAccount(m_lines[std::size_t(i)].account);
        // With nothing to offer, as while the chart loads or after it failed, the field is
        // disabled but keeps the account set just above.
        widgets.account->setFieldEnabled(!m_offered.empty());
        // The field's box takes the focus for it: Tab and Enter land where a key opens it.
        if (auto* box =
                widgets.account->findChild<QPushButton*>(AccountPickerFieldBase::kBoxObjectName))
            widgets.account->setFocusProxy(box);
        const auto amountField = [&](bool debit) {
            auto* field = new QLineEdit(m_linesHost);
            field->setObjectName(debit ? debitKey(i) : creditKey(i));
            field->setAccessibleName(debit ? QStringLiteral("بدهکار") : QStringLiteral("بستانکار"));
            field->setPlaceholderText(
                (debit ? QStringLiteral("بدهکار") : QStringLiteral("بستانکار")) +
                QStringLiteral(" (") + unit + QStringLiteral(")"));
            field->setLayoutDirection(Qt::LeftToRight);
            field->setInputMethodHints(Qt::ImhDigitsOnly);
            // Filled before textChanged is connected. Otherwise restoring an amount would call
            // amountEdited, which looks in m_lineWidgets for the other side before this line has
            // been added there.
            field->setText(debit ? m_lines[std::size_t(i)].debit : m_lines[std::size_t(i)].credit);
            installInputFilters(field, {thousandsSeparatorInputFormatter});
            connect(field, &QLineEdit::textChanged, this,
                    [this, i, debit](const QString& text) { amountEdited(i, debit, text); });
            field->installEventFilter(new EnterMovesOn(field, [this, i] { nextLineFrom(i); }));
            return field;
        };
        widgets.debit = amountField(true);
        widgets.credit = amountField(false);
        // Compact gives a line two grid rows: line index 1 has its account in row 2 and its
        // amounts in row 3, where the wide layout puts the whole line in row 1.
        const int row = m_compact ? 2 * i : i;
        if (m_compact) {
            m_grid->addWidget(widgets.account, row, 0, 1, 2);
            m_grid->addWidget(widgets.debit, row + 1, 0);
            m_grid->addWidget(widgets.credit, row + 1, 1);
        } else {
            m_grid->addWidget(widgets.account, row, 0);
            m_grid->addWidget(widgets.debit, row, 1, Qt::AlignTop);
            m_grid->addWidget(widgets.credit, row, 2, Qt::AlignTop);
        }
        if (removable) {
            widgets.remove = accountingIconButton(
                QStringLiteral("close"), QStringLiteral("حذف ردیف"), removeKey(i), m_linesHost);
            connect(widgets.remove, &QToolButton::clicked, this, [this, i] { removeLine(i); });
            m_grid->addWidget(widgets.remove, row, m_compact ? 2 : 3, Qt::AlignTop);
        }
        // Along the line, then on to the next one.
        setTabOrder(previous, widgets.account);
        setTabOrder(widgets.account, widgets.debit);
        setTabOrder(widgets.debit, widgets.credit);
        previous = widgets.credit;
        if (widgets.remove) {
            setTabOrder(widgets.credit, widgets.remove);
            previous = widgets.remove;
        }
        m_lineWidgets.push_back(widgets);
    }
}

void JournalEntryFormPage::addLine(bool focusIt)
{
    m_lines.push_back({});
    rebuildLines();
    refreshTotals();
    if (focusIt && !m_lineWidgets.empty())
        m_lineWidgets.back().account->setFocus();
}

// Ignores an index out of range and keeps at least two lines, so m_lineWidgets can't be empty when
// the focus is set at the end.
void JournalEntryFormPage::removeLine(int line)
{
    if (m_lines.size() <= 2 || line < 0 || line >= int(m_lines.size()))
        return;
    m_lines.erase(m_lines.begin() + line);
    rebuildLines();
    refreshTotals();
    // Focus goes to the line that moved up into the gap, or to the new last line: of three lines,
    // removing index 0 focuses index 0, and removing index 2 gives min(2, 1) = 1.
    m_lineWidgets[std::size_t(std::min(line, int(m_lineWidgets.size()) - 1))].account->setFocus();
}

void JournalEntryFormPage::amountEdited(int line, bool debit, const QString& text)
{
    LineDraft& draft = m_lines[std::size_t(line)];
    (debit ? draft.debit : draft.credit) = text;
    // One side per line: typing on one side clears the other; clearing touches nothing.
    if (!text.isEmpty()) {
        // Clearing the other field sends its own textChanged and enters this method again with
        // empty text. That call skips this branch, so the two sides can't keep clearing each
        // other. Typing 5 in debit where credit holds 300 leaves debit 5 and credit empty.
        QLineEdit* other = debit ? m_lineWidgets[std::size_t(line)].credit
                                 : m_lineWidgets[std::size_t(line)].debit;
        (debit ? draft.credit : draft.debit).clear();
        if (!other->text().isEmpty())
            other->clear();
    }
    refreshTotals();
}

void JournalEntryFormPage::nextLineFrom(int line)
{
    if (line + 1 >= int(m_lines.size())) {
        addLine(true);
        return;
    }
    m_lineWidgets[std::size_t(line + 1)].account->setFocus();
}

// Sums the drafts through journalTotalsOf, the function save() asks too, so the status shown and
// the decision to post follow one rule. Needs calling after any change to the amounts or their
// unit.
void JournalEntryFormPage::refreshTotals()
{
    std::vector<JournalLineTexts> texts;
    for (const LineDraft& line : m_lines)
        texts.push_back({line.debit, line.credit});
    const JournalTotals totals = journalTotalsOf(texts, m_money);
    m_debitTotal->setText(QStringLiteral("جمع بدهکار: ") + m_money.formatWithUnit(totals.debit));
    m_creditTotal->setText(QStringLiteral("جمع بستانکار: ") +
                           m_money.formatWithUnit(totals.credit));
    m_status->setText(totals.balanced()
                          ? QStringLiteral("سند تراز است")
                          : QStringLiteral("اختلاف: ") +
                                m_money.formatWithUnit(std::abs(totals.difference())));
    // The save's complaint about the totals is answered once they balance; a server's is not.
    if (totals.balanced() && m_error && m_error->text() == kUnbalancedText)
        showError(std::nullopt);
    const auto& scheme = currentOrvaneTheme().scheme;
    m_totals->setProperty("balanced", totals.balanced());
    // The background is tied to the frame's object name because QLabel is itself a QFrame: a bare
    // QFrame rule would paint a rounded box behind the labels too. The sheet is set again at each
    // refresh, as its colours depend on the balance.
    m_totals->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; } QLabel { color: %3; }")
            .arg(kTotalsKey,
                 (totals.balanced() ? scheme.primaryContainer : scheme.surfaceContainerHigh).name(),
                 (totals.balanced() ? scheme.onPrimaryContainer : scheme.onSurface).name()));
}

// Checks the description and the accounts, and leaves the amounts to save(). The description's
// message is shown or hidden on the way, so running it again after an edit clears an answered
// complaint.
bool JournalEntryFormPage::validate()
{
    bool valid = true;
    if (m_description->text().trimmed().isEmpty()) {
        m_descriptionError->setText(QStringLiteral("شرح سند الزامی است."));
        m_descriptionError->show();
        valid = false;
    } else {
        m_descriptionError->hide();
    }
    // The call stands on the left of the &&, so it runs for each line even after an earlier
    // failure; swapped round, the lines after the first bad one would not be checked.
    for (LineWidgets& line : m_lineWidgets)
        valid = line.account->validate() && valid;
    return valid;
}

// Reached from the button, Ctrl+S and Ctrl+Enter, so repeated calls must be harmless: m_saving
// turns them away while a post is under way. The fields are checked before the totals, and a
// failure in either stops the save before anything is sent.
void JournalEntryFormPage::save()
{
    if (m_saving)
        return;
    m_checked = true;
    if (!validate())
        return;
    std::vector<JournalLineTexts> texts;
    for (const LineDraft& line : m_lines)
        texts.push_back({line.debit, line.credit});
    if (!journalTotalsOf(texts, m_money).balanced()) {
        showError(kUnbalancedText);
        return;
    }
    // Set before the coroutine starts, so a second press during the request finds m_saving true.
    // The previous error is cleared too, so it can't pass for the answer to this attempt.
    setSaving(true);
    showError(std::nullopt);
    runDetached(post());
}

QCoro::Task<> JournalEntryFormPage::post()
{
    // Nobody awaits this: every failure ends in the form's message, the lines and the key kept.
    std::optional<QString> failure;
    try {
        // save() has already required an account on each line; the id of 0 is a fallback that
        // keeps an empty optional from being read.
        std::vector<NewJournalLine> lines;
        for (const LineDraft& line : m_lines)
            lines.push_back({line.account ? line.account->id : 0,
                             journalAmountOf(line.debit, m_money),
                             journalAmountOf(line.credit, m_money)});
        const auto actions = m_container.read(journalActionsProvider);
        co_await guarded(this, actions->post(m_date, m_description->text().trimmed(),
                                             m_idempotencyKey, std::move(lines)));
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{QStringLiteral("سند ثبت شد.")});
        // On success m_saving is left set: the page is on its way out and must not post once more.
        m_container.read(routerProvider)->pop();
        co_return;
    } catch (const OnboardingException& refused) {
        failure = refused.message();
    } catch (...) {
        failure = genericFallbackText();
    }
    setSaving(false);
    showError(failure);
}

QCoro::Task<> JournalEntryFormPage::pickDate()
{
    try {
        // The range is counted in Jalali years from the clock's current day: in 1403 it runs from
        // 1400/1/1 to 1404/1/1.
        const int year = toJalali(m_container.read(clockProvider)->now().date()).year;
        const std::optional<QDate> picked =
            co_await guarded(this, showOrvaneDatePicker(this, fromJalali(year - 3, 1, 1), m_date,
                                                        fromJalali(year + 1, 1, 1)));
        if (!picked)
            co_return;
        m_date = *picked;
        m_dateButton->setText(formatJalali(m_date));
    } catch (...) {
        // The picker closed without a day.
    }
}

void JournalEntryFormPage::setSaving(bool saving)
{
    m_saving = saving;
    m_form->setSaving(saving);
}

// The date is compared with m_openedOn, not with the clock, so a form left open past midnight
// doesn't count as changed.
bool JournalEntryFormPage::hasEntries() const
{
    // A value typed and erased again is nothing to lose; a line added or removed, or another
    // day, is.
    if (!m_description->text().trimmed().isEmpty() || m_lines.size() != 2 || m_date != m_openedOn)
        return true;
    return std::any_of(m_lines.begin(), m_lines.end(), [](const LineDraft& line) {
        return line.account || !line.debit.isEmpty() || !line.credit.isEmpty();
    });
}

// The text is emptied as well as hidden, because refreshTotals reads it to tell whether the
// complaint on show is the one about the totals.
void JournalEntryFormPage::showError(std::optional<QString> error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

} // namespace orvane
