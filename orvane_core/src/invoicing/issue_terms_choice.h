#pragma once

// What the issue-terms dialog works out when a purchase or a return is issued from its detail
// page: which way the money goes, which account settles it, and the terms a choice answers.

#include "formatting/money_format.h"
#include "invoicing/issue_terms.h"
#include "invoicing/models/invoice_enums.h"
#include "treasury/models/treasury_account.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace orvane {

// Nothing now (all of it stays on the party's account), everything now, or a part now.
enum class IssueTermsMode { credit, full, partial };

inline const QString kIssueTermsNoAccountText =
    QStringLiteral("ابتدا یک صندوق یا حساب بانکی بسازید.");
inline const QString kIssueTermsAmountRangeText =
    QStringLiteral("مبلغ باید بین صفر و مبلغ فاکتور باشد.");

// Money leaves the business on a purchase and a sales return, and comes in on a purchase return.
bool issueTermsPaysOut(InvoiceType type);

// The account that settles: the chosen one while it is offered, else the first offered.
std::optional<TreasuryAccount> issueTermsAccount(const std::vector<TreasuryAccount>& offered,
                                                 std::optional<qint64> chosen);

// The terms the choice answers, or the message that keeps the dialog open. A part amount is
// read as typed in the display unit (unreadable counts as 0) and must be above 0 and at most
// the invoice total; settling nothing now needs no account.
std::variant<IssueTerms, QString> chooseIssueTerms(IssueTermsMode mode, const QString& amountText,
                                                   qint64 invoiceTotal,
                                                   std::optional<qint64> accountId,
                                                   const MoneyFormatter& money);

} // namespace orvane
