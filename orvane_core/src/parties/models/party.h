#pragma once

#include "api/json_read.h"
#include "api/wire_enum.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <ostream>

namespace orvane {

enum class PartyType { customer, supplier, both, unknown };

// The wire table, read by toWire, fromWire, findWire, debugName ("PartyType.both") and the
// stream operator. The member whose wire value equals the text exactly (case-sensitive);
// `unknown` otherwise.
template<> struct WireNames<PartyType>
{
    static constexpr auto wire = wireEnum<PartyType>("PartyType", PartyType::unknown,
                                                     {{PartyType::customer, "customer"},
                                                      {PartyType::supplier, "supplier"},
                                                      {PartyType::both, "both"},
                                                      {PartyType::unknown, "unknown"}});
};

// What the party owes the business and what the business owes it, in rials.
struct PartyBalanceBreakdown
{
    qint64 receivable = 0;
    qint64 payable = 0;

    // Any JSON number keeps its integer part; missing or null reads 0.
    static PartyBalanceBreakdown fromJson(const Json& json);

    friend bool operator==(const PartyBalanceBreakdown&, const PartyBalanceBreakdown&) = default;
};

// A customer or supplier of the active business. Amounts are whole rials.
struct Party
{
    qint64 id = 0;
    PartyType type = PartyType::unknown;
    QString name;
    std::optional<QString> nationalId;
    std::optional<QString> economicCode;
    std::optional<QString> postalCode;
    // Kept as the server sent it.
    std::optional<QString> personKind;
    std::optional<QString> phone;
    std::optional<QString> address;
    bool isActive = false;
    std::optional<qint64> creditLimit;
    // Positive: the party owes the business; negative: the business owes the party.
    std::optional<qint64> outstandingBalance;
    // Only where the server sent it; never derived from the other fields.
    std::optional<PartyBalanceBreakdown> balanceBreakdown;
    std::optional<qint64> overdueTotal;
    std::optional<qint64> overduePayableTotal;

    // `id`, `type`, `name` and `is_active` are required; optional amounts keep the integer part
    // of any number, and absent or null stays absent (not 0); a `balance_breakdown` that is not
    // an object is ignored. A missing required key or any value of the wrong JSON type throws
    // MalformedAnswer.
    static Party fromJson(const Json& json);

    friend bool operator==(const Party&, const Party&) = default;
};

std::size_t qHash(const PartyBalanceBreakdown& value, std::size_t seed = 0) noexcept;
std::size_t qHash(const Party& value, std::size_t seed = 0) noexcept;

} // namespace orvane
