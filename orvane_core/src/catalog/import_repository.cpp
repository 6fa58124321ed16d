#include "catalog/import_repository.h"

#include <stdexcept>

namespace orvane {

namespace {

const QString kImportPath = QStringLiteral("/api/products/import");
const QString kImportPresetsPath = QStringLiteral("/api/products/import/mapping-presets");

QString importPathOf(qint64 importId)
{
    return kImportPath + u'/' + QString::number(importId);
}

const Json& importAnswerData(const HttpResponse& response)
{
    const Json& body = response.data;
    const auto data = body.is_object() ? body.find("data") : body.end();
    if (!body.is_object() || data == body.end())
        throw std::invalid_argument("import: the answer has no data");
    return *data;
}

// Sends one request and reads its `data`; only the client's failures are converted.
QCoro::Task<Json> importExchange(std::shared_ptr<HubApiClient> client, QString method, QString path,
                                 HttpBody body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    HttpResponse response;
    try {
        response = co_await client->http().send(std::move(request));
    } catch (const HttpFailure& failure) {
        throw CatalogException::fromFailure(failure);
    }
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
    const Json data =
        co_await importExchange(m_client, QStringLiteral("POST"),
                                kImportPath + QStringLiteral("/analyze"), std::move(body));
    co_return ProductImportAnalysis::fromJson(data);
}

QCoro::Task<ProductImportValidationResult>
ProductImportRepository::validate(ProductImportDuplicateStrategy strategy, qint64 importId,
                                  ProductImportColumnMapping mapping)
{
    Json body = Json::object();
    body["mapping"] = mapping.toWireList();
    body["duplicate_strategy"] = toWire(strategy).toStdString();
    const Json data = co_await importExchange(m_client, QStringLiteral("POST"),
                                              importPathOf(importId) + QStringLiteral("/validate"),
                                              std::move(body));
    co_return ProductImportValidationResult::fromJson(data);
}

QCoro::Task<> ProductImportRepository::commit(qint64 importId)
{
    const std::shared_ptr<HubApiClient> client = m_client;
    try {
        // Asked for as bytes: whatever the body holds, it is not read.
        RequestOptions options;
        options.responseType = ResponseType::bytes;
        co_await client->http().post(importPathOf(importId) + QStringLiteral("/commit"), {},
                                     std::move(options));
    } catch (const HttpFailure& failure) {
        throw CatalogException::fromFailure(failure);
    }
}

QCoro::Task<ProductImportJob> ProductImportRepository::getJob(qint64 importId)
{
    const Json data =
        co_await importExchange(m_client, QStringLiteral("GET"), importPathOf(importId), {});
    co_return ProductImportJob::fromJson(data);
}

QCoro::Task<CatalogExportFile> ProductImportRepository::downloadTemplate(ProductImportKind kind)
{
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
    const Json data =
        co_await importExchange(m_client, QStringLiteral("GET"), kImportPresetsPath, {});
    if (!data.is_array())
        throw std::invalid_argument("import: the presets are not a list");
    std::vector<ProductImportMappingPreset> presets;
    presets.reserve(data.size());
    for (const Json& item : data)
        presets.push_back(ProductImportMappingPreset::fromJson(item));
    co_return presets;
}

QCoro::Task<ProductImportMappingPreset>
ProductImportMappingPresetRepository::createPreset(ProductImportColumnMapping mapping, QString name)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["mapping"] = mapping.toWireList();
    const Json data = co_await importExchange(m_client, QStringLiteral("POST"), kImportPresetsPath,
                                              std::move(body));
    co_return ProductImportMappingPreset::fromJson(data);
}

} // namespace orvane
