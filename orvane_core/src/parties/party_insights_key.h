#pragma once

#include "parties/models/party_insights.h"

#include <QHashFunctions>

namespace orvane {

// Which insights: one party over one period.
struct PartyInsightsKey
{
    qint64 partyId = 0;
    PartyInsightsPeriod period = PartyInsightsPeriod::all;

    friend bool operator==(const PartyInsightsKey&, const PartyInsightsKey&) = default;
};

inline size_t qHash(const PartyInsightsKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.partyId, int(key.period));
}

} // namespace orvane
