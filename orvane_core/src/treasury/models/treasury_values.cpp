/*
 * Reads the balance totals that come from the server and writes the card-terminal data that goes
 * to it, so the one type has just a fromJson and the other just a toJson. Both also hash in step
 * with their defaulted equality.
 */
#include "treasury/models/treasury_values.h"

#include "api/json_read.h"
#include "api/value_hash.h"

namespace orvane {

TreasuryBalanceSummary TreasuryBalanceSummary::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "treasury balance summary";
    requireObject(json, record);
    TreasuryBalanceSummary summary;
    // The total is taken as sent and not worked out from the cash and bank figures.
    summary.total = requiredAmount(json, record, "total");
    summary.cashTotal = requiredAmount(json, record, "cash_total");
    summary.bankTotal = requiredAmount(json, record, "bank_total");
    return summary;
}

Json PosCardPayment::toJson() const
{
    Json json = Json::object();
    json["res_num"] = resNum.toStdString();
    json["ref_num"] = refNum.toStdString();
    // The test is for presence, not content: a pan that is set but empty still writes its key.
    if (maskedPan)
        json["masked_pan"] = maskedPan->toStdString();
    if (terminalId)
        json["terminal_id"] = terminalId->toStdString();
    return json;
}

std::size_t qHash(const TreasuryBalanceSummary& value, std::size_t seed) noexcept
{
    return qHashMulti(seed, value.total, value.cashTotal, value.bankTotal);
}

std::size_t qHash(const PosCardPayment& value, std::size_t seed) noexcept
{
    seed = qHashMulti(seed, value.resNum, value.refNum);
    seed = value_hash::hashOptional(value.maskedPan, seed);
    return value_hash::hashOptional(value.terminalId, seed);
}

} // namespace orvane
