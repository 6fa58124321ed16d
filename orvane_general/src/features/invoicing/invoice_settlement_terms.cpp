/*
 * Edits how an invoice is paid: chips choose the payment term and a due date, and an amount field,
 * an account picker or the mixed panel appears as the choice needs. The form controller holds the
 * state. A click or keystroke calls its setters, its notification runs render(), and render()
 * redraws the widgets from the form. build() makes the widgets once and leaves null those that the
 * invoice type has no use for. The treasury account list arrives by a second subscription, which
 * redraws just the account widgets.
 */
#include "features/invoicing/invoice_settlement_terms.h"

#include "features/invoicing/invoice_form_of_type.h"
#include "features/invoicing/invoice_settlement_panel.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/latin_digits.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "foundation/foundation_providers.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_form_state.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/settlement_terms.h"
#include "platform/time/clock.h"
#include "treasury/treasury_providers.h"
#include "widgets/catalog_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace orvane {
namespace {

// Who gets the money of an immediate payment: the business on a sale or a purchase return.
bool termsReceives(InvoiceType type)
{
    return type == InvoiceType::sales || type == InvoiceType::purchaseReturn;
}

QString termsCreditLabel(InvoiceType type)
{
    return type == InvoiceType::purchase ? QStringLiteral("نسیه")
                                         : QStringLiteral("بدون تسویه فوری");
}

// The default serves a purchase return. A sale has no chip for full payment, just the cash one.
QString termsFullLabel(InvoiceType type)
{
    switch (type) {
    case InvoiceType::purchase:
        return QStringLiteral("پرداخت کامل");
    case InvoiceType::salesReturn:
        return QStringLiteral("پرداخت کامل به مشتری");
    default:
        return QStringLiteral("دریافت کامل");
    }
}

// Picks the sentence under the chips from the invoice type and the current term. A sale returns
// inside the first branch, where full and part share one text because a sale has no chip for a
// partial amount. For the other types the text at the end serves mixed, which build() offers there
// on purchases alone, so it can speak of the supplier.
QString termsHint(InvoiceType type, PaymentTerm term)
{
    if (type == InvoiceType::sales) {
        switch (term) {
        case PaymentTerm::full:
        case PaymentTerm::part:
            return QStringLiteral(
                "مبلغ فاکتور همین الان دریافت‌شده ثبت می‌شود و مشتری بدهکار "
                "نمی‌شود.");
        case PaymentTerm::mixed:
            return QStringLiteral(
                "نقد، حساب بانکی و چک را کنار هم ثبت کنید؛ باقی‌مانده تا "
                "سررسید بدهی مشتری می‌ماند.");
        case PaymentTerm::credit:
            break;
        }
        return QStringLiteral(
            "اگر «نقدی» را انتخاب نکنید، فاکتور اعتباری ثبت می‌شود و مشتری "
            "بدهکار می‌ماند.");
    }
    switch (term) {
    case PaymentTerm::credit:
        if (type == InvoiceType::purchase)
            return QStringLiteral(
                "نسیه (به تأمین‌کننده بدهکار می‌مانید)");
        return type == InvoiceType::salesReturn
                   ? QStringLiteral("مبلغ به مشتری بدهکار می‌مانید")
                   : QStringLiteral("مبلغ از تأمین‌کننده طلب می‌ماند");
    case PaymentTerm::full:
        if (type == InvoiceType::purchase)
            return QStringLiteral(
                "کل مبلغ همین الان پرداخت‌شده ثبت می‌شود و به تأمین‌کننده "
                "بدهکار نمی‌شوید.");
        return QStringLiteral("کل مبلغ همین الان تسویه ثبت می‌شود.");
    case PaymentTerm::part:
        return QStringLiteral(
            "بخشی از مبلغ همین الان تسویه می‌شود و باقی‌مانده تا سررسید باز "
            "می‌ماند.");
    case PaymentTerm::mixed:
        break;
    }
    return QStringLiteral(
        "نقد، حساب بانکی و چک خودتان را کنار هم ثبت کنید؛ باقی‌مانده تا "
        "سررسید به تأمین‌کننده بدهکار می‌مانید.");
}

CatalogChip* termsChip(const QString& text, const QString& key, QWidget* parent)
{
    auto* chip = new CatalogChip(text, {}, parent);
    chip->setObjectName(key);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

QLabel* termsHintLabel(QWidget* parent)
{
    auto* hint = new QLabel(parent);
    hint->setObjectName(InvoiceSettlementTerms::kHintKey);
    hint->setWordWrap(true);
    hint->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    hint->setProperty("orvaneTone", QStringLiteral("variant"));
    return hint;
}

} // namespace

QString InvoiceSettlementTerms::dueChipKey(int days)
{
    return QStringLiteral("invoice-form-due-chip-%1").arg(days);
}

QString InvoiceSettlementTerms::cashAccountOptionKey(qint64 accountId)
{
    return QStringLiteral("invoice-form-cash-account-%1").arg(accountId);
}

// The order matters: m_money is read before build(), which hands it to the panel, and build()
// comes before both subscriptions, because followTreasuryAccounts calls back at once and
// renderAccounts touches the widgets.
InvoiceSettlementTerms::InvoiceSettlementTerms(ProviderContainer& container, InvoiceType type,
                                               std::optional<qint64> formKey, QWidget* parent)
    : QWidget(parent), m_container(container), m_type(type), m_formKey(formKey),
      m_money(container.read(moneyFormatterProvider))
{
    setObjectName(kSectionKey);
    build();
    m_form = listenToInvoiceFormOfType(m_container, m_type, m_formKey, [this] { render(); });
    m_accountList = followTreasuryAccounts(m_container, [this](const TreasuryAccountList& list) {
        m_accounts = list;
        renderAccounts();
    });
    render();
}

InvoiceSettlementTerms::~InvoiceSettlementTerms() = default;

InvoiceFormController& InvoiceSettlementTerms::controller() const
{
    return invoiceFormOfType(m_container, m_type, m_formKey);
}

// Sets the test for whether the payment terms are on offer; without one they count as open. The
// test is run while drawing, so a change in its answer shows at the next drawing and not by
// itself.
void InvoiceSettlementTerms::setTermsOpen(std::function<bool()> open)
{
    m_open = std::move(open);
    render();
}

QDate InvoiceSettlementTerms::today() const
{
    return m_container.read(clockProvider)->now().date();
}

// Makes the widgets and wires them to the controller; most of the showing and hiding is left to
// render(). Which pointers stay null depends on the type: m_cash exists on sales, m_credit,
// m_full, m_part and the m_paid fields on the other types, m_mixed on sales and purchases. Other
// methods have to test for that before use.
void InvoiceSettlementTerms::build()
{
    auto* column = bareColumn(this, 8);

    // On a sale the term chips and the due chips share one row.
    m_termsRow = new QWidget(this);
    auto* terms = new FlowLayout(m_termsRow, 8);
    // On a sale m_dueRow is m_termsRow itself, so both names show and hide one widget, and it must
    // enter the column just once.
    m_dueRow = isSales() ? m_termsRow : new QWidget(this);
    auto* due = isSales() ? terms : new FlowLayout(m_dueRow, 8);
    if (isSales()) {
        m_cash = termsChip(QStringLiteral("نقدی"), kCashChipKey, m_termsRow);
        // Asks for the opposite of what the chip shows; the form's notification then brings the
        // new selection through render().
        connect(m_cash, &CatalogChip::clicked, this, [this] { chooseCash(!m_cash->isSelected()); });
        terms->addWidget(m_cash);
    } else {
        m_credit = termsChip(termsCreditLabel(m_type), kCreditChipKey, m_termsRow);
        connect(m_credit, &CatalogChip::clicked, this, [this] { chooseCredit(); });
        terms->addWidget(m_credit);
        m_full = termsChip(termsFullLabel(m_type), kFullChipKey, m_termsRow);
        connect(m_full, &CatalogChip::clicked, this, [this] { chooseFull(); });
        terms->addWidget(m_full);
        m_part = termsChip(QStringLiteral("پرداخت بخشی"), kPartialChipKey, m_termsRow);
        connect(m_part, &CatalogChip::clicked, this, [this] { choosePart(); });
        terms->addWidget(m_part);
    }
    if (m_type == InvoiceType::sales || m_type == InvoiceType::purchase) {
        m_mixed = termsChip(QStringLiteral("تسویه ترکیبی"), kMixedChipKey, m_termsRow);
        connect(m_mixed, &CatalogChip::clicked, this,
                [this] { chooseMixed(!m_mixed->isSelected()); });
        terms->addWidget(m_mixed);
    }
    column->addWidget(m_termsRow);
    for (int i = 0; i < 3; ++i) {
        const int days = kDueDays[i];
        m_dueChips[i] = termsChip(toPersianDigits(QString::number(days)) + QStringLiteral(" روز"),
                                  dueChipKey(days), m_dueRow);
        connect(m_dueChips[i], &CatalogChip::clicked, this, [this, days] { chooseDueDays(days); });
        due->addWidget(m_dueChips[i]);
    }
    m_clearDue = new CatalogChip(isSales() ? QStringLiteral("اعتباری بدون سررسید")
                                           : QStringLiteral("بدون سررسید"),
                                 {}, m_dueRow);
    m_clearDue->setObjectName(kClearDueChipKey);
    m_clearDue->setCursor(Qt::PointingHandCursor);
    connect(m_clearDue, &CatalogChip::clicked, this, [this] { clearDueDate(); });
    due->addWidget(m_clearDue);
    if (!isSales())
        column->addWidget(m_dueRow);

    if (!isSales()) {
        m_paidBox = new QWidget(this);
        auto* paid = bareColumn(m_paidBox, 4);
        m_paidCaption =
            fieldCaption(m_type == InvoiceType::purchaseReturn ? QStringLiteral("مبلغ دریافت فوری")
                                                               : QStringLiteral("مبلغ پرداخت فوری"),
                         m_paidBox);
        paid->addWidget(m_paidCaption);
        auto* fieldRow = new QHBoxLayout;
        fieldRow->setSpacing(8);
        m_paidAmount = new QLineEdit(m_paidBox);
        m_paidAmount->setObjectName(kPaidAmountKey);
        m_paidAmount->setAccessibleName(m_paidCaption->text());
        m_paidAmount->setLayoutDirection(Qt::LeftToRight);
        m_paidAmount->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        m_paidAmount->setInputMethodHints(Qt::ImhDigitsOnly);
        installInputFilters(m_paidAmount, {thousandsSeparatorInputFormatter});
        // After the filter has regrouped the digits.
        connect(m_paidAmount, &QLineEdit::textEdited, this,
                [this] { paidAmountEdited(m_paidAmount->text()); });
        fieldRow->addWidget(m_paidAmount, 1);
        m_paidUnit = new QLabel(m_paidBox);
        m_paidUnit->setProperty("orvaneTone", QStringLiteral("variant"));
        fieldRow->addWidget(m_paidUnit);
        paid->addLayout(fieldRow);
        m_paidHelper = new QLabel(m_paidBox);
        m_paidHelper->setObjectName(kPaidAmountHelperKey);
        m_paidHelper->setProperty("orvaneTone", QStringLiteral("variant"));
        m_paidHelper->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
        paid->addWidget(m_paidHelper);
        m_paidError = errorLine(m_paidBox, Qt::AlignLeading);
        m_paidError->setObjectName(kPaidAmountErrorKey);
        paid->addWidget(m_paidError);
        column->addWidget(m_paidBox);
    }

    m_hint = termsHintLabel(this);
    column->addWidget(m_hint);

    m_noCashAccount = new QLabel(
        QStringLiteral("برای ثبت پرداخت نقدی ابتدا یک صندوق یا حساب بانکی بسازید."), this);
    m_noCashAccount->setObjectName(kNoCashAccountKey);
    m_noCashAccount->setWordWrap(true);
    paintErrorLine(m_noCashAccount);
    column->addWidget(m_noCashAccount);
    const bool receives = termsReceives(m_type);
    m_cashAccount = new TreasuryAccountPickerField(
        receives ? QStringLiteral("دریافت در") : QStringLiteral("پرداخت از"),
        [this](const TreasuryAccount& account) { controller().setTreasuryAccountId(account.id); },
        receives ? QStringLiteral("دریافت وجه در کدام حساب؟")
                 : QStringLiteral("پرداخت از کدام حساب؟"),
        [](const TreasuryAccount& account) { return cashAccountOptionKey(account.id); }, this);
    m_cashAccount->setObjectName(kCashAccountKey);
    m_cashAccount->setOnRetry(
        [this] { m_container.read(treasuryAccountListControllerProvider.notifier()).reload(); });
    column->addWidget(m_cashAccount);

    // The callbacks go straight to the controller, whose notification comes back through render()
    // to the panel's setRows. That closes the loop for rows added, edited or removed in the panel.
    InvoiceSettlementPanel::Callbacks callbacks;
    callbacks.add = [this](SettlementPayment row) {
        controller().addSettlementPayment(std::move(row));
    };
    callbacks.update = [this](int index, SettlementPayment row) {
        controller().updateSettlementPayment(index, std::move(row));
    };
    callbacks.remove = [this](int index) { controller().removeSettlementPayment(index); };
    m_panel = new InvoiceSettlementPanel(
        m_money, [this] { return today(); }, std::move(callbacks), this);
    column->addWidget(m_panel);
}

// Draws the section from the form's state, its totals, the clock and the money formatter. It runs
// on each form notification, also while an amount is being typed, so it leaves the text of the
// amount field alone unless the unit changes.
void InvoiceSettlementTerms::render()
{
    InvoiceFormController& form = controller();
    const InvoiceFormState& state = form.state();
    const bool open = !m_open || m_open();
    const PaymentTerm term = paymentTermOf(state);
    const QDate day = today();
    const std::int64_t total = form.totals().total;
    const MoneyFormatter money = m_container.read(moneyFormatterProvider);
    // Comes before the rest because the amounts below are written with m_money, and the panel must
    // have the unit before setRows makes new rows with it.
    if (money != m_money) {
        // The business's unit came (or changed): typed amounts are shown in it again.
        m_money = money;
        m_panel->setMoney(money);
        // The text is rebuilt from the stored amount. setText emits no textEdited, so
        // paidAmountEdited does not run and a rounded text cannot flow back into the form.
        if (m_paidAmount && state.paidAmount)
            m_paidAmount->setText(money.inputText(*state.paidAmount));
    }

    if (m_cash) {
        m_cash->setVisible(open);
        m_cash->setSelected(state.paidInCash);
    }
    if (m_mixed) {
        m_mixed->setVisible(open);
        m_mixed->setSelected(state.mixedSettlement);
    }
    if (m_credit) {
        // Done for the other types alone: on a sale this row also holds the due chips, which stay
        // visible when the terms are closed.
        m_termsRow->setVisible(open);
        m_credit->setSelected(term == PaymentTerm::credit);
        m_full->setSelected(term == PaymentTerm::full);
        m_part->setSelected(term == PaymentTerm::part);
    }
    // In full now leaves no due date to choose, except on a sale, where one turns it to credit.
    m_dueRow->setVisible(isSales() || term != PaymentTerm::full || !open);
    for (int i = 0; i < 3; ++i)
        m_dueChips[i]->setSelected(dueChipSelected(state, day, kDueDays[i]));
    // On a sale this chip also stands for credit without a due date, so it is offered while cash
    // is chosen, even with no date to clear.
    m_clearDue->setVisible(isSales() ? (state.dueDate.has_value() || (open && state.paidInCash))
                                     : state.dueDate.has_value());

    if (m_paidBox) {
        // While the terms are open, paidAmount alone decides whether the box is shown, so clearing
        // it in the form takes the field away.
        const bool part = open && state.paidAmount.has_value();
        m_paidBox->setVisible(part);
        if (part) {
            m_paidUnit->setText(currencyUnitLabel(m_money.unit()));
            m_paidHelper->setText(
                QStringLiteral("باقی‌مانده: ") +
                m_money.formatWithUnit(partPaymentRemaining(total, *state.paidAmount)));
            setErrorText(m_paidError, partPaymentExceedsTotal(total, state.paidAmount)
                                          ? kAboveTotalText
                                          : QString());
            m_paidAmount->setProperty("orvaneError",
                                      partPaymentExceedsTotal(total, state.paidAmount));
        }
    }

    m_hint->setVisible(open);
    m_hint->setText(termsHint(m_type, term));
    m_panel->setVisible(open && state.mixedSettlement);
    // While mixed is off the panel keeps its old rows; they are brought in line on the first
    // drawing after it is switched on.
    if (open && state.mixedSettlement)
        m_panel->setRows(state.payments, total, m_type == InvoiceType::purchase);
    renderAccounts();
}

// Runs from render() and from the account list's subscription, so it reads the form's state and
// the open test for itself. With cash chosen, an empty list without a load error shows the request
// to create an account, a failed load shows the picker, which carries the retry, and otherwise
// settlementAccountPickerShown decides.
void InvoiceSettlementTerms::renderAccounts()
{
    const InvoiceFormState& state = controller().state();
    const bool open = !m_open || m_open();
    const std::vector<TreasuryAccount> active = settlementAccounts(m_accounts.accounts);
    const bool failed = m_accounts.loadError.has_value();
    const bool cash = open && state.paidInCash;
    m_noCashAccount->setVisible(cash && active.empty() && !failed);
    m_cashAccount->setVisible(cash && (settlementAccountPickerShown(active) || failed));
    // The picker draws itself again on each call, and the form changes on every keystroke and
    // every line a load adds: only a change of what it shows reaches it.
    CashAccountShown shown{TreasuryAccountList{active, m_accounts.loadError},
                           shownSettlementAccount(active, state.treasuryAccountId)};
    if (shown != m_cashAccountShown) {
        m_cashAccount->setAccounts(shown.accounts);
        m_cashAccount->setValue(shown.value);
        m_cashAccountShown = std::move(shown);
    }
    // Gets the unfiltered list, since a treasury row filters it with settlementAccounts itself.
    m_panel->setAccounts(m_accounts, [this] {
        m_container.read(treasuryAccountListControllerProvider.notifier()).reload();
    });
    adoptShownAccounts();
}

// Hands the account list to adoptShownSettlementAccounts on a later turn of the event loop.
// Several drawings before that turn share one queued call through m_adoptQueued.
void InvoiceSettlementTerms::adoptShownAccounts()
{
    // Not from inside the form's notification: the edit waits for the next turn.
    if (m_adoptQueued)
        return;
    m_adoptQueued = true;
    // With `this` as context, Qt drops the queued call when the widget is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the edit: the edit can notify the form's listeners, and the drawing
            // that follows must be able to queue a new turn. If it were reset afterwards, that
            // request would be lost.
            m_adoptQueued = false;
            // Tested again here, as the terms may have closed since the call was queued.
            if (!m_open || m_open())
                adoptShownSettlementAccounts(controller(), m_accounts.accounts);
        },
        Qt::QueuedConnection);
}

// Turns the text of the partial amount into form state. Text that parses to 1 or more is stored as
// the paid amount; an empty field, a 0 or text that is no number switches back to credit.
void InvoiceSettlementTerms::paidAmountEdited(const QString& text)
{
    const std::optional<qint64> amount = m_money.parseInput(text);
    if (amount && *amount >= 1) {
        controller().setPaidAmount(*amount);
        return;
    }
    // No amount is back to credit, and the field goes.
    controller().setPaidAmount(std::nullopt);
    controller().setPaidInCash(false);
}

void InvoiceSettlementTerms::chooseCash(bool on)
{
    controller().setPaidInCash(on);
}

void InvoiceSettlementTerms::chooseMixed(bool on)
{
    // The field is null on a sale. Elsewhere its text is cleared here because render() rewrites it
    // just on a change of unit, so old digits would stay in the hidden field. clear() emits no
    // textEdited, so the form hears just of the new choice.
    if (m_paidAmount)
        m_paidAmount->clear();
    controller().setMixedSettlement(on);
}

void InvoiceSettlementTerms::chooseCredit()
{
    if (m_paidAmount)
        m_paidAmount->clear();
    controller().setPaidInCash(false);
}

void InvoiceSettlementTerms::chooseFull()
{
    if (m_paidAmount)
        m_paidAmount->clear();
    controller().setPaidInCash(true);
}

// Starts a partial payment with a proposed amount. Pressing the chip again while an amount is set
// returns early, so what was typed is not replaced by the proposal.
void InvoiceSettlementTerms::choosePart()
{
    InvoiceFormController& form = controller();
    if (form.state().paidAmount)
        return;
    const std::int64_t amount = proposedPartPayment(form.totals().total);
    form.setPaidAmount(amount);
    // Setting the text does not inform the form, so the amount is given to the form and the field
    // separately; later typing comes through paidAmountEdited.
    if (m_paidAmount)
        m_paidAmount->setText(m_money.inputText(amount));
}

// dueChipDate works the date out from the invoice date, today and the chip's days. render() marks
// the chosen chip through dueChipSelected, so the two helpers have to agree on that date.
void InvoiceSettlementTerms::chooseDueDays(int days)
{
    controller().setDueDate(dueChipDate(controller().state().date, today(), days));
}

void InvoiceSettlementTerms::clearDueDate()
{
    controller().setDueDate(std::nullopt);
}

} // namespace orvane
