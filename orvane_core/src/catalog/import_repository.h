#pragma once

#include "api/hub_api_client.h"
#include "catalog/catalog_export.h"
#include "catalog/models/product_import.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace orvane {

// The spreadsheet import at "/api/products/import" on the general API. HTTP failures become a
// CatalogException (the error body's `message`, else the fallback text); an answer that cannot
// be read throws MalformedAnswer.
class ProductImportRepository
{
public:
    explicit ProductImportRepository(std::shared_ptr<HubApiClient> client);

    // Uploads the file as the multipart file part `file`, under its name.
    QCoro::Task<ProductImportAnalysis> analyze(QByteArray bytes, QString fileName);
    // Body: `mapping` (the wire list), then `duplicate_strategy`.
    QCoro::Task<ProductImportValidationResult> validate(ProductImportDuplicateStrategy strategy,
                                                        qint64 importId,
                                                        ProductImportColumnMapping mapping);
    // No body; the answer is not read.
    QCoro::Task<> commit(qint64 importId);
    QCoro::Task<ProductImportJob> getJob(qint64 importId);
    // The blank spreadsheet of a kind ("template" = 1), failing as downloads do.
    QCoro::Task<CatalogExportFile> downloadTemplate(ProductImportKind kind);

private:
    std::shared_ptr<HubApiClient> m_client;
};

// The column mappings the business saved for reuse.
class ProductImportMappingPresetRepository
{
public:
    explicit ProductImportMappingPresetRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<std::vector<ProductImportMappingPreset>> listPresets();
    // Body: `name`, then `mapping` (the wire list).
    QCoro::Task<ProductImportMappingPreset> createPreset(ProductImportColumnMapping mapping,
                                                         QString name);

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
