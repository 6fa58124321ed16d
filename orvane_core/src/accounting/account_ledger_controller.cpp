/*
 * Loads the ledger of one account and reports progress, result and failure through the state. The
 * first build, a retry and a new span all end in load, which numbers its runs and lets only the
 * newest one write an outcome.
 */
#include "accounting/account_ledger_controller.h"

#include "accounting/accounting_providers.h"
#include "accounting/accounting_tools_repository.h"
#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "preferences/onboarding_exception.h"

namespace orvane {

AccountLedgerState AccountLedgerController::build(Ref& ref)
{
    ref.watch(authControllerProvider.select(&activeTenantIdOf));
    // Put off until build has returned, because load reads and replaces the state that build is
    // still producing. The guard covers a controller that is gone by then.
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            load();
    });
    return AccountLedgerState{};
}

QCoro::Task<> AccountLedgerController::reload()
{
    return load();
}

QCoro::Task<> AccountLedgerController::setSpan(std::optional<QDate> from, std::optional<QDate> to)
{
    AccountLedgerState next = state();
    next.from = from;
    next.to = to;
    setState(std::move(next));
    return load();
}

QCoro::Task<> AccountLedgerController::load()
{
    // Nobody needs to await this: every failure ends in the state.
    const quint64 generation = ++m_generation;
    // Starts from a copy, so the span and the previous ledger stay while the new one loads.
    AccountLedgerState loading = state();
    loading.loading = true;
    loading.error.reset();
    setState(loading);
    std::optional<QString> failure;
    try {
        const auto repository = ref().read(accountingToolsRepositoryProvider);
        AccountLedger ledger =
            co_await guarded(repository->accountLedger(m_accountId, loading.from, loading.to));
        // With two quick span changes the runs are 1 and 2; when answer 1 comes late, it finds 2
        // here and leaves the state alone.
        if (generation != m_generation)
            co_return;
        AccountLedgerState loaded = state();
        loaded.ledger = std::move(ledger);
        loaded.loading = false;
        setState(std::move(loaded));
        co_return;
    } catch (const OnboardingException& error) {
        failure = error.message();
    } catch (...) {
        failure = genericFallbackText();
    }
    // A failure needs the same check, or an outdated error would end the loading of a newer run.
    if (generation != m_generation)
        co_return;
    AccountLedgerState failed = state();
    failed.error = failure;
    failed.loading = false;
    setState(std::move(failed));
}

} // namespace orvane
