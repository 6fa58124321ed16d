/*
 * Runs each cheque write through one path: the public methods hand the repository's task to run,
 * which sets the state to loading, awaits the task and ends in data or error. The caller gets the
 * cheque or the exception, while the state carries only progress and failure.
 */
#include "treasury/cheque_form_controller.h"

#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "treasury/treasury_providers.h"

namespace orvane {

// Idle and finished look alike: both are data with an empty value.
AsyncValue<std::monostate> ChequeFormController::build(Ref&)
{
    return AsyncValue<std::monostate>::data({});
}

std::shared_ptr<ChequeRepository> ChequeFormController::repository()
{
    return ref().read(chequeRepositoryProvider);
}

QCoro::Task<Cheque> ChequeFormController::run(QCoro::Task<Cheque> write)
{
    setState(AsyncValue<std::monostate>::loading());
    Cheque cheque;
    try {
        cheque = co_await guarded(std::move(write));
    } catch (...) {
        // The state is set before rethrowing, so watchers see the failure as well as the awaiting
        // caller. std::current_exception has to be called inside the handler.
        setState(AsyncValue<std::monostate>::error(std::current_exception()));
        throw;
    }
    // Reached only after a successful write, and before the state turns to data, so whoever reacts
    // to that finds the refresh already requested.
    ref().read(dashboardRefresherProvider)->afterMoneyMovement();
    setState(AsyncValue<std::monostate>::data({}));
    co_return cheque;
}

// Taken by value so that the coroutine's frame owns the cheque, whatever happens to the caller's
// copy.
QCoro::Task<Cheque> ChequeFormController::registerCheque(NewCheque cheque)
{
    co_return co_await run(repository()->createCheque(std::move(cheque)));
}

QCoro::Task<Cheque> ChequeFormController::updateDetails(qint64 id, ChequeDetails details)
{
    co_return co_await run(repository()->updateCheque(id, std::move(details)));
}

QCoro::Task<Cheque> ChequeFormController::deposit(qint64 id)
{
    co_return co_await run(repository()->depositCheque(id));
}

QCoro::Task<Cheque> ChequeFormController::clear(qint64 id, QDate date, qint64 treasuryAccountId)
{
    co_return co_await run(repository()->clearCheque(id, date, treasuryAccountId));
}

QCoro::Task<Cheque> ChequeFormController::bounce(qint64 id, QDate date)
{
    co_return co_await run(repository()->bounceCheque(id, date));
}

QCoro::Task<Cheque> ChequeFormController::transfer(qint64 id, qint64 ledgerAccountId, QDate date)
{
    co_return co_await run(repository()->transferCheque(id, ledgerAccountId, date));
}

QCoro::Task<Cheque> ChequeFormController::cancel(qint64 id)
{
    co_return co_await run(repository()->cancelCheque(id));
}

} // namespace orvane
