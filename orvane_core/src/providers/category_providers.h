#pragma once

// The product categories: their client and the one list every screen watches.

#include "catalog/category_controller.h"
#include "catalog/category_repository.h"
#include "platform/providers/providers.h"

#include <memory>

namespace orvane {

// On the general API client.
extern const Provider<std::shared_ptr<ProductCategoryRepository>> productCategoryRepositoryProvider;

// Lives as long as the root scope; follows the active business.
extern const NotifierProvider<ProductCategoryController> productCategoryControllerProvider;

} // namespace orvane
