#include "catalog/product_list_controller.h"

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"

#include <exception>
#include <utility>

namespace orvane {

ProductListController::ProductListController()
    : ProductListController(dashboardRefreshTargets().lowStock)
{
}

ProductListController::ProductListController(const AnyEntry* lowStock) : m_lowStock(lowStock) {}

ProductListState ProductListController::build(Ref& ref)
{
    const std::optional<qint64> business =
        ref.watch(authControllerProvider.select(&activeTenantIdOf));
    // A category is the old business's own; the search text and the stock chip mean the same
    // in any catalog.
    if (m_built && business != m_business)
        m_categoryId.reset();
    m_built = true;
    m_business = business;
    // Whatever is still on its way belongs to the list being replaced, from the moment it is.
    supersedeLoads();
    ++m_loads;
    ref.onDispose([this] {
        supersedeLoads();
        ++m_loads;
    });
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            loadDetached();
    });
    return ProductListLoading{};
}

ProductListQuery ProductListController::currentQuery(int page) const
{
    ProductListQuery query;
    query.q = m_searchText;
    query.categoryId = m_categoryId;
    query.stock = m_stockFilter;
    query.page = page;
    return query;
}

QCoro::Task<ProductPage> ProductListController::fetch(int page)
{
    co_return co_await ref().read(productRepositoryProvider)->listProducts(currentQuery(page));
}

QCoro::Task<> ProductListController::load()
{
    const quint64 mine = ++m_loads;
    if (m_lowStock)
        ref().invalidate(*m_lowStock);
    QCoro::Task<> loading = loadFirstPage();
    try {
        co_await guarded(std::move(loading));
    } catch (...) {
        // Not the area's error: the caller hears of it, and the list does not stay loading.
        if (mine == m_loads)
            setState(ProductListError{genericFallbackText()});
        throw;
    }
}

QCoro::Task<> ProductListController::loadMore(bool retry)
{
    const quint64 mine = m_loads;
    try {
        co_await guarded(loadNextPage(retry));
    } catch (...) {
        // An unreadable page failed as much as a refused one: the list offers its retry.
        const auto* current = std::get_if<ProductListLoaded>(&state());
        if (mine == m_loads && current && !current->loadMoreFailed)
            setState(ProductListLoaded{current->items, current->hasMore, true});
        throw;
    }
}

QCoro::Task<> ProductListController::search(std::optional<QString> text)
{
    m_searchText = std::move(text);
    co_await guarded(load());
}

QCoro::Task<> ProductListController::filterByCategory(std::optional<qint64> categoryId)
{
    m_categoryId = categoryId;
    co_await guarded(load());
}

QCoro::Task<> ProductListController::filterByStock(std::optional<ProductStockFilter> filter)
{
    m_stockFilter = filter;
    co_await guarded(load());
}

QCoro::Task<> ProductListController::resetFilters()
{
    if (!m_searchText && !m_categoryId && !m_stockFilter)
        co_return;
    m_searchText.reset();
    m_categoryId.reset();
    m_stockFilter.reset();
    co_await guarded(load());
}

QCoro::Task<Product> ProductListController::createProduct(ProductCreate values)
{
    auto request = ref().read(productRepositoryProvider)->createProduct(std::move(values));
    Product created = co_await guarded(std::move(request));
    co_await guarded(reloadAfterChange());
    co_return created;
}

QCoro::Task<> ProductListController::updateProduct(qint64 id, bool isActive, ProductUpdate changes)
{
    auto request =
        ref().read(productRepositoryProvider)->updateProduct(id, isActive, std::move(changes));
    co_await guarded(std::move(request));
    co_await guarded(reloadAfterChange());
}

QCoro::Task<> ProductListController::setProductActive(qint64 id, bool isActive, Reload reload)
{
    if (reload == Reload::awaited) {
        co_await guarded(updateProduct(id, isActive));
        co_return;
    }
    auto request = ref().read(productRepositoryProvider)->updateProduct(id, isActive, {});
    co_await guarded(std::move(request));
    reloadAfterChangeDetached();
}

QCoro::Task<> ProductListController::deleteProduct(qint64 id)
{
    auto request = ref().read(productRepositoryProvider)->deleteProduct(id);
    co_await guarded(std::move(request));
    co_await guarded(reloadAfterChange());
}

QCoro::Task<Product> ProductListController::adjustStock(qint64 id, double newQuantity,
                                                        std::optional<qint64> unitCost,
                                                        std::optional<QString> note)
{
    auto request = ref()
                       .read(productRepositoryProvider)
                       ->adjustStock(id, newQuantity, unitCost, std::move(note));
    Product updated = co_await guarded(std::move(request));
    co_await guarded(reloadAfterChange());
    co_return updated;
}

QCoro::Task<CatalogExportFile> ProductListController::exportProducts()
{
    return ref()
        .read(productRepositoryProvider)
        ->exportProducts(m_categoryId, m_searchText, m_stockFilter);
}

QCoro::Task<> ProductListController::loadDetached()
{
    try {
        co_await guarded(load());
    } catch (...) {
        // Nobody awaits the first load; its outcome is already the state.
    }
}

QCoro::Task<> ProductListController::reloadAfterChangeDetached()
{
    try {
        co_await guarded(reloadAfterChange());
    } catch (...) {
        // Nobody awaits it; its outcome is the state.
    }
}

QCoro::Task<> ProductListController::reloadAfterChange()
{
    try {
        co_await guarded(load());
    } catch (...) {
        // The change itself succeeded; the reload's outcome is the state.
    }
    // A product write moves the categories' product counts, and the browsers hide a category
    // until it holds products: the category list is read again where it is kept.
    if (!ref().exists(productCategoryControllerProvider))
        co_return;
    try {
        co_await guarded(ref().read(productCategoryControllerProvider.notifier()).reload());
    } catch (...) {
        // The category list keeps what it had.
    }
}

} // namespace orvane
