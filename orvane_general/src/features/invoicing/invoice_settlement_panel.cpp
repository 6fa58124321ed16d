/*
 * Draws a mixed settlement as a column of editable payment rows under a line telling how much
 * stays open. Data comes down through the panel's setRows, setAccounts and setMoney. An edit goes
 * up: a field's signal reaches the row's edited(), the panel looks up the row's current place, and
 * the owner's callback gets that index with a full copy of the payment. The owner answers with
 * setRows, which also redraws the status. Widgets are matched to payments by position and keep
 * their typed text, so a deleted row has to leave the panel before the owner hears of it.
 */
#include "features/invoicing/invoice_settlement_panel.h"

#include "formatting/currency_unit.h"
#include "formatting/jalali_format.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "invoicing/settlement_terms.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "treasury/cheque_display.h"
#include "treasury/treasury_providers.h"
#include "widgets/form_parts.h"
#include "widgets/kit/form_controls.h"
#include "widgets/kit/icon_text_button.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/responsive_layout.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

#include <algorithm>
#include <utility>

namespace orvane {
namespace {

// On a purchase the business pays; on every other invoice it receives.
QString settlementWording(bool purchase)
{
    return purchase ? QStringLiteral("پرداخت") : QStringLiteral("دریافت");
}

QString settlementTreasuryTitle(bool purchase)
{
    return settlementWording(purchase) + QStringLiteral(" نقد یا بانکی");
}

// A field for digits, left to right inside the right-to-left form, told by `caption`.
QLineEdit* settlementDigitsField(const QString& key, const QString& caption, QWidget* parent)
{
    QLineEdit* field = leftToRightField(key, parent);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setAccessibleName(caption);
    return field;
}

// Replaces the field's text with `text` when they differ, keeping the caret as far from the
// end as it was (every digit maps to one character, so that is the same place).
void settlementShowMapped(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        return;
    // Counted from the end because the new text can be shorter once characters are filtered out:
    // with the caret at 3 in a text of 5, two characters follow it, so in a new text of 4 it lands
    // at 2. A result before the start becomes 0.
    const int fromEnd = static_cast<int>(field->text().size()) - field->cursorPosition();
    // setText emits textChanged but not textEdited, so the textEdited handlers that call this are
    // not entered again.
    field->setText(text);
    field->setCursorPosition(std::max(0, static_cast<int>(text.size()) - fromEnd));
}

} // namespace

Subscription followTreasuryAccounts(ProviderContainer& container,
                                    std::function<void(const TreasuryAccountList&)> shown)
{
    return container.listen(
        treasuryAccountListControllerProvider,
        [shown = std::move(shown)](const auto&, const TreasuryAccountList& list) { shown(list); },
        FireImmediately::yes);
}

QString InvoiceSettlementRow::key(Part part, int index)
{
    // Indexed by the numeric value of Part, so the names must stand in the order of the enum's
    // members, and a part added there needs its name at the same place here. key(Part::amount, 2)
    // gives "settlement-amount-2".
    static const char* const kParts[] = {"row",         "remove",     "amount",
                                         "no-account",  "account",    "cheque-number",
                                         "cheque-bank", "cheque-due", "cheque-sayad"};
    return QStringLiteral("settlement-%1-%2").arg(QLatin1String(kParts[int(part)])).arg(index);
}
QString InvoiceSettlementRow::accountOptionKey(int index, qint64 accountId)
{
    return key(Part::account, index) + QStringLiteral("-%1").arg(accountId);
}

// Builds the header and amount that both kinds share, then either the account picker or the
// cheque's fields. The kind is fixed here: afterwards a null m_account marks a cheque row for
// setPayment, setAccounts and edited, and a null m_due marks a treasury row for pickDueDate.
InvoiceSettlementRow::InvoiceSettlementRow(int index, SettlementPayment payment, bool purchase,
                                           MoneyFormatter money, std::function<QDate()> today,
                                           std::function<void(SettlementPayment)> changed,
                                           std::function<void()> removed, QWidget* parent)
    : QFrame(parent), m_index(index), m_payment(std::move(payment)), m_purchase(purchase),
      m_money(money), m_today(std::move(today)), m_changed(std::move(changed)),
      m_removed(std::move(removed))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const bool cheque = m_payment.type == SettlementPaymentType::cheque;
    setFrameShape(QFrame::NoFrame);
    // Set before the style sheet, whose selector is built from it. Selecting by id keeps the
    // border on the row itself and off the labels and fields inside it.
    setObjectName(key(Part::row, index));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; }")
                      .arg(objectName(), theme.scheme.outlineVariant.name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(materialIconLabel(cheque ? QStringLiteral("receipt_long")
                                               : QStringLiteral("account_balance_wallet"),
                                        theme.scheme.primary, 20, this));
    auto* title =
        new QLabel(cheque ? QStringLiteral("چک") : settlementTreasuryTitle(m_purchase), this);
    title->setFont(theme.font(TextRole::titleSmall));
    header->addWidget(title, 1);
    m_remove = keyedButton(QString(), key(Part::remove, index), QStringLiteral("text"), this);
    m_remove->setIcon(materialIcon(QStringLiteral("delete"), theme.scheme.error, 20));
    m_remove->setToolTip(QStringLiteral("حذف این ردیف"));
    m_remove->setAccessibleName(QStringLiteral("حذف این ردیف"));
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_removed)
            m_removed();
    });
    header->addWidget(m_remove);
    column->addLayout(header);

    m_amount = settlementDigitsField(key(Part::amount, index), QStringLiteral("مبلغ"), this);
    // Filled before textChanged is connected below, so showing the stored amount does not count as
    // an edit. An amount under 1 leaves the field empty instead of showing a zero.
    m_amount->setText(m_payment.amount >= 1 ? m_money.inputText(m_payment.amount) : QString());
    installInputFilters(m_amount, {thousandsSeparatorInputFormatter});
    // textChanged also fires for text set by code, unlike the textEdited used for the cheque's
    // fields, which is why setMoney has to silence this field.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Anything but a whole number counts as nothing.
        edited({.amount = m_money.parseInput(text).value_or(0)});
    });
    auto* amountRow = new QWidget(this);
    auto* amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->setSpacing(8);
    amountLayout->addWidget(m_amount, 1);
    m_amountUnit = new QLabel(currencyUnitLabel(m_money.unit()), amountRow);
    m_amountUnit->setProperty("orvaneTone", QStringLiteral("variant"));
    amountLayout->addWidget(m_amountUnit);
    column->addWidget(captionedField(QStringLiteral("مبلغ"), amountRow, {}, this));

    // A widget whose object name holds the index must be listed here or in the additions below,
    // because setIndex renames just these.
    m_keyed = {{this, Part::row}, {m_remove, Part::remove}, {m_amount, Part::amount}};
    if (!cheque) {
        m_noAccount = new QLabel(QStringLiteral("ابتدا یک صندوق یا حساب بانکی بسازید."), this);
        m_noAccount->setObjectName(key(Part::noAccount, index));
        m_noAccount->setWordWrap(true);
        paintErrorLine(m_noAccount);
        m_noAccount->hide();
        column->addWidget(m_noAccount);
        m_account = new TreasuryAccountPickerField(
            m_purchase ? QStringLiteral("پرداخت از") : QStringLiteral("دریافت در"),
            [this](const TreasuryAccount& account) { edited({.treasuryAccountId = account.id}); },
            m_purchase ? QStringLiteral("پرداخت از کدام حساب؟")
                       : QStringLiteral("دریافت وجه در کدام حساب؟"),
            [this](const TreasuryAccount& account) {
                return accountOptionKey(m_index, account.id);
            },
            this);
        m_account->setObjectName(key(Part::account, index));
        m_account->hide();
        column->addWidget(m_account);
        m_keyed.insert(m_keyed.end(), {{m_noAccount, Part::noAccount}, {m_account, Part::account}});
        return;
    }

    // Two fields a row where the row has room, one under the other on a narrow window.
    auto* numberRow = new ResponsiveFieldRow({}, kChequeFieldsBreakpoint, this);
    auto* dueRow = new ResponsiveFieldRow({}, kChequeFieldsBreakpoint, this);
    m_number =
        settlementDigitsField(key(Part::chequeNumber, index), QStringLiteral("شماره چک"), this);
    m_number->setText(m_payment.chequeNumber);
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString latin = typedChequeNumber(text);
        settlementShowMapped(m_number, latin);
        edited({.chequeNumber = latin});
    });
    m_bank = new QLineEdit(this);
    m_bank->setObjectName(key(Part::chequeBank, index));
    m_bank->setAccessibleName(QStringLiteral("نام بانک"));
    m_bank->setText(m_payment.bankName);
    connect(m_bank, &QLineEdit::textEdited, this,
            [this](const QString& text) { edited({.bankName = text}); });
    numberRow->addWidget(captionedField(QStringLiteral("شماره چک"), m_number, {}, numberRow));
    numberRow->addWidget(captionedField(QStringLiteral("نام بانک"), m_bank, {}, numberRow));

    m_due = iconTextButton(QString(), key(Part::chequeDue, index), QStringLiteral("outlined"),
                           QStringLiteral("calendar_today"), theme.scheme.onSurfaceVariant, this);
    m_due->setAccessibleName(QStringLiteral("تاریخ سررسید"));
    connect(m_due, &QPushButton::clicked, this, [this] { pickDueDate(); });
    dueRow->addWidget(captionedField(QStringLiteral("تاریخ سررسید"), m_due, {}, dueRow));

    m_sayad = settlementDigitsField(key(Part::chequeSayad, index),
                                    QStringLiteral("شناسه صیاد (اختیاری)"), this);
    m_sayad->setText(m_payment.sayadId);
    // Latin digits only, at most 16: a Sayad id typed with Persian digits passes its rule.
    connect(m_sayad, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString digits = typedSayadId(text);
        settlementShowMapped(m_sayad, digits);
        edited({.sayadId = digits});
    });
    m_sayadError = errorLine(this, Qt::AlignLeading);
    dueRow->addWidget(
        captionedField(QStringLiteral("شناسه صیاد (اختیاری)"), m_sayad, {m_sayadError}, dueRow));
    column->addWidget(numberRow);
    column->addWidget(dueRow);
    m_keyed.insert(m_keyed.end(), {{m_number, Part::chequeNumber},
                                   {m_bank, Part::chequeBank},
                                   {m_due, Part::chequeDue},
                                   {m_sayad, Part::chequeSayad}});
    renderCheque();
}

void InvoiceSettlementRow::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    for (const auto& [widget, part] : m_keyed)
        widget->setObjectName(key(part, index));
    // The border is bound to the old id and would vanish after the rename. The row itself is in
    // m_keyed, so objectName() is already the new name, and just the leading selector is replaced:
    // "#settlement-row-2 {" becomes "#settlement-row-1 {", with the colours left as they were.
    setStyleSheet(styleSheet().replace(QRegularExpression(QStringLiteral("^#[^ ]+")),
                                       QStringLiteral("#") + objectName()));
}

// Takes the form's state without calling m_changed, so an edit that travels to the form and back
// ends here. The payment must be of the kind the row was made for, since no widgets are swapped.
void InvoiceSettlementRow::setPayment(const SettlementPayment& payment)
{
    m_payment = payment;
    if (m_account)
        renderAccount();
    else
        renderCheque();
}

void InvoiceSettlementRow::setAccounts(const TreasuryAccountList& accounts,
                                       std::function<void()> retry)
{
    if (!m_account)
        return;
    m_accounts = settlementAccounts(accounts.accounts);
    m_loadFailed = accounts.loadError.has_value();
    TreasuryAccountList offered{m_accounts, accounts.loadError};
    m_account->setAccounts(offered);
    m_account->setOnRetry(std::move(retry));
    renderAccount();
}

void InvoiceSettlementRow::setMoney(MoneyFormatter money)
{
    if (money == m_money)
        return;
    m_money = money;
    m_amountUnit->setText(currencyUnitLabel(money.unit()));
    // Not an edit: read back, a rounded toman text would change the stored rials.
    const QSignalBlocker quiet(m_amount);
    // Taken from the stored amount, not from the text on screen, so switching the unit back and
    // forth loses nothing.
    m_amount->setText(m_payment.amount >= 1 ? money.inputText(m_payment.amount) : QString());
}

void InvoiceSettlementRow::renderAccount()
{
    // With one account no picker is shown and the row names none; with none there is nothing
    // to pick yet (a failed load is told by the picker itself, with its retry).
    m_noAccount->setVisible(m_accounts.empty() && !m_loadFailed);
    m_account->setVisible(settlementAccountPickerShown(m_accounts) || m_loadFailed);
    m_account->setValue(shownSettlementAccount(m_accounts, m_payment.treasuryAccountId));
}

void InvoiceSettlementRow::renderCheque()
{
    // formatChequeDate is given a date with a time, so the due day is passed as its midnight.
    // Without a due date the button has no text.
    m_due->setText(m_payment.dueDate ? formatChequeDate(QDateTime(*m_payment.dueDate, QTime(0, 0)))
                                     : QString());
    setErrorText(m_sayadError, sayadIdLooksWrong(m_payment.sayadId) ? kSayadError : QString());
}

// The common end of the row's edits: copies the payment with the given changes, redraws what
// depends on it and reports the whole payment. Changes names just the touched fields, so
// {.bankName = text} leaves the amount and the due date alone.
void InvoiceSettlementRow::edited(const SettlementPayment::Changes& changes)
{
    m_payment = m_payment.copyWith(changes);
    if (!m_account)
        renderCheque();
    // Comes last because the owner may answer with setRows inside this call, which reaches
    // setPayment on this same row.
    if (m_changed)
        m_changed(m_payment);
}

void InvoiceSettlementRow::pickDueDate()
{
    if (!m_due)
        return;
    const QDate today = m_today();
    // The range is counted in Jalali years: with today in 1403 it runs from 1402/1/1 to 1408/1/1.
    const int year = toJalali(today).year;
    const QDate first = fromJalali(year - 1, 1, 1);
    const QDate last = fromJalali(year + 5, 1, 1);
    // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
    // its own copies of parameters, while captures would go with the temporary lambda once this
    // statement ends. The panel can drop the row while the picker is open, so the wait is tied to
    // the row through guarded.
    runDetached(
        [](InvoiceSettlementRow* row, QDate first, QDate initial, QDate last) -> QCoro::Task<> {
            const std::optional<QDate> picked =
                co_await guarded(row, showOrvaneDatePicker(row, first, initial, last));
            if (picked)
                row->edited({.dueDate = *picked});
        }(this, first, m_payment.dueDate.value_or(today), last));
}

InvoiceSettlementPanel::InvoiceSettlementPanel(MoneyFormatter money, std::function<QDate()> today,
                                               Callbacks callbacks, QWidget* parent)
    : QFrame(parent), m_money(money), m_today(std::move(today)), m_callbacks(std::move(callbacks))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    setObjectName(kPanelKey);
    setProperty("orvaneRole", QStringLiteral("card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    m_status = new QLabel(this);
    m_status->setObjectName(kStatusKey);
    m_status->setWordWrap(true);
    statusRow->addWidget(m_status, 1);
    m_remaining = new QLabel(this);
    m_remaining->setObjectName(kRemainingKey);
    m_remaining->setLayoutDirection(Qt::LeftToRight);
    m_remaining->setTextFormat(Qt::PlainText);
    m_remaining->setFont(theme.font(TextRole::titleMedium));
    statusRow->addWidget(m_remaining);
    column->addLayout(statusRow);

    m_rowColumn = new QVBoxLayout;
    m_rowColumn->setSpacing(12);
    column->addLayout(m_rowColumn);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Made without a caption, which depends on whether the invoice is a purchase. renderStatus
    // writes it, first at the end of this constructor and again after setRows.
    m_addTreasury =
        iconTextButton(QString(), kAddTreasuryKey, QStringLiteral("outlined"),
                       QStringLiteral("account_balance_wallet"), theme.scheme.primary, this);
    connect(m_addTreasury, &QPushButton::clicked, this,
            [this] { add(SettlementPaymentType::treasury); });
    m_addCheque = iconTextButton(QStringLiteral("چک"), kAddChequeKey, QStringLiteral("outlined"),
                                 QStringLiteral("receipt_long"), theme.scheme.primary, this);
    connect(m_addCheque, &QPushButton::clicked, this,
            [this] { add(SettlementPaymentType::cheque); });
    buttons->addWidget(m_addTreasury);
    buttons->addWidget(m_addCheque);
    buttons->addStretch(1);
    column->addLayout(buttons);
    renderStatus();
}

InvoiceSettlementRow* InvoiceSettlementPanel::row(int index) const
{
    if (index < 0 || index >= rowCount())
        return nullptr;
    return m_rows[static_cast<std::size_t>(index)].data();
}

// Matches widgets to payments by position: surplus rows go from the end, missing ones are added at
// the end, then each row gets its place and payment. Text fields are not refilled, so a payment
// taken out of the middle has to go through removeRow first. Otherwise the last widget would go,
// and those left would show the text of other payments.
void InvoiceSettlementPanel::setRows(const std::vector<SettlementPayment>& rows, std::int64_t total,
                                     bool purchase)
{
    if (purchase != m_purchase && !m_rows.empty()) {
        // The wording of every row changes: make them again.
        for (const QPointer<InvoiceSettlementRow>& row : m_rows)
            dropRow(row.data());
        m_rows.clear();
    }
    m_payments = rows;
    m_total = total;
    m_purchase = purchase;
    while (m_rows.size() > rows.size()) {
        dropRow(m_rows.back().data());
        m_rows.pop_back();
    }
    while (m_rows.size() < rows.size()) {
        const int index = static_cast<int>(m_rows.size());
        // The row finds its own place when it reports: rows before it may have gone since.
        auto self = std::make_shared<QPointer<InvoiceSettlementRow>>();
        // The callbacks need the row before `new` has returned it, so they share a pointer that is
        // filled just after. Being a QPointer, it turns null when the row is destroyed.
        auto* made = new InvoiceSettlementRow(
            index, rows[m_rows.size()], m_purchase, m_money, m_today,
            [this, self](SettlementPayment payment) {
                // A dropped row is no longer in m_rows, so a late report from it finds no place
                // and is not passed on.
                const auto found = std::find(m_rows.begin(), m_rows.end(), *self);
                if (found != m_rows.end() && m_callbacks.update)
                    m_callbacks.update(static_cast<int>(found - m_rows.begin()),
                                       std::move(payment));
            },
            [this, self] { removeRow(self->data()); }, this);
        *self = made;
        // The panel's setAccounts reached just the rows that existed then. Without this call a new
        // treasury row would keep both its picker and its missing-account label hidden.
        made->setAccounts(m_accounts, m_retry);
        m_rowColumn->addWidget(made);
        m_rows.push_back(made);
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setIndex(static_cast<int>(i));
        m_rows[i]->setPayment(rows[i]);
    }
    renderStatus();
}

void InvoiceSettlementPanel::setAccounts(TreasuryAccountList accounts, std::function<void()> retry)
{
    m_accounts = std::move(accounts);
    m_retry = std::move(retry);
    for (const QPointer<InvoiceSettlementRow>& row : m_rows)
        row->setAccounts(m_accounts, m_retry);
}

void InvoiceSettlementPanel::setMoney(MoneyFormatter money)
{
    if (money == m_money)
        return;
    m_money = money;
    // In place: the unit can arrive while one of the rows' fields is being typed in.
    for (const QPointer<InvoiceSettlementRow>& row : m_rows)
        row->setMoney(money);
    renderStatus();
}

// Builds a payment from the current rows and total and offers it to the owner. No widget is made
// here: the row appears when the owner calls setRows with the longer list.
void InvoiceSettlementPanel::add(SettlementPaymentType type)
{
    if (m_callbacks.add)
        m_callbacks.add(newSettlementRow(type, m_payments, m_total));
}

// Takes the row out of the panel before telling the form, so that the setRows that follows finds
// equal counts. With rows A, B, C and B deleted, m_rows becomes A, C, the form answers with two
// payments, and C just gets index 1. In the other order setRows would drop C's widget and leave
// B's text beside C's payment.
void InvoiceSettlementPanel::removeRow(InvoiceSettlementRow* row)
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), row);
    if (found == m_rows.end())
        return;
    const int index = static_cast<int>(found - m_rows.begin());
    // Its place goes first, so the rows after it keep their own typed text.
    m_rows.erase(found);
    dropRow(row);
    // Keeps the payments in step with the rows, so add() counts the right ones even before setRows
    // comes.
    if (index < static_cast<int>(m_payments.size()))
        m_payments.erase(m_payments.begin() + index);
    if (m_callbacks.remove)
        m_callbacks.remove(index);
}

// Accepts null, which a QPointer gives once its row is destroyed. Clearing the parent also takes
// the widget out of the row layout. Hiding comes first, as a widget with no parent is a window of
// its own.
void InvoiceSettlementPanel::dropRow(InvoiceSettlementRow* row)
{
    if (!row)
        return;
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
}

// Derives the status line, the open amount and the add button's caption from m_payments, m_total
// and m_purchase, so those must be set before the call. A positive balance names who stays in
// debt, zero says the invoice is settled, and a negative one warns that the rows exceed the total.
void InvoiceSettlementPanel::renderStatus()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const SettlementBalance balance = settlementBalance(m_payments, m_total);
    const QString wording = settlementWording(m_purchase);
    QString status;
    if (balance.remaining < 0)
        status = QStringLiteral("جمع ") + wording +
                 QStringLiteral("‌ها از مبلغ فاکتور بیشتر است");
    else if (balance.remaining == 0)
        status = QStringLiteral("کل مبلغ فاکتور تسویه می‌شود");
    else
        status =
            m_purchase
                ? QStringLiteral(
                      "باقی‌مانده، به تأمین‌کننده بدهکار می‌مانید")
                : QStringLiteral("باقی‌مانده، مشتری بدهکار می‌ماند");
    m_status->setText(status);
    // Wording and colour tell the sign: a balance of -200 is shown as 200.
    const std::int64_t shown = balance.remaining < 0 ? -balance.remaining : balance.remaining;
    m_remaining->setText(m_money.formatWithUnit(shown));
    const QString errorColour = theme.scheme.error.name(QColor::HexArgb);
    // The empty string takes the error colour off again when the balance recovers.
    const QString colour =
        balance.remaining < 0 ? QStringLiteral("color: %1;").arg(errorColour) : QString();
    m_status->setStyleSheet(colour);
    m_remaining->setStyleSheet(colour + QStringLiteral("font-weight: 700;"));
    m_addTreasury->setText(settlementTreasuryTitle(m_purchase));
}

} // namespace orvane
