/*
 * Builds the request body that tells the server how an invoice is settled on issue.
 */
#include "invoicing/issue_terms.h"

#include "platform/http/json.h"

namespace orvane {

std::optional<Json> IssueTerms::toJson() const
{
    // Rows exclude everything else: a part amount, the cash flag or an account set beside them is
    // not sent.
    if (!payments.empty()) {
        Json rows = Json::array();
        for (const SettlementPayment& payment : payments)
            rows.push_back(payment.toJson());
        Json body = Json::object();
        body["payments"] = std::move(rows);
        return body;
    }
    // An account alone does not count as a payment, so it produces no body.
    if (!paidAmount && !paidInCash)
        return std::nullopt;
    Json body = Json::object();
    if (paidAmount)
        body["paid_amount"] = *paidAmount;
    else
        body["paid_in_cash"] = true;
    if (treasuryAccountId)
        body["treasury_account_id"] = *treasuryAccountId;
    return body;
}

} // namespace orvane
