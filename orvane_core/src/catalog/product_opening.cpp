/*
 * Turns every failure of a product read, whatever its type, into an empty result, holding the
 * repository until the answer arrives.
 */
#include "catalog/product_opening.h"

#include "catalog/product_repository.h"

namespace orvane {

QCoro::Task<std::optional<Product>> readProductToOpen(std::shared_ptr<ProductRepository> products,
                                                      qint64 id)
{
    try {
        co_return co_await products->getProduct(id);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace orvane
