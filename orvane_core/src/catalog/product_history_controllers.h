#pragma once

// A product's stock movements and its purchases, each a page at a time for one sheet: loading
// through page 1, then further pages on request, and the message of a failed further page kept
// beside the pages already shown.

#include "api/paged_list_controller.h"
#include "api/state_shape.h"
#include "catalog/catalog_exception.h"
#include "catalog/models/product_purchase.h"
#include "catalog/models/stock_movement.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <variant>

namespace orvane {

struct ProductHistoryLoading
{
    bool operator==(const ProductHistoryLoading&) const = default;
};

template<typename Record> struct ProductHistoryLoaded
{
    PagedItems<Record> items;
    bool hasMore = false;
    bool loadMoreFailed = false;
    // The message of the failed further page, while loadMoreFailed.
    QString loadMoreError;

    bool operator==(const ProductHistoryLoaded&) const = default;
};

struct ProductHistoryError
{
    QString message;

    bool operator==(const ProductHistoryError&) const = default;
};

template<typename Record>
using ProductHistoryState =
    std::variant<ProductHistoryLoading, ProductHistoryLoaded<Record>, ProductHistoryError>;

template<typename Record, typename RecordPage>
struct ProductHistoryShape : ListShape<ProductHistoryLoading, ProductHistoryLoaded<Record>,
                                       ProductHistoryError, RecordPage, CatalogException>
{
    // Named again: a dependent base's names are not looked up here.
    using Loaded = ProductHistoryLoaded<Record>;
    using Page = RecordPage;
    static Loaded firstPage(Page page) { return firstPageOf(&Loaded::items, std::move(page)); }
    // Appended as they come: a purchase has no id of its own, and the server's history pages do
    // not shift.
    static void appendPage(Loaded& list, Page page)
    {
        list.items = list.items.appended(std::move(page.data));
        list.hasMore = page.hasMore;
    }
};

// One product's history, from its first page when first watched. Every failure ends as a
// message: the area's own, else the generic text.
template<typename Record, typename RecordPage>
class ProductHistoryController : public PagedListController<ProductHistoryShape<Record, RecordPage>>
{
public:
    using State = ProductHistoryState<Record>;

    explicit ProductHistoryController(qint64 productId) : m_productId(productId) {}

    State build(Ref& ref) override
    {
        ref.afterBuild([this, alive = this->guard()] {
            if (!alive.expired())
                this->loadFirstPageUnawaited();
        });
        return ProductHistoryLoading{};
    }

    // From page 1 through the loading state; also the retry of a failed first page.
    QCoro::Task<> load() { return this->loadFirstPage(); }
    // The next page; after a failed one only `retry` asks again. Never fails.
    QCoro::Task<> loadMore(bool retry = false) { return this->loadNextPage(retry); }

    qint64 productId() const { return m_productId; }

protected:
    QCoro::Task<RecordPage> fetch(int page) override
    {
        try {
            co_return co_await this->guarded(fetchPage(page));
        } catch (const CatalogException&) {
            throw;
        } catch (...) {
            // Nobody up the chain tells a bad answer from a dropped line: both read the same.
            throw CatalogException(genericFallbackText());
        }
    }
    virtual QCoro::Task<RecordPage> fetchPage(int page) = 0;

private:
    qint64 m_productId;
};

class StockMovementsController final
    : public ProductHistoryController<StockMovement, StockMovementPage>
{
public:
    using ProductHistoryController::ProductHistoryController;

private:
    QCoro::Task<StockMovementPage> fetchPage(int page) override;
};

class ProductPurchasesController final
    : public ProductHistoryController<ProductPurchase, ProductPurchasePage>
{
public:
    using ProductHistoryController::ProductHistoryController;

private:
    QCoro::Task<ProductPurchasePage> fetchPage(int page) override;
};

} // namespace orvane
