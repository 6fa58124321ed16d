/*
 * Reads fiscal years through the repository and shapes them into the screen's loaded state. Both
 * writes ignore the year the server answers with and rely on reload(), so what the screen shows
 * afterwards comes from a fresh fetch().
 */
#include "accounting/fiscal_year_controller.h"

#include "accounting/accounting_providers.h"
#include "accounting/fiscal_year_repository.h"

#include <algorithm>

namespace orvane {

QCoro::Task<FiscalYearLoaded> FiscalYearController::fetch()
{
    // Taken before the first request, so a load started during the wait makes isLatest() false for
    // this one.
    const quint64 load = generation();
    const auto repository = ref().read(fiscalYearRepositoryProvider);
    FiscalYear current = co_await guarded(repository->fetchCurrent());
    // A superseded load does not ask for the list; what it gives is dropped.
    if (!isLatest(load))
        co_return FiscalYearLoaded{};
    const std::vector<FiscalYear> years = co_await guarded(repository->fetchAll());
    // The copies keep the order of the full list; a year of any status other than closed is left
    // out.
    std::vector<FiscalYear> closed;
    std::copy_if(years.begin(), years.end(), std::back_inserter(closed),
                 [](const FiscalYear& year) { return year.status == FiscalYearStatus::closed; });
    co_return FiscalYearLoaded{std::move(current), std::move(closed)};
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
