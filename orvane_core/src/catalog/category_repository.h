#pragma once

#include "api/hub_api_client.h"
#include "catalog/catalog_export.h"
#include "catalog/models/product_category.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// The business's categories at "/api/product-categories" on the general API. An HTTP failure
// becomes a CatalogException (the error body's `message`, else the fallback text); an answer
// whose `data` has the wrong shape throws MalformedAnswer.
class ProductCategoryRepository
{
public:
    explicit ProductCategoryRepository(std::shared_ptr<HubApiClient> client);

    // Every category, in the server's order; there is no paging.
    QCoro::Task<std::vector<ProductCategory>> listCategories();
    // `parent_id` is sent only when a parent is given.
    QCoro::Task<ProductCategory> createCategory(QString name, std::optional<qint64> parentId);
    // A given parent is sent; otherwise `parent_id` null when clearParent is set, else no
    // `parent_id` at all (the parent stays).
    QCoro::Task<ProductCategory> updateCategory(qint64 id, QString name, bool clearParent,
                                                std::optional<qint64> parentId);
    QCoro::Task<> deleteCategory(qint64 id);
    // "product-categories.xlsx" unless the server names the file.
    QCoro::Task<CatalogExportFile> exportCategories();

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
