#pragma once

// Where the product picker reads its pages from.

#include "catalog/product_repository.h"
#include "platform/providers/provider_entries.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace orvane {

// One page of products as the picker asks for it.
using ProductPageSource = std::function<QCoro::Task<ProductPage>(ProductListQuery)>;

// The product client's list; rebuilt with it.
extern const Provider<ProductPageSource> productPageSourceProvider;

} // namespace orvane
