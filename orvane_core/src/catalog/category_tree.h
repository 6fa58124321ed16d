#pragma once

#include "catalog/models/product_category.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace orvane {

// One row of the tree in tree order: the category and its depth (0 for a top-level category).
struct ProductCategoryNode
{
    ProductCategory category;
    int depth = 0;

    friend bool operator==(const ProductCategoryNode&, const ProductCategoryNode&) = default;
};

// The tree of a flat category list, built once and never changed. Nothing is sorted: siblings and
// roots keep the list's order. A category is a root when it has no parent, names itself, or names
// a parent missing from the list; categories whose parents form a loop hang under no root, so
// they appear in no listing and get no total (byId still finds them). Every operation is linear
// in the number of categories at worst, and no operation fails or loops.
class ProductCategoryTree
{
public:
    ProductCategoryTree() = default;
    // When two entries share an id, the later one wins and takes the later position.
    explicit ProductCategoryTree(const std::vector<ProductCategory>& categories);

    bool isEmpty() const { return m_categories.empty(); }
    int size() const { return int(m_categories.size()); }

    std::optional<ProductCategory> byId(qint64 id) const;
    bool contains(qint64 id) const { return m_indexById.contains(id); }
    // The id when it names a category of this tree, else none.
    std::optional<qint64> knownIdOrNone(std::optional<qint64> id) const;

    std::vector<ProductCategory> roots() const;
    // In list order; empty when it has none or is not in the list.
    std::vector<ProductCategory> childrenOf(qint64 id) const;
    // Parent first, up to a root; stops at a missing parent or at an id already met.
    std::vector<qint64> ancestorIds(qint64 id) const;
    // The number of ancestors present in the tree; 0 for roots and unknown ids.
    int depthOf(qint64 id) const;
    // Pre-order from the roots, children in list order.
    std::vector<ProductCategoryNode> flatten() const;
    // The rows of flatten() whose id is in the set, in the same order and depths.
    std::vector<ProductCategoryNode> flattenVisible(const QSet<qint64>& ids) const;
    // The ids with all their ancestors.
    QSet<qint64> withAncestors(const QSet<qint64>& ids) const;
    // Categories whose normalised name contains the normalised query; none for an empty query.
    QSet<qint64> searchIds(const QString& query) const;
    // Everything below the category, each once; never the category itself.
    QSet<qint64> descendantIds(qint64 id) const;
    // Own products count plus those of all descendants, for every category reachable from a root.
    QHash<qint64, qint64> totalProductCounts() const;
    // The category's own products count plus those of descendantIds(id); 0 for an unknown id.
    qint64 totalProductsCount(qint64 id) const;
    // Names from the top-level ancestor down, joined by " › "; empty for an unknown id.
    QString pathLabel(qint64 id) const;

    // Latin digits, Persian yeh and keheh for the Arabic letters, no joiners or spaces, lower case.
    static QString normalizeForSearch(const QString& text);

private:
    // Indexes into m_categories, nearest ancestor first.
    std::vector<int> ancestorIndexes(int index) const;
    // -1 for a root or a parent that is not in the list.
    int parentIndex(int index) const;

    std::vector<ProductCategory> m_categories;
    QHash<qint64, int> m_indexById;
    std::vector<std::vector<int>> m_children; // per category index
    std::vector<int> m_roots;
};

// The purpose key under which the product form remembers its last category.
inline constexpr QStringView kProductCategoryChoiceKey = u"product_category_id";

// A remembered category id (decimal text) that names a category of this tree; a text that is not
// a whole number, or an id the current business does not have, gives none, so it is never sent.
std::optional<qint64> rememberedCategoryIn(const ProductCategoryTree& tree,
                                           const std::optional<QString>& remembered);

} // namespace orvane
