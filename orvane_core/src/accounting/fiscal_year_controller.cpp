#include "accounting/fiscal_year_controller.h"

#include "accounting/fiscal_year_exception.h"
#include "accounting/fiscal_year_repository.h"
#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_state.h"
#include "providers/accounting_providers.h"
#include "providers/auth_providers.h"

#include <algorithm>

namespace orvane {

FiscalYearState FiscalYearController::build(Ref& ref)
{
    m_hasBusiness = ref.watch(authControllerProvider.select(&activeTenantIdOf)).has_value();
    ++m_ticket;
    // Answers still on their way belong to the business before the rebuild.
    ref.onDispose([this] { ++m_ticket; });
    if (m_hasBusiness) {
        ref.afterBuild([this, alive = guard()] {
            if (!alive.expired())
                reload();
        });
    }
    return FiscalYearLoading{};
}

QCoro::Task<> FiscalYearController::reload()
{
    if (!m_hasBusiness)
        co_return;
    const quint64 ticket = ++m_ticket;
    setState(FiscalYearLoading{});
    FiscalYearState next = FiscalYearLoading{};
    try {
        const auto repository = ref().read(fiscalYearRepositoryProvider);
        FiscalYear current = co_await guarded(repository->fetchCurrent());
        if (ticket != m_ticket)
            co_return;
        const std::vector<FiscalYear> years = co_await guarded(repository->fetchAll());
        std::vector<FiscalYear> closed;
        std::copy_if(years.begin(), years.end(), std::back_inserter(closed),
                     [](const FiscalYear& year) { return year.status == FiscalYearStatus::closed; });
        next = FiscalYearLoaded{std::move(current), std::move(closed)};
    } catch (const FiscalYearException& error) {
        next = FiscalYearError{error.message()};
    } catch (...) {
        // An answer that does not read (MalformedAnswer) must not leave the screen loading.
        next = FiscalYearError{genericFallbackText()};
    }
    if (ticket != m_ticket)
        co_return;
    setState(std::move(next));
}

QCoro::Task<> FiscalYearController::close(qint64 id)
{
    const auto repository = ref().read(fiscalYearRepositoryProvider);
    co_await guarded(repository->close(id));
    co_await guarded(reload());
}

QCoro::Task<> FiscalYearController::updateBoundaries(qint64 id, QDate startDate, QDate endDate)
{
    const auto repository = ref().read(fiscalYearRepositoryProvider);
    co_await guarded(repository->update(id, startDate, endDate));
    co_await guarded(reload());
}

} // namespace orvane
