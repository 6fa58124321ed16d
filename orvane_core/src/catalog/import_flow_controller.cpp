/*
 * Moves one product import from a picked file to a finished job, keeps the list of saved mapping
 * presets, and maps import states to screens and routes. Uploading, validating and committing each
 * take a number from m_step before they wait, and an answer is applied only if that number is
 * still the current one. After a commit, handleJob decides from the job's status whether to go on
 * polling or to end, and poll answers come back to it. Poll reads have their own two checks, a
 * session number and a read number. The preset list drops late answers in a similar way, by
 * generation.
 */
#include "catalog/import_flow_controller.h"

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/import_repository.h"
#include "foundation/foundation_providers.h"
#include "nav/routes.h"

namespace orvane {

namespace {

// Inside a catch block: what the import shows for the failure being handled. A step never
// stops on an answer it cannot read; it shows the generic text instead.
QString importFailureText()
{
    // The bare rethrow lets one function sort the exception types for all the steps. It needs an
    // exception that is being handled: called outside a catch block, it would end the program
    // through std::terminate.
    try {
        throw;
    } catch (const CatalogException& error) {
        return error.message();
    } catch (...) {
        return genericFallbackText();
    }
}

} // namespace

// Shown when the job was read without trouble but reports that it failed. A read that itself fails
// gets its text from importFailureText() instead.
QString productImportFailedText()
{
    return QStringLiteral("ورود اطلاعات با خطا مواجه شد. لطفاً دوباره تلاش کنید.");
}

// Shown when a job read after the commit has a status that is neither waiting, running, completed
// nor failed.
QString productImportInvalidStatusText()
{
    return QStringLiteral("وضعیت ورود اطلاعات نامعتبر است. لطفاً دوباره تلاش کنید.");
}

ProductImportFlowState ProductImportController::build(Ref& ref)
{
    // An import belongs to the business it was started in: another one starts over, and nothing
    // of the old import is read or sent again.
    ref.watch(authControllerProvider.select(&activeTenantIdOf));
    // The counters are raised here, not reset, so a step or poll read that is still waiting finds
    // its number outdated when it resumes and leaves the new flow's state alone.
    ref.onDispose([this] {
        stopPolling();
        // What is still on its way belongs to the flow being replaced.
        beginStep();
    });
    return ProductImportIdle{};
}

QCoro::Task<> ProductImportController::pickFile(QByteArray bytes, QString fileName)
{
    // Without this, a read of the previous job could still arrive and replace the state of the new
    // file's import.
    stopPolling();
    const quint64 step = beginStep();
    setState(ProductImportAnalyzing{});
    // An empty optional after the try block means failure, and the text is then in `failure`. The
    // step check comes before either is used, so a superseded step shows neither its result nor
    // its error.
    std::optional<ProductImportAnalysis> analysis;
    QString failure;
    try {
        const auto repository = ref().read(productImportRepositoryProvider);
        analysis = co_await guarded(repository->analyze(std::move(bytes), std::move(fileName)));
    } catch (...) {
        failure = importFailureText();
    }
    if (step != m_step)
        co_return;
    if (!analysis) {
        setState(ProductImportError{failure});
        co_return;
    }
    // Copied out first, because the analysis is moved into the new state further down.
    const ProductImportColumnMapping suggested = analysis->suggestedMapping;
    if (analysis->isOwnExport) {
        // runValidation takes a step number of its own, which supersedes this one, so nothing here
        // may touch the state after it returns.
        co_await guarded(runValidation(analysis->importId, suggested,
                                       ProductImportDuplicateStrategy::createOnly));
        co_return;
    }
    setState(ProductImportMappingReady{std::move(*analysis), suggested,
                                       ProductImportDuplicateStrategy::createOnly});
}

void ProductImportController::updateMapping(const QString& column,
                                            std::optional<ProductImportTargetField> target)
{
    const auto* ready = std::get_if<ProductImportMappingReady>(&state());
    if (!ready)
        return;
    // Works on a copy of the mapping, so the change reaches the state through setState as a new
    // value and the current state is not edited in place.
    ProductImportColumnMapping mapping = ready->currentMapping;
    mapping.set(column, target);
    setState(ready->copyWith(std::move(mapping)));
}

void ProductImportController::applyPreset(const ProductImportMappingPreset& preset)
{
    if (const auto* ready = std::get_if<ProductImportMappingReady>(&state()))
        setState(ready->copyWith(preset.mapping));
}

void ProductImportController::setDuplicateStrategy(ProductImportDuplicateStrategy strategy)
{
    if (const auto* ready = std::get_if<ProductImportMappingReady>(&state()))
        setState(ready->copyWith(std::nullopt, strategy));
}

QCoro::Task<> ProductImportController::saveCurrentMappingAsPreset(QString name)
{
    const auto* ready = std::get_if<ProductImportMappingReady>(&state());
    if (!ready)
        co_return;
    const auto repository = ref().read(productImportMappingPresetRepositoryProvider);
    // The mapping is read from `ready` before the first wait. After a wait `ready` may point into
    // a state that has been replaced, so it must not be used below this line.
    co_await guarded(repository->createPreset(ready->currentMapping, std::move(name)));
    co_await guarded(
        ref().read(productImportMappingPresetListControllerProvider.notifier()).reload());
}

QCoro::Task<> ProductImportController::validate()
{
    const auto* ready = std::get_if<ProductImportMappingReady>(&state());
    if (!ready)
        co_return;
    // The arguments are copied into runValidation's by-value parameters before it sets
    // ProductImportValidating, which destroys the state that `ready` points into.
    co_await guarded(
        runValidation(ready->analysis.importId, ready->currentMapping, ready->strategy));
}

QCoro::Task<>
ProductImportController::changeStrategyAndRevalidate(ProductImportDuplicateStrategy strategy)
{
    const auto* ready = std::get_if<ProductImportValidationReady>(&state());
    // Choosing the strategy that is already in force sends no request and keeps the result on
    // show.
    if (!ready || ready->strategy == strategy)
        co_return;
    co_await guarded(runValidation(ready->importId, ready->currentMapping, strategy));
}

QCoro::Task<> ProductImportController::runValidation(qint64 importId,
                                                     ProductImportColumnMapping mapping,
                                                     ProductImportDuplicateStrategy strategy)
{
    const quint64 step = beginStep();
    setState(ProductImportValidating{});
    std::optional<ProductImportValidationResult> result;
    QString failure;
    try {
        const auto repository = ref().read(productImportRepositoryProvider);
        result = co_await guarded(repository->validate(strategy, importId, mapping));
    } catch (...) {
        failure = importFailureText();
    }
    if (step != m_step)
        co_return;
    if (!result) {
        setState(ProductImportError{failure});
        co_return;
    }
    // Import id, mapping and strategy are kept beside the result, so that commit() and
    // changeStrategyAndRevalidate() can work from this state alone.
    setState(
        ProductImportValidationReady{std::move(*result), importId, std::move(mapping), strategy});
}

QCoro::Task<> ProductImportController::commit()
{
    const auto* ready = std::get_if<ProductImportValidationReady>(&state());
    if (!ready)
        co_return;
    // Taken out before the state changes, since setting ProductImportCommitting invalidates
    // `ready`.
    const qint64 importId = ready->importId;
    const quint64 step = beginStep();
    setState(ProductImportCommitting{});
    const auto repository = ref().read(productImportRepositoryProvider);
    std::optional<ProductImportJob> job;
    QString failure;
    try {
        co_await guarded(repository->commit(importId));
        // Checked between the two requests as well, so a commit that was superseded while it
        // waited does not go on to read the job.
        if (step != m_step)
            co_return;
        job = co_await guarded(repository->getJob(importId));
    } catch (...) {
        failure = importFailureText();
    }
    if (step != m_step)
        co_return;
    if (!job) {
        setState(ProductImportError{failure});
        co_return;
    }
    handleJob(*job);
}

QCoro::Task<CatalogExportFile> ProductImportController::downloadTemplate(ProductImportKind kind)
{
    return ref().read(productImportRepositoryProvider)->downloadTemplate(kind);
}

// Both the first read in commit() and the poll reads end up here. In the closing cases polling
// stops before the state is set, so isPolling() is already false when the final state appears.
void ProductImportController::handleJob(const ProductImportJob& job)
{
    switch (job.status) {
    case ProductImportJobStatus::completed:
        stopPolling();
        setState(ProductImportCompleted{job});
        return;
    case ProductImportJobStatus::failed:
        stopPolling();
        setState(ProductImportError{productImportFailedText()});
        return;
    case ProductImportJobStatus::queued:
    case ProductImportJobStatus::processing:
        setState(ProductImportJobInProgress{job});
        startPolling(job.id);
        return;
    // These statuses do not fit a job that has been committed, so they end the import with an
    // error; polling on might never finish.
    case ProductImportJobStatus::analyzing:
    case ProductImportJobStatus::validated:
    case ProductImportJobStatus::unknown:
        break;
    }
    stopPolling();
    setState(ProductImportError{productImportInvalidStatusText()});
}

void ProductImportController::startPolling(qint64 importId)
{
    // An answer of queued or processing leads back here while the timer is running. Starting again
    // would raise the session and drop reads still on their way.
    if (m_poll.isActive())
        return;
    const quint64 session = ++m_pollSession;
    const std::chrono::milliseconds interval = ref().read(productImportPollIntervalProvider);
    Clock* clock = ref().read(clockProvider);
    // Fires whether or not the previous read has answered.
    m_poll = clock->periodic(interval, [this, alive = guard(), importId, session] {
        if (!alive.expired())
            pollOnce(importId, session);
    });
}

void ProductImportController::stopPolling()
{
    m_poll.cancel();
    m_poll = TimerHandle();
    // Cancelling the timer does not recall a read already sent; the new session number makes its
    // answer count for nothing.
    ++m_pollSession;
}

QCoro::Task<> ProductImportController::pollOnce(qint64 importId, quint64 session)
{
    // Nobody awaits a tick: every failure ends here.
    try {
        const quint64 read = ++m_readsSent;
        // Evaluated after the wait, against the values of that moment. If reads 1 and 2 are sent
        // and 2 answers first, m_lastReadApplied becomes 2, and the late answer to 1 is dropped
        // because 1 > 2 is false. An older status thus cannot overwrite a newer one.
        const auto applies = [&] { return session == m_pollSession && read > m_lastReadApplied; };
        std::optional<ProductImportJob> job;
        QString failure;
        try {
            const auto repository = ref().read(productImportRepositoryProvider);
            job = co_await guarded(repository->getJob(importId));
        } catch (...) {
            failure = importFailureText();
        }
        if (!applies())
            co_return;
        m_lastReadApplied = read;
        // A single failed read ends the polling and shows the error; there is no retry on the next
        // tick.
        if (!job) {
            stopPolling();
            setState(ProductImportError{failure});
            co_return;
        }
        handleJob(*job);
    } catch (...) {
        // A listener threw while the state changed; the state itself is already set.
    }
}

// ---- mapping presets ----

std::vector<ProductImportMappingPreset> ProductImportMappingPresetListController::build(Ref& ref)
{
    // The presets are the business's own: another business starts empty and reads its own.
    ref.watch(authControllerProvider.select(&activeTenantIdOf));
    // A reload that began before the change holds the old number, so its presets cannot land in
    // the new business's list.
    ref.onDispose([this] { ++m_generation; });
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            firstReload();
    });
    return {};
}

QCoro::Task<> ProductImportMappingPresetListController::firstReload()
{
    try {
        co_await guarded(reload());
    } catch (...) {
        // An unreadable answer leaves the list empty.
    }
}

QCoro::Task<> ProductImportMappingPresetListController::reload()
{
    // Remembered before the request and compared after it. A reload started at generation 3 is
    // discarded if the list was disposed meanwhile and the number is now 4.
    const quint64 generation = m_generation;
    std::vector<ProductImportMappingPreset> presets;
    try {
        const auto repository = ref().read(productImportMappingPresetRepositoryProvider);
        presets = co_await guarded(repository->listPresets());
    } catch (const CatalogException&) {
        presets.clear();
    }
    if (generation == m_generation)
        setState(std::move(presets));
}

// ---- screens ----

QString productImportRoute(ProductImportScreen screen)
{
    switch (screen) {
    // Leaves the switch for the shared return below, which also serves as the fallback for a value
    // outside the enum.
    case ProductImportScreen::start:
        break;
    case ProductImportScreen::mapping:
        return routes::kProductImportMapping;
    case ProductImportScreen::validation:
        return routes::kProductImportValidation;
    case ProductImportScreen::result:
        return routes::kProductImportResult;
    }
    return routes::kProductImport;
}

std::optional<ProductImportScreen> productImportScreenToOpen(ProductImportScreen showing,
                                                             const ProductImportFlowState& next)
{
    switch (showing) {
    case ProductImportScreen::start:
        if (std::holds_alternative<ProductImportMappingReady>(next))
            return ProductImportScreen::mapping;
        // One of the system's own exports skips the mapping, so the start screen can see a
        // validation result directly.
        if (std::holds_alternative<ProductImportValidationReady>(next))
            return ProductImportScreen::validation;
        break;
    case ProductImportScreen::mapping:
        if (std::holds_alternative<ProductImportValidationReady>(next))
            return ProductImportScreen::validation;
        break;
    // A changed strategy yields ProductImportValidationReady again, which matches nothing here, so
    // the screen stays open and shows the new result. An error opens no other screen either.
    case ProductImportScreen::validation:
        if (std::holds_alternative<ProductImportJobInProgress>(next) ||
            std::holds_alternative<ProductImportCompleted>(next))
            return ProductImportScreen::result;
        break;
    case ProductImportScreen::result:
        break;
    }
    return std::nullopt;
}

} // namespace orvane
