/*
 * Pure rules for the next category or stock filter, given the current one; an empty optional means
 * no filter.
 */
#include "catalog/product_list_choices.h"

namespace orvane {

std::optional<qint64> categoryAfterTap(const ProductCategoryTree& tree,
                                       std::optional<qint64> selectedId,
                                       const ProductCategory& tapped)
{
    // An empty selection differs from every id, so a first tap selects. With 3 under root 1,
    // tapping 3 again gives 1, and tapping 1 again gives none.
    if (selectedId != tapped.id)
        return tapped.id;
    // A category naming itself or a missing parent is a root of the tree.
    if (!tapped.parentId || *tapped.parentId == tapped.id)
        return std::nullopt;
    return tree.knownIdOrNone(tapped.parentId);
}

std::optional<ProductStockFilter> stockFilterAfterChoice(std::optional<ProductStockFilter> current,
                                                         std::optional<ProductStockFilter> chosen)
{
    // Choosing the set chip again works as a toggle.
    if (!chosen || chosen == current)
        return std::nullopt;
    return chosen;
}

std::optional<qint64> categoryStillIn(const ProductCategoryTree& tree,
                                      std::optional<qint64> selectedId)
{
    return tree.knownIdOrNone(selectedId);
}

} // namespace orvane
