/*
 * Builds a Party, or its balance breakdown, from a JSON object and hashes both for Qt's hash
 * containers. Reading goes through the party_json readers, which throw on a missing required key,
 * so a caller gets a whole record or none. The hashes use the same fields that the defaulted
 * operator== compares, so equal records hash alike; a new field that equality ignores must stay
 * out of them.
 */
#include "parties/models/party.h"

#include "api/value_hash.h"
#include "api/wire_enum.h"
#include "parties/models/party_json.h"

namespace orvane {

PartyBalanceBreakdown PartyBalanceBreakdown::fromJson(const Json& json)
{
    // Filled by position: receivable first, then payable. Both are qint64, so a swap would compile
    // and turn debts into claims.
    return {party_json::amountOrZero(json, "receivable"),
            party_json::amountOrZero(json, "payable")};
}

Party Party::fromJson(const Json& json)
{
    using namespace party_json;
    requireObject(json, "a party");
    Party party;
    party.id = requiredInteger(json, "id");
    // A text outside the wire table becomes `unknown` instead of failing: "supplier" gives
    // supplier, "Supplier" gives unknown. Only a missing or non-text `type` throws.
    party.type = fromWire<PartyType>(requiredText(json, "type"));
    party.name = requiredText(json, "name");
    party.nationalId = optionalText(json, "national_id");
    party.economicCode = optionalText(json, "economic_code");
    party.postalCode = optionalText(json, "postal_code");
    party.personKind = optionalText(json, "person_kind");
    party.phone = optionalText(json, "phone");
    party.address = optionalText(json, "address");
    party.isActive = requiredBool(json, "is_active");
    party.creditLimit = optionalAmount(json, "credit_limit");
    party.outstandingBalance = optionalAmount(json, "outstanding_balance");
    party.balanceBreakdown =
        json_read::recordIfObject<PartyBalanceBreakdown>(json, "balance_breakdown");
    party.overdueTotal = optionalAmount(json, "overdue_total");
    party.overduePayableTotal = optionalAmount(json, "overdue_payable_total");
    return party;
}

std::size_t qHash(const PartyBalanceBreakdown& value, std::size_t seed) noexcept
{
    return qHashMulti(seed, value.receivable, value.payable);
}

std::size_t qHash(const Party& value, std::size_t seed) noexcept
{
    using value_hash::hashOptional;
    // Each step takes the previous result as its seed, so position counts: the same digits stored
    // as phone in one party and as address in another lead to different hash inputs.
    seed = qHashMulti(seed, value.id, value.name, value.isActive);
    seed = value_hash::hashEnum(value.type, seed);
    seed = hashOptional(value.nationalId, seed);
    seed = hashOptional(value.economicCode, seed);
    seed = hashOptional(value.postalCode, seed);
    seed = hashOptional(value.personKind, seed);
    seed = hashOptional(value.phone, seed);
    seed = hashOptional(value.address, seed);
    seed = hashOptional(value.creditLimit, seed);
    seed = hashOptional(value.outstandingBalance, seed);
    seed = hashOptional(value.balanceBreakdown, seed);
    seed = hashOptional(value.overdueTotal, seed);
    return hashOptional(value.overduePayableTotal, seed);
}

} // namespace orvane
