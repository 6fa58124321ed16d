#pragma once

#include "api/state_shape.h"
#include "auth/business_value_controller.h"
#include "dashboard/dashboard_exception.h"
#include "dashboard/models/dashboard_models.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <variant>

namespace orvane {

// The period chosen on the home page; `month` at every start of the program. Assigning the
// period already chosen changes nothing.
class DashboardPeriodController : public Notifier<DashboardPeriod>
{
public:
    DashboardPeriod build(Ref& ref) override;
    void select(DashboardPeriod period) { setState(period); }
};

struct DashboardTrendsLoading
{
    friend bool operator==(const DashboardTrendsLoading&, const DashboardTrendsLoading&) = default;
};

struct DashboardTrendsLoaded
{
    DashboardTrends trends;
    friend bool operator==(const DashboardTrendsLoaded&, const DashboardTrendsLoaded&) = default;
};

struct DashboardTrendsError
{
    QString message;
    friend bool operator==(const DashboardTrendsError&, const DashboardTrendsError&) = default;
};

using DashboardTrendsState =
    std::variant<DashboardTrendsLoading, DashboardTrendsLoaded, DashboardTrendsError>;

using DashboardTrendsShape = StateShape<DashboardTrendsLoading, DashboardTrendsLoaded,
                                        DashboardTrendsError, DashboardException>;

// The sales trends of the chosen period. Every build (a change of period or of business, an
// invalidation) goes back to loading and loads again; of overlapping loads only the one started
// last sets the state, results and errors alike. Without an active business it stays loading.
// reload() is the card's retry: loading at once, then the period chosen at this moment.
class DashboardTrendsController : public BusinessValueController<DashboardTrendsShape>
{
public:
    DashboardTrendsState build(Ref& ref) override;

protected:
    QCoro::Task<DashboardTrendsLoaded> fetch() override;
};

struct ReceivablesPayablesLoading
{
    friend bool operator==(const ReceivablesPayablesLoading&,
                           const ReceivablesPayablesLoading&) = default;
};

struct ReceivablesPayablesLoaded
{
    ReceivablesPayablesSummary summary;
    friend bool operator==(const ReceivablesPayablesLoaded&,
                           const ReceivablesPayablesLoaded&) = default;
};

struct ReceivablesPayablesError
{
    QString message;
    friend bool operator==(const ReceivablesPayablesError&,
                           const ReceivablesPayablesError&) = default;
};

using ReceivablesPayablesState =
    std::variant<ReceivablesPayablesLoading, ReceivablesPayablesLoaded, ReceivablesPayablesError>;

using ReceivablesPayablesShape = StateShape<ReceivablesPayablesLoading, ReceivablesPayablesLoaded,
                                            ReceivablesPayablesError, DashboardException>;

// What customers owe and what the business owes. Like the trends: a build (also a change of
// business) loads again, and only the latest load sets the state.
// reload() is also the card's retry.
class ReceivablesPayablesController : public BusinessValueController<ReceivablesPayablesShape>
{
public:
    ReceivablesPayablesState build(Ref& ref) override { return loadForActiveBusiness(ref); }

protected:
    QCoro::Task<ReceivablesPayablesLoaded> fetch() override;
};

} // namespace orvane
