#pragma once

#include "api/state_shape.h"
#include "auth/business_value_controller.h"
#include "platform/providers/providers.h"
#include "treasury/models/treasury_values.h"
#include "treasury/treasury_exception.h"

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

using TreasuryBalanceSummaryShape =
    StateShape<TreasuryBalanceSummaryLoading, TreasuryBalanceSummaryLoaded,
               TreasuryBalanceSummaryError, TreasuryException>;

// The home card's balances of all treasury accounts. Only the latest load reaches the state, so
// an answer that left before a money movement never replaces the one that came after it.
class TreasuryBalanceSummaryController : public BusinessValueController<TreasuryBalanceSummaryShape>
{
public:
    TreasuryBalanceSummaryState build(Ref& ref) override { return loadForActiveBusiness(ref); }

protected:
    QCoro::Task<TreasuryBalanceSummaryLoaded> fetch() override;
};

} // namespace orvane
