#pragma once

// How the product list's category and stock choices move from one value to the next.

#include "catalog/category_tree.h"
#include "catalog/models/product.h"

#include <optional>

namespace orvane {

// A category tapped in the sidebar or the chips: that category, or, when it is already the
// selection, its parent (none for a root, which means all categories).
std::optional<qint64> categoryAfterTap(const ProductCategoryTree& tree,
                                       std::optional<qint64> selectedId,
                                       const ProductCategory& tapped);

// A stock chip chosen: "همه" (none) clears the filter, the chip already set clears it, the other
// chip sets it.
std::optional<ProductStockFilter> stockFilterAfterChoice(std::optional<ProductStockFilter> current,
                                                         std::optional<ProductStockFilter> chosen);

// The category to keep after the category list was reloaded: the same one while it still exists.
std::optional<qint64> categoryStillIn(const ProductCategoryTree& tree,
                                      std::optional<qint64> selectedId);

} // namespace orvane
