/*
 * Turns the choices of the issue dialog into settlement terms or a text explaining why they cannot
 * be accepted.
 */
#include "invoicing/issue_terms_choice.h"

#include <algorithm>

namespace orvane {

bool issueTermsPaysOut(InvoiceType type)
{
    return invoiceMoneyFlowsOut(type);
}

std::optional<TreasuryAccount> issueTermsAccount(const std::vector<TreasuryAccount>& offered,
                                                 std::optional<qint64> chosen)
{
    if (chosen) {
        const auto found = std::find_if(offered.begin(), offered.end(),
                                        [&](const TreasuryAccount& a) { return a.id == *chosen; });
        // A chosen account that is no longer offered falls through to the first one instead of
        // failing.
        if (found != offered.end())
            return *found;
    }
    if (offered.empty())
        return std::nullopt;
    return offered.front();
}

std::variant<IssueTerms, QString> chooseIssueTerms(IssueTermsMode mode, const QString& amountText,
                                                   qint64 invoiceTotal,
                                                   std::optional<qint64> accountId,
                                                   const MoneyFormatter& money)
{
    // Tested before the account, so issuing on credit works even when no account exists.
    if (mode == IssueTermsMode::credit)
        return IssueTerms{};
    if (!accountId)
        return kIssueTermsNoAccountText;
    // No amount is set; the cash flag alone stands for the whole invoice.
    if (mode == IssueTermsMode::full)
        return IssueTerms{.paidInCash = true, .treasuryAccountId = accountId};
    const qint64 amount = money.parseInput(amountText).value_or(0);
    // For a total of 1000, the amount 1000 passes while 0 and 1001 are refused. A total of 0
    // refuses every part amount.
    if (amount <= 0 || amount > invoiceTotal)
        return kIssueTermsAmountRangeText;
    return IssueTerms{.paidAmount = amount, .treasuryAccountId = accountId};
}

} // namespace orvane
