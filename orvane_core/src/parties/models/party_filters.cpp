/*
 * Holds the changes to a party list's filter and turns the filter into query parameters. A screen
 * derives a new filter with copyWith(), leaving the old one untouched, and toQueryParameters()
 * then adds a key only for a setting that departs from the default.
 */
#include "parties/models/party_filters.h"

#include "api/wire_enum.h"

namespace orvane {

std::optional<QString> queryValue(PartyActiveFilter filter)
{
    switch (filter) {
    case PartyActiveFilter::active:
        break;
    case PartyActiveFilter::inactive:
        return QStringLiteral("0");
    case PartyActiveFilter::all:
        return QStringLiteral("all");
    }
    return std::nullopt;
}

// An empty optional in the change means "keep the current value", so emptying a field needs its
// own clear flag. With a current query "ali", an empty change keeps "ali", while clearQuery
// empties it even if a new query is given too.
PartyFilters PartyFilters::copyWith(const PartyFiltersChange& change) const
{
    PartyFilters next = *this;
    if (change.clearQuery)
        next.query.reset();
    else if (change.query)
        next.query = change.query;
    if (change.clearType)
        next.type.reset();
    else if (change.type)
        next.type = change.type;
    if (change.active)
        next.active = *change.active;
    if (change.clearBalance)
        next.balance.reset();
    else if (change.balance)
        next.balance = change.balance;
    if (change.clearSort)
        next.sort.reset();
    else if (change.sort)
        next.sort = change.sort;
    if (change.direction)
        next.direction = *change.direction;
    return next;
}

QueryParameters PartyFilters::toQueryParameters() const
{
    QueryParameters parameters;
    if (query) {
        // Trims a copy, so the stored text stays as typed: "  ali " is sent as "ali", and a query
        // of spaces adds no key.
        const QString trimmed = query->trimmed();
        if (!trimmed.isEmpty())
            parameters.emplace_back(QStringLiteral("q"), trimmed);
    }
    if (type)
        parameters.emplace_back(QStringLiteral("type"), toWire(*type));
    if (const auto isActive = queryValue(active))
        parameters.emplace_back(QStringLiteral("is_active"), *isActive);
    if (balance)
        parameters.emplace_back(QStringLiteral("balance"), toWire(*balance));
    // The direction stays in the filter while no sort is set. Two filters that differ only in it
    // are therefore unequal but produce the same parameters.
    if (sort) {
        parameters.emplace_back(QStringLiteral("sort"), toWire(*sort));
        parameters.emplace_back(QStringLiteral("direction"), toWire(direction));
    }
    return parameters;
}

} // namespace orvane
