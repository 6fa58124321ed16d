#include "catalog/category_repository.h"

#include <stdexcept>

namespace orvane {

namespace {

const QString kCategoriesPath = QStringLiteral("/api/product-categories");

QString categoryPathOf(qint64 id)
{
    return kCategoriesPath + u'/' + QString::number(id);
}

const Json& categoryAnswerData(const HttpResponse& response)
{
    const Json& body = response.data;
    const auto data = body.is_object() ? body.find("data") : body.end();
    if (!body.is_object() || data == body.end())
        throw std::invalid_argument("categories: the answer has no data");
    return *data;
}

} // namespace

ProductCategoryRepository::ProductCategoryRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<ProductCategory>> ProductCategoryRepository::listCategories()
{
    const std::shared_ptr<HubApiClient> client = m_client;
    HttpResponse response;
    try {
        response = co_await client->http().get(kCategoriesPath);
    } catch (const HttpFailure& failure) {
        throw CatalogException::fromFailure(failure);
    }
    const Json& data = categoryAnswerData(response);
    if (!data.is_array())
        throw std::invalid_argument("categories: data is not a list");
    std::vector<ProductCategory> categories;
    categories.reserve(data.size());
    for (const Json& item : data)
        categories.push_back(ProductCategory::fromJson(item));
    co_return categories;
}

QCoro::Task<ProductCategory>
ProductCategoryRepository::createCategory(QString name, std::optional<qint64> parentId)
{
    const std::shared_ptr<HubApiClient> client = m_client;
    Json body = Json::object();
    body["name"] = name.toStdString();
    if (parentId)
        body["parent_id"] = *parentId;
    HttpResponse response;
    try {
        response = co_await client->http().post(kCategoriesPath, std::move(body));
    } catch (const HttpFailure& failure) {
        throw CatalogException::fromFailure(failure);
    }
    co_return ProductCategory::fromJson(categoryAnswerData(response));
}

QCoro::Task<ProductCategory>
ProductCategoryRepository::updateCategory(qint64 id, QString name, bool clearParent,
                                          std::optional<qint64> parentId)
{
    const std::shared_ptr<HubApiClient> client = m_client;
    Json body = Json::object();
    body["name"] = name.toStdString();
    if (parentId)
        body["parent_id"] = *parentId;
    else if (clearParent)
        body["parent_id"] = nullptr;
    HttpResponse response;
    try {
        response = co_await client->http().patch(categoryPathOf(id), std::move(body));
    } catch (const HttpFailure& failure) {
        throw CatalogException::fromFailure(failure);
    }
    co_return ProductCategory::fromJson(categoryAnswerData(response));
}

QCoro::Task<> ProductCategoryRepository::deleteCategory(qint64 id)
{
    const std::shared_ptr<HubApiClient> client = m_client;
    try {
        // Asked for as bytes: whatever the body holds, it is not read.
        RequestOptions options;
        options.responseType = ResponseType::bytes;
        co_await client->http().del(categoryPathOf(id), {}, std::move(options));
    } catch (const HttpFailure& failure) {
        throw CatalogException::fromFailure(failure);
    }
}

QCoro::Task<CatalogExportFile> ProductCategoryRepository::exportCategories()
{
    return downloadCatalogExport(m_client, kCategoriesPath + QStringLiteral("/export"),
                                 QStringLiteral("product-categories.xlsx"));
}

} // namespace orvane
