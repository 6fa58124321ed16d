#pragma once

#include "platform/providers/providers.h"
#include "treasury/models/treasury_values.h"

#include <QCoro/QCoroTask>

#include <variant>

namespace orvane {

struct TreasuryBalanceSummaryLoading
{
    bool operator==(const TreasuryBalanceSummaryLoading&) const = default;
};

struct TreasuryBalanceSummaryLoaded
{
    TreasuryBalanceSummary summary;

    bool operator==(const TreasuryBalanceSummaryLoaded&) const = default;
};

struct TreasuryBalanceSummaryError
{
    QString message;

    bool operator==(const TreasuryBalanceSummaryError&) const = default;
};

using TreasuryBalanceSummaryState =
    std::variant<TreasuryBalanceSummaryLoading, TreasuryBalanceSummaryLoaded,
                 TreasuryBalanceSummaryError>;

// The home card's balances of all treasury accounts. Only the latest load reaches the state, so
// an answer that left before a money movement never replaces the one that came after it.
class TreasuryBalanceSummaryController : public Notifier<TreasuryBalanceSummaryState>
{
public:
    TreasuryBalanceSummaryState build(Ref& ref) override;

    // Through the loading state; a TreasuryException ends in the error state, other failures
    // reach the caller.
    QCoro::Task<> reload();

private:
    QCoro::Task<> reloadUnawaited();

    quint64 m_generation = 0;
};

} // namespace orvane
