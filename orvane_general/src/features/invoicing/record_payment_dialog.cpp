/*
 * Runs the dialog that records a payment on an invoice, paid out or received depending on the
 * form. The treasury account list is followed for as long as the dialog holds m_accountList; a new
 * list, a chosen account or a picked date updates a member and then calls render(), which brings
 * the widgets in line. submit() lets the form refuse the input first, then sends it; success
 * closes the dialog with true, cancel with false.
 */
#include "features/invoicing/record_payment_dialog.h"

#include "api/connection_status.h"
#include "features/invoicing/invoice_settlement_panel.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "foundation/foundation_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"
#include "widgets/form_parts.h"
#include "widgets/kit/amount_field.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/fitting_scroll_area.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

QString RecordPaymentDialog::accountOptionKey(qint64 accountId)
{
    return QStringLiteral("invoice-record-payment-account-%1").arg(accountId);
}

RecordPaymentDialog::RecordPaymentDialog(ProviderContainer& container, Invoice invoice,
                                         ModalCloser<bool> closer, QWidget* parent)
    : ResultDialog(container, std::move(closer), parent),
      m_form(std::move(invoice), container.read(moneyFormatterProvider)),
      m_date(container.read(clockProvider)->now())
{
    setObjectName(kDialogKey);
    const OrvaneTheme& theme = currentOrvaneTheme();
    // One flag chooses the title, the account label and the picker's title, so the wording agrees
    // on the direction of the money.
    const bool paysOut = m_form.paysOut();
    QVBoxLayout* column = dialogColumn(this, paysOut ? kPayTitle : kReceiveTitle, 12, kTitleKey);

    // Only the fields scroll. The title and the action buttons belong to the outer column and stay
    // in view when the dialog is short.
    auto* scroll = new FittingScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);

    auto* outstanding = new QLabel(
        kOutstandingPrefix + m_form.money().formatWithUnit(m_form.outstanding()), content);
    outstanding->setObjectName(kOutstandingKey);
    outstanding->setWordWrap(true);
    outstanding->setFont(theme.font(TextRole::bodySmall));
    outstanding->setProperty("orvaneTone", QStringLiteral("variant"));
    fields->addWidget(outstanding);
    fields->addSpacing(4);

    fields->addWidget(fieldCaption(kAmountLabel, content));
    const AmountField amount =
        amountField(kAmountKey, kAmountLabel, currencyUnitLabel(m_form.money().unit()), content);
    m_amount = amount.field;
    m_amount->setText(m_form.initialAmountText());
    fields->addLayout(amount.row);

    m_account.field = new TreasuryAccountPickerField(
        paysOut ? kPayAccountLabel : kReceiveAccountLabel,
        [this](const TreasuryAccount& account) {
            // Only the id is kept; effectiveAccount() looks it up in the latest list, so a renamed
            // account shows its new name.
            m_chosenId = account.id;
            render();
        },
        paysOut ? kPayPickerTitle : kReceivePickerTitle,
        [](const TreasuryAccount& account) { return accountOptionKey(account.id); }, content);
    m_account.field->setObjectName(kAccountKey);
    m_account.field->hide();
    fields->addSpacing(4);
    fields->addWidget(m_account.field);

    // Separate from the general error line below, so a missing account and a refused amount can be
    // shown together.
    m_account.error = errorLine(content, Qt::AlignLeading);
    m_account.error->setObjectName(kNoAccountKey);
    fields->addWidget(m_account.error);

    m_dateButton = new QPushButton(content);
    m_dateButton->setObjectName(kDateKey);
    m_dateButton->setProperty("orvaneVariant", QStringLiteral("text"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_dateButton);
    dateRow->addStretch(1);
    fields->addLayout(dateRow);

    addErrorLine(fields, kErrorKey);

    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    column->addLayout(addActions(
        kCancelKey, kSubmitText, kSubmitKey, [this] { m_closer.close(false); },
        [this] { submit(); }));
    m_confirm->setMinimumWidth(96);

    // Enter in the amount field takes the same path as the confirm button, with the same checks.
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_dateButton, &QPushButton::clicked, this, [this] { runDetached(pickDate()); });

    // Watched: an account added, renamed or switched off elsewhere shows here at once.
    m_accountList = followTreasuryAccounts(
        m_container, [this](const TreasuryAccountList& list) { setAccounts(list); });
}

RecordPaymentDialog::~RecordPaymentDialog() = default;

// Needs the account field, error line and date button, so the constructor starts following
// accounts only after building them.
void RecordPaymentDialog::setAccounts(const TreasuryAccountList& list)
{
    m_offered = offeredPaymentAccounts(list.accounts);
    m_account.field->setAccounts({m_offered, std::nullopt});
    render();
}

// The chosen account if it is still offered, else the first one, else none. With 3, 7 and 9
// offered and 7 chosen the result is 7; if 7 disappears it becomes 3, and if 7 returns it is 7
// again, because m_chosenId is not cleared.
std::optional<TreasuryAccount> RecordPaymentDialog::effectiveAccount() const
{
    if (m_chosenId) {
        const auto chosen = std::ranges::find(m_offered, *m_chosenId, &TreasuryAccount::id);
        if (chosen != m_offered.end())
            return *chosen;
    }
    if (m_offered.empty())
        return std::nullopt;
    return m_offered.front();
}

void RecordPaymentDialog::render()
{
    // With a single account there is nothing to choose, so the field stays hidden and that account
    // is used; with none, the error line takes its place.
    m_account.field->setVisible(m_offered.size() >= 2);
    m_account.field->setValue(effectiveAccount());
    m_account.showError(m_offered.empty() ? RecordPaymentForm::kNoAccount : QString());
    m_dateButton->setText(kDatePrefix + formatJalali(m_date.date()));
    showBusy();
    // Read-only keeps the amount legible while it is being sent.
    m_amount->setReadOnly(m_busy);
    m_account.field->setFieldEnabled(!m_busy && !m_offered.empty());
    m_dateButton->setEnabled(!m_busy);
}

void RecordPaymentDialog::submit()
{
    // The Enter key can still get here while a payment is being sent, so a second one is stopped
    // here.
    if (m_busy)
        return;
    const QString amountText = m_amount->text();
    const std::optional<TreasuryAccount> account = effectiveAccount();
    // The form is told whether there is an account; reading account->id below depends on it
    // refusing when there is none.
    if (const std::optional<QString> refusal = m_form.refusal(amountText, account.has_value())) {
        setErrorText(m_error, *refusal);
        return;
    }
    send<TreasuryException>(
        [this, amountText, accountId = account->id] {
            // The amount and account were captured at submit time, but the date is read from the
            // member; render() disables the date button while busy.
            return recordInvoicePayment(m_container, m_form, amountText, accountId, m_date);
        },
        [this] { m_closer.close(true); });
}

QCoro::Task<> RecordPaymentDialog::pickDate()
{
    try {
        const QDate today = m_container.read(clockProvider)->now().date();
        // The range follows the Jalali calendar: in 1404 it runs from the first day of 1399 to the
        // first day of 1405.
        const int year = toJalali(today).year;
        const std::optional<QDate> picked =
            co_await guarded(this, showOrvaneDatePicker(this, fromJalali(year - 5, 1, 1), today,
                                                        fromJalali(year + 1, 1, 1)));
        // Dismissing the date picker keeps the current date.
        if (!picked)
            co_return;
        // A picked day is stored at midnight, whereas the initial value keeps the time at which
        // the dialog was opened.
        m_date = QDateTime(*picked, QTime(0, 0));
        render();
    } catch (...) {
        // Nobody awaits this task; the date stays as it was.
    }
}

} // namespace orvane
