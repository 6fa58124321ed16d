/*
 * Maps category operations to HTTP requests under one base path and parses the answers into
 * categories. List, create and update wait for the response and read its data through
 * categoryAnswerData. Delete ignores the answer's content, and export goes through the shared
 * download helper. Each request is given the same conversion of failures, so callers handle one
 * exception type for them.
 */
#include "catalog/category_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/json_read.h"

#include <stdexcept>

namespace orvane {

namespace {

const QString kCategoriesPath = QStringLiteral("/api/product-categories");

QString categoryPathOf(qint64 id)
{
    return kCategoriesPath + u'/' + QString::number(id);
}

// The result is a reference, so each caller keeps the response in a local until parsing has
// finished.
const Json& categoryAnswerData(const HttpResponse& response)
{
    return json_read::answerData(response.data, "categories answer", {.nullIsMissing = false});
}

} // namespace

ProductCategoryRepository::ProductCategoryRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<ProductCategory>> ProductCategoryRepository::listCategories()
{
    const HttpResponse response = co_await sendApi(m_client, apiRequest("GET", kCategoriesPath),
                                                   &CatalogException::fromFailure);
    co_return json_read::listOf<ProductCategory>(categoryAnswerData(response), "categories answer",
                                                 "data");
}

QCoro::Task<ProductCategory>
ProductCategoryRepository::createCategory(QString name, std::optional<qint64> parentId)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    if (parentId)
        body["parent_id"] = *parentId;
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("POST", kCategoriesPath, {}, std::move(body)),
                         &CatalogException::fromFailure);
    co_return ProductCategory::fromJson(categoryAnswerData(response));
}

QCoro::Task<ProductCategory>
ProductCategoryRepository::updateCategory(qint64 id, QString name, bool clearParent,
                                          std::optional<qint64> parentId)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    // A given parent wins over clearParent: parent 7 with the flag set still sends 7. The null and
    // the absent key must stay distinct, because the first detaches the category and the second
    // leaves its parent alone.
    if (parentId)
        body["parent_id"] = *parentId;
    else if (clearParent)
        body["parent_id"] = nullptr;
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("PATCH", categoryPathOf(id), {}, std::move(body)),
                         &CatalogException::fromFailure);
    co_return ProductCategory::fromJson(categoryAnswerData(response));
}

QCoro::Task<> ProductCategoryRepository::deleteCategory(qint64 id)
{
    // This is a plain function that hands on the helper's task, so there is no coroutine frame
    // here and the arguments must be complete before the call.
    return sendApiIgnoringAnswer(m_client, apiRequest("DELETE", categoryPathOf(id)),
                                 &CatalogException::fromFailure);
}

QCoro::Task<CatalogExportFile> ProductCategoryRepository::exportCategories()
{
    return downloadCatalogExport(m_client, kCategoriesPath + QStringLiteral("/export"),
                                 QStringLiteral("product-categories.xlsx"));
}

} // namespace orvane
