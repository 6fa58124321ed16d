#pragma once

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

// The sales trends of the chosen period. Every build (a change of period or of business, an
// invalidation) goes back to loading and loads again; of overlapping loads only the one started
// last sets the state, results and errors alike. Without an active business it stays loading.
class DashboardTrendsController : public Notifier<DashboardTrendsState>
{
public:
    DashboardTrendsState build(Ref& ref) override;

    // The card's retry: loading at once, then the period chosen at this moment. Never throws.
    QCoro::Task<> reload();

    // Grows with every load and every build, for the controller's whole life.
    quint64 loadCounter() const { return m_loadCounter; }

private:
    QCoro::Task<> load(DashboardPeriod period);

    bool m_hasBusiness = false;
    quint64 m_loadCounter = 0;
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

// What customers owe and what the business owes. Like the trends: a build (also a change of
// business) loads again, and only the latest load sets the state.
class ReceivablesPayablesController : public Notifier<ReceivablesPayablesState>
{
public:
    ReceivablesPayablesState build(Ref& ref) override;

    // Loading, then the summary; also the card's retry. Never throws.
    QCoro::Task<> load();

private:
    bool m_hasBusiness = false;
    quint64 m_ticket = 0;
};

} // namespace orvane
