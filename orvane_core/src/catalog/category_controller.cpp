/*
 * Holds the category list of the active business and keeps it in step with the server. A change of
 * the active tenant runs build again, which empties the list and schedules a first reload. Writes
 * go to the repository and then through reload, so the list comes from the server's answer and is
 * not patched locally. The counter m_business ties each reload to the build it started under.
 */
#include "catalog/category_controller.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"

namespace orvane {

std::vector<ProductCategory> ProductCategoryController::build(Ref& ref)
{
    const std::optional<qint64> business =
        ref.watch(authControllerProvider.select(&activeTenantIdOf));
    ++m_business;
    // Answers arriving before the rebuild are already the old business's.
    ref.onDispose([this] { ++m_business; });
    m_hasBusiness = business.has_value();
    if (m_hasBusiness) {
        // The reload waits until build has returned its empty list. The guard is checked because
        // this object may be gone by then.
        ref.afterBuild([this, alive = guard()] {
            if (!alive.expired())
                firstReload();
        });
    }
    return {};
}

QCoro::Task<> ProductCategoryController::firstReload()
{
    try {
        co_await guarded(reload());
    } catch (...) {
        // An unreadable answer leaves the list empty; the next reload tries again.
    }
}

QCoro::Task<> ProductCategoryController::reload()
{
    if (!m_hasBusiness)
        co_return;
    // The counter is copied before the wait and compared after it. A reload started at 1 finds 2
    // after the dispose, or 3 after the next build, and drops its answer.
    const quint64 business = m_business;
    std::vector<ProductCategory> categories;
    try {
        const auto repository = ref().read(productCategoryRepositoryProvider);
        categories = co_await guarded(repository->listCategories());
    } catch (const CatalogException&) {
        categories.clear();
    }
    if (business != m_business)
        co_return;
    setState(std::move(categories));
}

QCoro::Task<ProductCategory>
ProductCategoryController::createCategory(QString name, std::optional<qint64> parentId)
{
    const auto repository = ref().read(productCategoryRepositoryProvider);
    ProductCategory created =
        co_await guarded(repository->createCategory(std::move(name), parentId));
    // The created category is kept across the reload, which absorbs a CatalogException itself, so
    // a refused list request still lets the caller have it.
    co_await guarded(reload());
    co_return created;
}

QCoro::Task<> ProductCategoryController::updateCategory(qint64 id, QString name, bool clearParent,
                                                        std::optional<qint64> parentId)
{
    const auto repository = ref().read(productCategoryRepositoryProvider);
    co_await guarded(repository->updateCategory(id, std::move(name), clearParent, parentId));
    co_await guarded(reload());
}

QCoro::Task<> ProductCategoryController::deleteCategory(qint64 id)
{
    const auto repository = ref().read(productCategoryRepositoryProvider);
    co_await guarded(repository->deleteCategory(id));
    co_await guarded(reload());
}

QCoro::Task<CatalogExportFile> ProductCategoryController::exportCategories()
{
    return ref().read(productCategoryRepositoryProvider)->exportCategories();
}

} // namespace orvane
