#pragma once

// What the form that creates or edits a cash box or bank account checks and sends. The page
// holds the typed texts; this answers every question about them.

#include "accounting/chart_of_accounts_controller.h"
#include "formatting/money_format.h"
#include "treasury/models/treasury_account.h"
#include "treasury/treasury_account_repository.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// The form's fields as typed.
struct TreasuryAccountFormInput
{
    TreasuryAccountType type = TreasuryAccountType::cash;
    QString name;
    QString bankName;
    QString accountNumber;
    QString iban;
    QString openingBalance;
    // None: the server makes a ledger account of its own.
    std::optional<qint64> ledgerAccountId;
    bool isActive = true;
};

namespace treasury_account_form {

inline const QString kRequired = QStringLiteral("این فیلد الزامی است.");
inline const QString kCreated = QStringLiteral("حساب افزوده شد.");
inline const QString kSaved = QStringLiteral("تغییرات ذخیره شد.");
inline const QString kAutomaticLedgerAccount = QStringLiteral("ساخت خودکار (پیشنهادی)");

// A required text that is empty or only spaces.
std::optional<QString> requiredError(const QString& text);
// Whether the name is required: for a cash account, and for every edited account.
bool nameRequired(TreasuryAccountType type, bool editing);

// The postable asset accounts of a loaded chart, in chart order; none otherwise.
std::vector<Account> eligibleLedgerAccounts(const ChartOfAccountsState& chart);
// The helper under the ledger account dropdown.
QString ledgerAccountHelper(const ChartOfAccountsState& chart);
// Code, " - " and name.
QString ledgerAccountText(const Account& account);
// The linked account shown while editing: its text when the chart holds it, else "—".
QString lockedLedgerAccountText(const ChartOfAccountsState& chart, qint64 ledgerAccountId);

// The trimmed name; for a new bank account without one, "بانک " with the bank name and the
// masked last four digits of the account number (else of the IBAN).
QString effectiveName(const TreasuryAccountFormInput& input);
// Rials of the opening balance, only when above zero.
std::optional<qint64> openingBalance(const TreasuryAccountFormInput& input,
                                     const MoneyFormatter& money);

// A new account: the bank fields only for a bank account, each trimmed and left out when empty.
TreasuryAccountDraft draft(const TreasuryAccountFormInput& input, const MoneyFormatter& money);
// An edit: the bank fields trimmed (empty ones as empty text) only for a bank account; type,
// ledger account and opening balance are never sent.
TreasuryAccountChange change(const TreasuryAccountFormInput& input);

// A refusal that points at the accounting view, shown outside it, offers the way there.
bool offersAccountingView(const QString& message, bool inAccountingView);

} // namespace treasury_account_form

} // namespace orvane
