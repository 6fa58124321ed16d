#pragma once

#include "api/wire_enum.h"
#include "parties/models/party.h"
#include "platform/http/http_types.h"

#include <QString>

#include <optional>

namespace orvane {

enum class PartyActiveFilter { active, inactive, all };
enum class PartyBalanceFilter { debtor, creditor, settled };
enum class PartySort { name, balance };
enum class PartySortDirection { asc, desc };

// The wire tables, read by toWire, findWire, debugName and the stream operator.
template<> struct WireNames<PartyBalanceFilter>
{
    // Only written: no answer carries it.
    static constexpr auto wire =
        wireEnum<PartyBalanceFilter>("PartyBalanceFilter", PartyBalanceFilter::debtor,
                                     {{PartyBalanceFilter::debtor, "debtor"},
                                      {PartyBalanceFilter::creditor, "creditor"},
                                      {PartyBalanceFilter::settled, "settled"}});
};

template<> struct WireNames<PartySort>
{
    // Only written: no answer carries it.
    static constexpr auto wire = wireEnum<PartySort>(
        "PartySort", PartySort::name, {{PartySort::name, "name"}, {PartySort::balance, "balance"}});
};

template<> struct WireNames<PartySortDirection>
{
    // Only written: no answer carries it.
    static constexpr auto wire = wireEnum<PartySortDirection>(
        "PartySortDirection", PartySortDirection::asc,
        {{PartySortDirection::asc, "asc"}, {PartySortDirection::desc, "desc"}});
};

// The `is_active` value: nothing for `active` (the key is left out), "0" or "all".
std::optional<QString> queryValue(PartyActiveFilter filter);

// What PartyFilters::copyWith changes. A clear flag empties its field and wins over a value
// given for the same field; `active` and `direction` are never empty.
struct PartyFiltersChange
{
    std::optional<QString> query;
    std::optional<PartyType> type;
    std::optional<PartyActiveFilter> active;
    std::optional<PartyBalanceFilter> balance;
    std::optional<PartySort> sort;
    std::optional<PartySortDirection> direction;
    bool clearQuery = false;
    bool clearType = false;
    bool clearBalance = false;
    bool clearSort = false;
};

// A party list's filter. The defaults (active parties, ascending, nothing else) add no key.
struct PartyFilters
{
    // Exactly as typed; trimmed only when it becomes a query.
    std::optional<QString> query;
    std::optional<PartyType> type;
    PartyActiveFilter active = PartyActiveFilter::active;
    std::optional<PartyBalanceFilter> balance;
    // Nothing: the server's own order.
    std::optional<PartySort> sort;
    // Sent only together with a sort.
    PartySortDirection direction = PartySortDirection::asc;

    PartyFilters copyWith(const PartyFiltersChange& change) const;

    // In this order: `q` (trimmed, only when not blank), `type`, `is_active`, `balance`, `sort`,
    // `direction` (only with a sort).
    QueryParameters toQueryParameters() const;

    friend bool operator==(const PartyFilters&, const PartyFilters&) = default;
};

} // namespace orvane
