#pragma once

#include "api/json_read.h"
#include "api/wire_enum.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace orvane {

enum class TreasuryAccountType { cash, bank, unknown };

// The wire table, read by toWire, fromWire, findWire, debugName and the stream operator; an
// exact, case-sensitive match, anything else reads as `unknown`.
template<> struct WireNames<TreasuryAccountType>
{
    static constexpr auto wire =
        wireEnum<TreasuryAccountType>("TreasuryAccountType", TreasuryAccountType::unknown,
                                      {{TreasuryAccountType::cash, "cash"},
                                       {TreasuryAccountType::bank, "bank"},
                                       {TreasuryAccountType::unknown, "unknown"}});
};

// A cash box or bank account of the business, tied to one ledger account of the chart.
struct TreasuryAccount
{
    qint64 id = 0;
    TreasuryAccountType type = TreasuryAccountType::unknown;
    QString name;
    // Bank accounts only.
    std::optional<QString> bankName;
    std::optional<QString> accountNumber;
    std::optional<QString> iban;
    qint64 accountId = 0;
    bool isActive = false;

    // Strict: a required key missing or null, or any value of another JSON type (an integer
    // sent as text, a fraction for an integer), throws MalformedAnswer. Nothing is coerced.
    static TreasuryAccount fromJson(const Json& json);

    friend bool operator==(const TreasuryAccount&, const TreasuryAccount&) = default;
};

std::size_t qHash(const TreasuryAccount& value, std::size_t seed = 0) noexcept;

} // namespace orvane
