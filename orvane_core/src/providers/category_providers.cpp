/*
 * Builds the category client on the general API client and defines the shared list controller
 * entry with its default options.
 */
#include "providers/category_providers.h"

#include "providers/api_providers.h"

namespace orvane {

const Provider<std::shared_ptr<ProductCategoryRepository>> productCategoryRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<ProductCategoryRepository>(ref.watch(generalApiClientProvider));
    }};

const NotifierProvider<ProductCategoryController> productCategoryControllerProvider;

} // namespace orvane
