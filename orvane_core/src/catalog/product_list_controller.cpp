#include "catalog/product_list_controller.h"

#include "api/connection_status.h"
#include "auth/auth_state.h"
#include "dashboard/dashboard_refresher.h"
#include "providers/auth_providers.h"
#include "providers/catalog_providers.h"
#include "auth/auth_controller.h"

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
    ++m_generation;
    ref.onDispose([this] { ++m_generation; });
    m_page = 1;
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

QCoro::Task<> ProductListController::load()
{
    const quint64 generation = ++m_generation;
    if (m_lowStock)
        ref().invalidate(*m_lowStock);
    m_page = 1;
    setState(ProductListLoading{});

    ProductListState outcome;
    std::exception_ptr other;
    try {
        auto request = ref().read(productRepositoryProvider)->listProducts(currentQuery(1));
        ProductPage page = co_await guarded(std::move(request));
        outcome = ProductListLoaded{std::move(page.data), page.hasMore, false};
    } catch (const CatalogException& error) {
        outcome = ProductListError{error.message()};
    } catch (...) {
        // Not the area's error: the caller hears of it, and the list does not stay loading.
        other = std::current_exception();
        outcome = ProductListError{genericFallbackText()};
    }
    if (generation == m_generation)
        setState(std::move(outcome));
    if (other)
        std::rethrow_exception(other);
}

QCoro::Task<> ProductListController::loadMore(bool retry)
{
    if (m_loadingMore)
        co_return;
    const auto* loaded = std::get_if<ProductListLoaded>(&state());
    if (!loaded || !loaded->hasMore || (loaded->loadMoreFailed && !retry))
        co_return;
    m_loadingMore = true;
    const int page = m_page;
    const quint64 generation = m_generation;

    std::optional<ProductPage> next;
    std::exception_ptr other;
    try {
        auto request = ref().read(productRepositoryProvider)->listProducts(currentQuery(page + 1));
        next = co_await guarded(std::move(request));
    } catch (const CatalogException&) {
    } catch (...) {
        other = std::current_exception();
    }
    m_loadingMore = false;
    const auto* current = std::get_if<ProductListLoaded>(&state());
    if (generation == m_generation && current) {
        if (next) {
            m_page = page + 1;
            std::vector<Product> items = current->items;
            items.insert(items.end(), std::make_move_iterator(next->data.begin()),
                         std::make_move_iterator(next->data.end()));
            setState(ProductListLoaded{std::move(items), next->hasMore, false});
        } else {
            setState(ProductListLoaded{current->items, current->hasMore, true});
        }
    }
    if (other)
        std::rethrow_exception(other);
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

QCoro::Task<> ProductListController::setProductActive(qint64 id, bool isActive)
{
    co_await guarded(updateProduct(id, isActive));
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

QCoro::Task<> ProductListController::reloadAfterChange()
{
    try {
        co_await guarded(load());
    } catch (...) {
        // The change itself succeeded; the reload's outcome is the state.
    }
}

} // namespace orvane
