#include "dashboard/dashboard_controllers.h"

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_state.h"
#include "dashboard/dashboard_exception.h"
#include "dashboard/dashboard_repository.h"
#include "providers/auth_providers.h"
#include "providers/dashboard_providers.h"

namespace orvane {

DashboardPeriod DashboardPeriodController::build(Ref&)
{
    return DashboardPeriod::month;
}

DashboardTrendsState DashboardTrendsController::build(Ref& ref)
{
    const DashboardPeriod period = ref.watch(dashboardPeriodControllerProvider);
    m_hasBusiness = ref.watch(authControllerProvider.select(&activeTenantIdOf)).has_value();
    // Whatever is still on its way belongs to the period or business before this build.
    ++m_loadCounter;
    if (m_hasBusiness) {
        ref.afterBuild([this, period, alive = guard()] {
            if (!alive.expired())
                load(period);
        });
    }
    return DashboardTrendsLoading{};
}

QCoro::Task<> DashboardTrendsController::reload()
{
    setState(DashboardTrendsLoading{});
    co_await guarded(load(ref().read(dashboardPeriodControllerProvider)));
}

QCoro::Task<> DashboardTrendsController::load(DashboardPeriod period)
{
    if (!m_hasBusiness)
        co_return;
    const quint64 ticket = ++m_loadCounter;
    DashboardTrendsState next = DashboardTrendsLoading{};
    try {
        const auto repository = ref().read(dashboardRepositoryProvider);
        next = DashboardTrendsLoaded{co_await guarded(repository->getTrends(period))};
    } catch (const DashboardException& error) {
        next = DashboardTrendsError{error.message()};
    } catch (...) {
        // A date that does not read: the card must not stay loading.
        next = DashboardTrendsError{genericFallbackText()};
    }
    if (ticket == m_loadCounter)
        setState(std::move(next));
}

ReceivablesPayablesState ReceivablesPayablesController::build(Ref& ref)
{
    m_hasBusiness = ref.watch(authControllerProvider.select(&activeTenantIdOf)).has_value();
    ++m_ticket;
    if (m_hasBusiness) {
        ref.afterBuild([this, alive = guard()] {
            if (!alive.expired())
                load();
        });
    }
    return ReceivablesPayablesLoading{};
}

QCoro::Task<> ReceivablesPayablesController::load()
{
    if (!m_hasBusiness)
        co_return;
    const quint64 ticket = ++m_ticket;
    setState(ReceivablesPayablesLoading{});
    ReceivablesPayablesState next = ReceivablesPayablesLoading{};
    try {
        const auto repository = ref().read(dashboardRepositoryProvider);
        next = ReceivablesPayablesLoaded{co_await guarded(repository->getReceivablesPayables())};
    } catch (const DashboardException& error) {
        next = ReceivablesPayablesError{error.message()};
    } catch (...) {
        next = ReceivablesPayablesError{genericFallbackText()};
    }
    // An earlier load that answers late is superseded.
    if (ticket == m_ticket)
        setState(std::move(next));
}

} // namespace orvane
