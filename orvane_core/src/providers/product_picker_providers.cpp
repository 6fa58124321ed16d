/*
 * Offers the product picker its pages as a plain function over the catalog's product client.
 */
#include "catalog/product_picker_providers.h"

#include "catalog/catalog_providers.h"

namespace orvane {

const Provider<ProductPageSource> productPageSourceProvider{[](Ref& ref) {
    const std::shared_ptr<ProductRepository> repository = ref.watch(productRepositoryProvider);
    // The closure shares ownership of the repository. Failures of the list request reach the
    // picker unchanged.
    return ProductPageSource([repository](ProductListQuery query) {
        return repository->listProducts(std::move(query));
    });
}};

} // namespace orvane
