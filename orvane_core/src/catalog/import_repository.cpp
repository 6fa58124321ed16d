/*
 * Turns the import and preset operations into HTTP requests and their JSON answers into model
 * objects. Calls that need the answer's data go through importExchange, which sends the request,
 * converts failures to CatalogException and hands back the data for a fromJson or list reader. The
 * commit and the template downloads use other helpers, as they have no such data to read. The
 * repositories keep nothing but the client, so the caller carries the import id from analyze to
 * the later calls.
 */
#include "catalog/import_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/json_read.h"

#include <stdexcept>

namespace orvane {

namespace {

const QString kImportPath = QStringLiteral("/api/products/import");
const QString kImportPresetsPath = QStringLiteral("/api/products/import/mapping-presets");

// For id 42 this gives "/api/products/import/42", which is the job's own address; validate and
// commit append their action to it.
QString importPathOf(qint64 importId)
{
    return kImportPath + u'/' + QString::number(importId);
}

const Json& importAnswerData(const HttpResponse& response)
{
    return json_read::answerData(response.data, "import answer", {.nullIsMissing = false});
}

// Sends one request and reads its `data`.
QCoro::Task<Json> importExchange(std::shared_ptr<HubApiClient> client, const char* method,
                                 QString path, HttpBody body = {})
{
    // Client, path and body are taken by value, so they belong to the coroutine and stay valid
    // while it is suspended.
    const HttpResponse response = co_await sendApi(
        std::move(client), apiRequest(method, std::move(path), {}, std::move(body)),
        &CatalogException::fromFailure);
    // The data is copied into the task's result, so it outlives `response`, which ends with this
    // coroutine.
    co_return importAnswerData(response);
}

} // namespace

ProductImportRepository::ProductImportRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<ProductImportAnalysis> ProductImportRepository::analyze(QByteArray bytes,
                                                                    QString fileName)
{
    MultipartBody body;
    body.files.push_back({QStringLiteral("file"), std::move(fileName), std::move(bytes)});
    // No id is in the path yet: the answer brings the import id that the later calls need.
    const Json data = co_await importExchange(
        m_client, "POST", kImportPath + QStringLiteral("/analyze"), std::move(body));
    co_return ProductImportAnalysis::fromJson(data);
}

QCoro::Task<ProductImportValidationResult>
ProductImportRepository::validate(ProductImportDuplicateStrategy strategy, qint64 importId,
                                  ProductImportColumnMapping mapping)
{
    Json body = Json::object();
    body["mapping"] = mapping.toWireList();
    body["duplicate_strategy"] = toWire(strategy).toStdString();
    const Json data = co_await importExchange(
        m_client, "POST", importPathOf(importId) + QStringLiteral("/validate"), std::move(body));
    co_return ProductImportValidationResult::fromJson(data);
}

QCoro::Task<> ProductImportRepository::commit(qint64 importId)
{
    // Success says only that the request was accepted without an HTTP failure. How the import
    // itself went has to be read through getJob.
    return sendApiIgnoringAnswer(
        m_client, apiRequest("POST", importPathOf(importId) + QStringLiteral("/commit")),
        &CatalogException::fromFailure);
}

QCoro::Task<ProductImportJob> ProductImportRepository::getJob(qint64 importId)
{
    const Json data = co_await importExchange(m_client, "GET", importPathOf(importId));
    co_return ProductImportJob::fromJson(data);
}

QCoro::Task<CatalogExportFile> ProductImportRepository::downloadTemplate(ProductImportKind kind)
{
    // Templates come from the same addresses as the real exports, and this parameter is what asks
    // for the blank sheet. Without it the request would be a plain export.
    const QueryParameters query{{QStringLiteral("template"), QStringLiteral("1")}};
    if (kind == ProductImportKind::categories)
        return downloadCatalogExport(m_client, QStringLiteral("/api/product-categories/export"),
                                     QStringLiteral("product-categories-template.xlsx"), query);
    return downloadCatalogExport(m_client, QStringLiteral("/api/products/export"),
                                 QStringLiteral("products-template.xlsx"), query);
}

ProductImportMappingPresetRepository::ProductImportMappingPresetRepository(
    std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<ProductImportMappingPreset>>
ProductImportMappingPresetRepository::listPresets()
{
    const Json data = co_await importExchange(m_client, "GET", kImportPresetsPath);
    co_return json_read::listOf<ProductImportMappingPreset>(data, "import", "presets");
}

QCoro::Task<ProductImportMappingPreset>
ProductImportMappingPresetRepository::createPreset(ProductImportColumnMapping mapping, QString name)
{
    Json body = Json::object();
    // toStdString() encodes as UTF-8, so Persian names are kept intact in the JSON.
    body["name"] = name.toStdString();
    body["mapping"] = mapping.toWireList();
    const Json data =
        co_await importExchange(m_client, "POST", kImportPresetsPath, std::move(body));
    co_return ProductImportMappingPreset::fromJson(data);
}

} // namespace orvane
