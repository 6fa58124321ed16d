#pragma once

#include "api/paged_list_controller.h"
#include "api/state_shape.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_export.h"
#include "catalog/product_list_state.h"
#include "catalog/product_repository.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace orvane {

struct ProductListShape : ListShape<ProductListLoading, ProductListLoaded, ProductListError,
                                    ProductPage, CatalogException>
{
    static Loaded firstPage(Page page) { return firstPageOf(&Loaded::items, std::move(page)); }
    static void appendPage(Loaded& list, Page page)
    {
        appendPageTo(list, &Loaded::items, std::move(page));
    }
};

// The catalog's one product list: its filters, its pages and every product change made from the
// catalog screens. Lives as long as the root scope, so filters and pages survive leaving the
// screen. Every fresh load supersedes the answers still on their way (next pages included);
// mutations never touch the list in place, they reload page 1 with the current filters.
class ProductListController : public PagedListController<ProductListShape>
{
public:
    // Uses the dashboard's low-stock entry, when the program has one.
    ProductListController();
    // `lowStock`: the entry a fresh load invalidates (null for none).
    explicit ProductListController(const AnyEntry* lowStock);

    // Loading; the first load starts right after. A change of the active business drops the
    // category filter, which names the old business's category; the search text and the stock
    // filter stay.
    ProductListState build(Ref& ref) override;

    // Page 1 with the current filters. A CatalogException becomes the error state; any other
    // error also ends in the error state (with the generic text) and reaches the caller.
    QCoro::Task<> load();
    // Appends the next page; at most one at a time (a call while one runs returns at once).
    // Acts only on a loaded list with more pages whose last next-page request did not fail,
    // unless `retry`. A failure keeps the items and marks load-more-failed.
    QCoro::Task<> loadMore(bool retry = false);

    // Each stores its filter (nothing clears it) and awaits load().
    QCoro::Task<> search(std::optional<QString> text);
    QCoro::Task<> filterByCategory(std::optional<qint64> categoryId);
    QCoro::Task<> filterByStock(std::optional<ProductStockFilter> filter);
    // Clears all three and reloads, only when one was set.
    QCoro::Task<> resetFilters();

    // Each change calls the client, then reloads; a failure reaches the caller (a CatalogException
    // for HTTP failures) and nothing is reloaded.
    QCoro::Task<Product> createProduct(ProductCreate values);
    QCoro::Task<> updateProduct(qint64 id, bool isActive, ProductUpdate changes = {});
    // Whether a change completes after its reload, or as soon as the server has taken it, the
    // reload going on behind (a screen that confirms the change need not wait for the list).
    enum class Reload { awaited, inBackground };
    // Sends only `is_active`.
    QCoro::Task<> setProductActive(qint64 id, bool isActive, Reload reload = Reload::awaited);
    QCoro::Task<> deleteProduct(qint64 id);
    // Returns the product as the server now holds it.
    QCoro::Task<Product> adjustStock(qint64 id, double newQuantity,
                                     std::optional<qint64> unitCost = std::nullopt,
                                     std::optional<QString> note = std::nullopt);
    // The spreadsheet of the current filters (category, search text, stock), without paging.
    QCoro::Task<CatalogExportFile> exportProducts();

    const std::optional<QString>& searchText() const { return m_searchText; }
    const std::optional<qint64>& categoryId() const { return m_categoryId; }
    const std::optional<ProductStockFilter>& stockFilter() const { return m_stockFilter; }

protected:
    QCoro::Task<ProductPage> fetch(int page) override;

private:
    ProductListQuery currentQuery(int page) const;
    QCoro::Task<> loadDetached();
    // load() for after a change: its outcome is the state, nothing is thrown.
    QCoro::Task<> reloadAfterChange();
    QCoro::Task<> reloadAfterChangeDetached();

    const AnyEntry* m_lowStock;
    std::optional<QString> m_searchText;
    std::optional<qint64> m_categoryId;
    std::optional<ProductStockFilter> m_stockFilter;
    // Counts the fresh loads, so that a failure of one that was overtaken leaves the list alone.
    quint64 m_loads = 0;
    bool m_built = false;
    std::optional<qint64> m_business;
};

} // namespace orvane
