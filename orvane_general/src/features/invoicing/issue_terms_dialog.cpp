/*
 * Builds the dialog that picks one of three settlement modes, an amount for the partial one and a
 * treasury account, then closes with the resulting terms. The chips call choose, which stores the
 * mode and has render redraw what depends on it. Account picks and account list updates go to
 * renderAccounts alone. The input is checked in submit, which hands mode, amount text, invoice
 * total and account to chooseIssueTerms and either shows the message it returns or closes with the
 * terms.
 */
#include "features/invoicing/issue_terms_dialog.h"

#include "features/invoicing/invoice_settlement_panel.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "invoicing/settlement_terms.h"
#include "treasury/treasury_providers.h"
#include "widgets/catalog_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/form_parts.h"
#include "widgets/kit/amount_field.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace orvane {
namespace {

CatalogChip* modeChip(const QString& text, const QString& key, QWidget* parent)
{
    auto* chip = new CatalogChip(text, {}, parent);
    chip->setObjectName(key);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

} // namespace

// m_invoice is filled before m_paysOut, which reads the type from the member because the parameter
// has been moved from by then. m_paysOut then picks between the paying and the receiving captions.
IssueTermsDialog::IssueTermsDialog(ProviderContainer& container, Invoice invoice,
                                   ModalCloser<IssueTerms> closer, QWidget* parent)
    : ResultDialog(container, std::move(closer), parent), m_invoice(std::move(invoice)),
      m_money(container.read(moneyFormatterProvider)), m_paysOut(issueTermsPaysOut(m_invoice.type))
{
    setObjectName(kDialogKey);
    QVBoxLayout* column = dialogColumn(this, kTitle, 16);

    const auto [content, fields] = columnBox(12);
    fields->addWidget(new QLabel(
        QStringLiteral("مبلغ سند: ") + m_money.formatWithUnit(m_invoice.total), content));

    auto* chips = new QWidget(content);
    auto* chipFlow = new FlowLayout(chips, 8);
    m_credit = modeChip(QStringLiteral("بدون تسویه فوری"), kCreditKey, chips);
    m_full = modeChip(m_paysOut ? QStringLiteral("پرداخت کامل") : QStringLiteral("دریافت کامل"),
                      kFullKey, chips);
    m_partial = modeChip(QStringLiteral("پرداخت بخشی"), kPartialKey, chips);
    for (const auto& [chip, mode] :
         {std::pair{m_credit, IssueTermsMode::credit}, std::pair{m_full, IssueTermsMode::full},
          std::pair{m_partial, IssueTermsMode::partial}}) {
        chipFlow->addWidget(chip);
        // The mode is copied into the handler, since the list it comes from is gone by the time
        // the chip is clicked.
        connect(chip, &CatalogChip::clicked, this, [this, mode = mode] { choose(mode); });
    }
    fields->addWidget(chips);

    m_amountBox = new QWidget(content);
    auto* amount = new QVBoxLayout(m_amountBox);
    amount->setContentsMargins(0, 0, 0, 0);
    amount->setSpacing(4);
    const QString amountLabel =
        m_paysOut ? QStringLiteral("مبلغ پرداخت فوری") : QStringLiteral("مبلغ دریافت فوری");
    amount->addWidget(fieldCaption(amountLabel, m_amountBox));
    const AmountField amountInput =
        amountField(kAmountKey, amountLabel, currencyUnitLabel(m_money.unit()), m_amountBox);
    m_amount = amountInput.field;
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { submit(); });
    amount->addLayout(amountInput.row);
    fields->addWidget(m_amountBox);

    m_account = new TreasuryAccountPickerField(
        m_paysOut ? QStringLiteral("پرداخت از") : QStringLiteral("دریافت در"),
        [this](const TreasuryAccount& account) {
            m_chosenAccount = account.id;
            renderAccounts();
        },
        m_paysOut ? QStringLiteral("پرداخت از کدام حساب؟") : QStringLiteral("دریافت در کدام حساب؟"),
        {}, content);
    m_account->setObjectName(kAccountKey);
    m_account->setOnRetry(
        [this] { m_container.read(treasuryAccountListControllerProvider.notifier()).reload(); });
    fields->addWidget(m_account);

    addErrorLine(fields, kErrorKey);
    column->addWidget(content);

    column->addLayout(addActions(
        kCancelKey, QStringLiteral("صدور"), kConfirmKey, [this] { m_closer.dismiss(); },
        [this] { submit(); }));

    // Followed only once m_account exists, because each list that arrives is written to that
    // field.
    m_accountList = followTreasuryAccounts(m_container, [this](const TreasuryAccountList& list) {
        m_accounts = list;
        renderAccounts();
    });
    render();
}

// Makes the same choice as renderAccounts from the same inputs, so the account submitted is the
// one given to the field, even while the field is hidden.
std::optional<TreasuryAccount> IssueTermsDialog::effectiveAccount() const
{
    return issueTermsAccount(settlementAccounts(m_accounts.accounts), m_chosenAccount);
}

void IssueTermsDialog::choose(IssueTermsMode mode)
{
    m_mode = mode;
    render();
    // render has made the amount box visible by now, so the cursor lands in a field the user can
    // see.
    if (mode == IssueTermsMode::partial)
        m_amount->setFocus(Qt::OtherFocusReason);
}

void IssueTermsDialog::render()
{
    m_credit->setSelected(m_mode == IssueTermsMode::credit);
    m_full->setSelected(m_mode == IssueTermsMode::full);
    m_partial->setSelected(m_mode == IssueTermsMode::partial);
    m_amountBox->setVisible(m_mode == IssueTermsMode::partial);
    renderAccounts();
}

// Outside credit mode, two accounts show the field, one account hides it, and one account with a
// load error shows it. The list and the value are set even while the field is hidden, so a switch
// away from credit finds them current.
void IssueTermsDialog::renderAccounts()
{
    const std::vector<TreasuryAccount> offered = settlementAccounts(m_accounts.accounts);
    // With a single account there is nothing to choose; a failed list shows its retry.
    const bool settles = m_mode != IssueTermsMode::credit;
    m_account->setVisible(settles && (offered.size() >= 2 || m_accounts.loadError.has_value()));
    m_account->setAccounts(TreasuryAccountList{offered, m_accounts.loadError});
    m_account->setValue(issueTermsAccount(offered, m_chosenAccount));
}

void IssueTermsDialog::submit()
{
    const std::optional<TreasuryAccount> account = effectiveAccount();
    std::variant<IssueTerms, QString> answer =
        chooseIssueTerms(m_mode, m_amount->text(), m_invoice.total,
                         account ? std::optional<qint64>(account->id) : std::nullopt, m_money);
    // A message leaves the dialog open with the input intact, so the user can correct it and
    // submit again.
    if (const QString* message = std::get_if<QString>(&answer)) {
        setErrorText(m_error, *message);
        return;
    }
    // The message case has returned above, so the answer holds the terms and they can be moved
    // out.
    m_closer.close(std::get<IssueTerms>(std::move(answer)));
}

} // namespace orvane
