#pragma once

#include "catalog/catalog_export.h"
#include "catalog/models/product_import.h"
#include "catalog/models/product_import_state.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// Drives one spreadsheet import at a time: upload and analysis, column mapping, validation,
// commit, then the background job, read every poll interval until it ends. Each step turns a
// CatalogException into ProductImportError with its message, and any other failure (an answer
// it cannot read) into ProductImportError with the generic text, so a screen never waits on a
// step that ended; the steps themselves never throw. An answer that a newer step has superseded
// is dropped, and so is a job read that arrives after polling stopped or after a newer read was
// applied. Disposal stops polling. A change of the active business starts the flow over.
class ProductImportController : public Notifier<ProductImportFlowState>
{
public:
    ProductImportFlowState build(Ref& ref) override;

    // From any state: stops polling, analyses the file, and goes on to the mapping, or straight
    // to validation (suggested mapping, create only) for one of this system's own exports.
    QCoro::Task<> pickFile(QByteArray bytes, QString fileName);

    // These three change ProductImportMappingReady and do nothing in any other state.
    void updateMapping(const QString& column, std::optional<ProductImportTargetField> target);
    // The preset's mapping replaces the current one whole.
    void applyPreset(const ProductImportMappingPreset& preset);
    void setDuplicateStrategy(ProductImportDuplicateStrategy strategy);

    // In ProductImportMappingReady only: saves the current mapping under the name, then awaits
    // the preset list's reload. The state does not change; a failure reaches the caller.
    QCoro::Task<> saveCurrentMappingAsPreset(QString name);
    // In ProductImportMappingReady only.
    QCoro::Task<> validate();
    // In ProductImportValidationReady only, and only for a strategy other than the current one.
    QCoro::Task<> changeStrategyAndRevalidate(ProductImportDuplicateStrategy strategy);
    // In ProductImportValidationReady only: commits and reads the job once.
    QCoro::Task<> commit();
    // The blank spreadsheet of a kind; the state does not change, failures reach the caller.
    QCoro::Task<CatalogExportFile> downloadTemplate(ProductImportKind kind);

    bool isPolling() const { return m_poll.isActive(); }

private:
    quint64 beginStep() { return ++m_step; }
    QCoro::Task<> runValidation(qint64 importId, ProductImportColumnMapping mapping,
                                ProductImportDuplicateStrategy strategy);
    void handleJob(const ProductImportJob& job);
    void startPolling(qint64 importId);
    void stopPolling();
    QCoro::Task<> pollOnce(qint64 importId, quint64 session);

    TimerHandle m_poll;
    quint64 m_step = 0;        // raised by every step; an older step's answer is dropped
    quint64 m_pollSession = 0; // raised whenever polling starts or stops
    quint64 m_readsSent = 0;
    quint64 m_lastReadApplied = 0;
};

// The business's saved column mappings: empty at first and after a failed read. A change of the
// active business empties the list and reads it again; answers for the old one are dropped.
class ProductImportMappingPresetListController
    : public Notifier<std::vector<ProductImportMappingPreset>>
{
public:
    std::vector<ProductImportMappingPreset> build(Ref& ref) override;

    // A CatalogException empties the list and is dropped; other errors reach the caller.
    QCoro::Task<> reload();

private:
    QCoro::Task<> firstReload();

    quint64 m_generation = 0; // raised whenever the list is replaced
};

// The texts the controller gives a job that ended badly.
QString productImportFailedText();
QString productImportInvalidStatusText();

enum class ProductImportScreen { start, mapping, validation, result };

// "/products/import", "/products/import/mapping", ".../validation", ".../result".
QString productImportRoute(ProductImportScreen screen);

// The screen that the top-most import screen opens on a change to `next`, if any. The
// validation screen also opens the result for a job that was already complete on its first
// read, which goes from committing straight to completed; it never stops on an empty body.
std::optional<ProductImportScreen> productImportScreenToOpen(ProductImportScreen showing,
                                                             const ProductImportFlowState& next);

} // namespace orvane
