/*
 * Each fetch passes the controller's own product id and the page asked for to the repository,
 * whose failures the base class's fetch turns into messages. The local shared pointer keeps the
 * repository alive while the answer is awaited.
 */
#include "catalog/product_history_controllers.h"

#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"

namespace orvane {

QCoro::Task<StockMovementPage> StockMovementsController::fetchPage(int page)
{
    const std::shared_ptr<ProductRepository> repository = ref().read(productRepositoryProvider);
    co_return co_await repository->listStockMovements(productId(), page);
}

QCoro::Task<ProductPurchasePage> ProductPurchasesController::fetchPage(int page)
{
    const std::shared_ptr<ProductRepository> repository = ref().read(productRepositoryProvider);
    co_return co_await repository->listPurchases(productId(), page);
}

} // namespace orvane
