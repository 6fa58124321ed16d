#pragma once

#include "invoicing/models/settlement_payment.h"
#include "platform/http/json_fwd.h"

#include <optional>
#include <vector>

namespace orvane {

// How an invoice is settled when it is issued. The first that applies wins: settlement rows,
// a part amount, cash in full; with none the invoice is issued on account.
struct IssueTerms
{
    std::vector<SettlementPayment> payments{};
    std::optional<qint64> paidAmount{};
    bool paidInCash = false;
    std::optional<qint64> treasuryAccountId{};

    // Nothing means the request carries no body at all.
    std::optional<Json> toJson() const;

    friend bool operator==(const IssueTerms&, const IssueTerms&) = default;
};

} // namespace orvane
