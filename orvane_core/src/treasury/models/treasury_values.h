#pragma once

#include "api/wire_enum.h"
#include "platform/http/json.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace orvane {

// The balances of every treasury account together, in rials.
struct TreasuryBalanceSummary
{
    qint64 total = 0;
    qint64 cashTotal = 0;
    qint64 bankTotal = 0;

    // Strict, like every treasury model: each key is a required JSON integer.
    static TreasuryBalanceSummary fromJson(const Json& json);

    friend bool operator==(const TreasuryBalanceSummary&, const TreasuryBalanceSummary&) = default;
};

// Which way a manual transaction moves money: into the account, or out of it.
enum class TreasuryTransactionType { receipt, payment };

// Why money moved. Screens list them partySettlement, owner, misc, other.
enum class TreasuryTransactionReason { owner, misc, other, partySettlement };

// The wire tables, read by toWire, debugName and the stream operator; only ever written.
template<> struct WireNames<TreasuryTransactionType>
{
    static constexpr auto wire = wireEnum<TreasuryTransactionType>(
        "TreasuryTransactionType", TreasuryTransactionType::receipt,
        {{TreasuryTransactionType::receipt, "receipt"},
         {TreasuryTransactionType::payment, "payment"}});
};

template<> struct WireNames<TreasuryTransactionReason>
{
    static constexpr auto wire = wireEnum<TreasuryTransactionReason>(
        "TreasuryTransactionReason", TreasuryTransactionReason::owner,
        {{TreasuryTransactionReason::owner, "owner"},
         {TreasuryTransactionReason::misc, "misc"},
         {TreasuryTransactionReason::other, "other"},
         {TreasuryTransactionReason::partySettlement, "party_settlement", "partySettlement"}});
};

// The card-terminal data of a card receipt, written inside a treasury transaction.
struct PosCardPayment
{
    // The terminal request's own number.
    QString resNum;
    // The bank's tracking number.
    QString refNum;
    std::optional<QString> maskedPan;
    std::optional<QString> terminalId;

    // "res_num", "ref_num", then "masked_pan" and "terminal_id" only when present.
    Json toJson() const;

    friend bool operator==(const PosCardPayment&, const PosCardPayment&) = default;
};

std::size_t qHash(const TreasuryBalanceSummary& value, std::size_t seed = 0) noexcept;
std::size_t qHash(const PosCardPayment& value, std::size_t seed = 0) noexcept;

} // namespace orvane
