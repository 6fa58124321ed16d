/*
 * Builds an indexed tree from a flat category list and answers questions about paths, subtrees,
 * searches and product totals. The constructor fills parallel vectors of categories and child
 * positions, and a hash from id to position. The methods shown here turn an id into a position
 * through that hash and then walk by position. Parent data may be broken: an unknown or self
 * parent makes a root, while categories in a longer loop hang under no root. Walks from the roots
 * therefore leave such loops out, and walks from a given id guard against going round.
 */
#include "catalog/category_tree.h"

#include "formatting/latin_digits.h"

#include <algorithm>
#include <utility>

namespace orvane {

ProductCategoryTree::ProductCategoryTree(const std::vector<ProductCategory>& categories)
{
    // Inserting overwrites, so the last entry of a repeated id wins and keeps its own place: ids
    // 5, 7, 5 leave 7 and then the second 5.
    QHash<qint64, int> lastPosition;
    lastPosition.reserve(qsizetype(categories.size()));
    for (int i = 0; i < int(categories.size()); ++i)
        lastPosition.insert(categories[size_t(i)].id, i);

    m_categories.reserve(size_t(lastPosition.size()));
    m_indexById.reserve(lastPosition.size());
    for (int i = 0; i < int(categories.size()); ++i) {
        const ProductCategory& category = categories[size_t(i)];
        if (lastPosition.value(category.id) != i)
            continue;
        m_indexById.insert(category.id, int(m_categories.size()));
        m_categories.push_back(category);
    }

    // Links are made in a second pass, once every id has a position, because a child may come
    // before its parent in the list.
    m_children.resize(m_categories.size());
    for (int i = 0; i < int(m_categories.size()); ++i) {
        const int parent = parentIndex(i);
        if (parent < 0)
            m_roots.push_back(i);
        else
            m_children[size_t(parent)].push_back(i);
    }
}

// Returns -1 for a category that counts as a root: no parent, itself as parent, or a parent not in
// the list. Walks up the tree use that as their end.
int ProductCategoryTree::parentIndex(int index) const
{
    const ProductCategory& category = m_categories[size_t(index)];
    if (!category.parentId || *category.parentId == category.id)
        return -1;
    return m_indexById.value(*category.parentId, -1);
}

std::vector<int> ProductCategoryTree::ancestorIndexes(int index) const
{
    std::vector<int> found;
    // The start counts as met, so a loop ends before it comes back: with A under B and B under A,
    // the ancestors of A are just B. The result runs from the nearest ancestor upwards.
    QSet<int> met{index};
    for (int at = parentIndex(index); at >= 0 && !met.contains(at); at = parentIndex(at)) {
        met.insert(at);
        found.push_back(at);
    }
    return found;
}

std::optional<ProductCategory> ProductCategoryTree::byId(qint64 id) const
{
    const auto it = m_indexById.constFind(id);
    if (it == m_indexById.cend())
        return std::nullopt;
    return m_categories[size_t(*it)];
}

std::optional<qint64> ProductCategoryTree::knownIdOrNone(std::optional<qint64> id) const
{
    if (id && contains(*id))
        return id;
    return std::nullopt;
}

std::vector<ProductCategory> ProductCategoryTree::roots() const
{
    std::vector<ProductCategory> found;
    found.reserve(m_roots.size());
    for (const int index : m_roots)
        found.push_back(m_categories[size_t(index)]);
    return found;
}

std::vector<ProductCategory> ProductCategoryTree::childrenOf(qint64 id) const
{
    std::vector<ProductCategory> found;
    const auto it = m_indexById.constFind(id);
    if (it == m_indexById.cend())
        return found;
    for (const int child : m_children[size_t(*it)])
        found.push_back(m_categories[size_t(child)]);
    return found;
}

std::vector<qint64> ProductCategoryTree::ancestorIds(qint64 id) const
{
    std::vector<qint64> ids;
    const auto it = m_indexById.constFind(id);
    if (it == m_indexById.cend())
        return ids;
    for (const int index : ancestorIndexes(*it))
        ids.push_back(m_categories[size_t(index)].id);
    return ids;
}

// The depth is the number of ancestors. An unknown id gives 0 just like a root, so a caller that
// must tell them apart has to check contains first.
int ProductCategoryTree::depthOf(qint64 id) const
{
    const auto it = m_indexById.constFind(id);
    return it == m_indexById.cend() ? 0 : int(ancestorIndexes(*it).size());
}

std::vector<ProductCategoryNode> ProductCategoryTree::flatten() const
{
    std::vector<ProductCategoryNode> rows;
    rows.reserve(m_categories.size());
    // An explicit stack: a long chain of subcategories must not exhaust the call stack.
    std::vector<std::pair<int, int>> pending; // index, depth
    std::vector<bool> seen(m_categories.size(), false);
    // The stack gives back the last entry first, so roots and children are pushed in reverse to
    // come out in list order.
    for (auto root = m_roots.rbegin(); root != m_roots.rend(); ++root)
        pending.emplace_back(*root, 0);
    while (!pending.empty()) {
        const auto [index, depth] = pending.back();
        pending.pop_back();
        if (seen[size_t(index)])
            continue;
        seen[size_t(index)] = true;
        rows.push_back({m_categories[size_t(index)], depth});
        const std::vector<int>& children = m_children[size_t(index)];
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, depth + 1);
    }
    return rows;
}

std::vector<ProductCategoryNode> ProductCategoryTree::flattenVisible(const QSet<qint64>& ids) const
{
    std::vector<ProductCategoryNode> rows = flatten();
    // Rows keep their depth from the full tree. A set without the ancestors would leave indented
    // rows with no parent above them, so callers pass it through withAncestors first.
    std::erase_if(
        rows, [&ids](const ProductCategoryNode& row) { return !ids.contains(row.category.id); });
    return rows;
}

QSet<qint64> ProductCategoryTree::withAncestors(const QSet<qint64>& ids) const
{
    // The given ids are the starting result, so an id not in the tree stays in the set although
    // nothing is walked for it.
    QSet<qint64> result = ids;
    // A category walked from once has all its ancestors in the result already, so every walk
    // stops there and the whole call stays linear.
    std::vector<bool> walked(m_categories.size(), false);
    for (const qint64 id : ids) {
        const auto it = m_indexById.constFind(id);
        if (it == m_indexById.cend())
            continue;
        // The walked marks also end a parent loop, since its second round meets a marked category.
        for (int at = *it; at >= 0 && !walked[size_t(at)]; at = parentIndex(at)) {
            walked[size_t(at)] = true;
            result.insert(m_categories[size_t(at)].id);
        }
    }
    return result;
}

QSet<qint64> ProductCategoryTree::searchIds(const QString& query) const
{
    QSet<qint64> found;
    const QString needle = normalizeForSearch(query);
    // Every string contains the empty one, so without this check a blank query would match all
    // categories.
    if (needle.isEmpty())
        return found;
    for (const ProductCategory& category : m_categories) {
        if (normalizeForSearch(category.name).contains(needle))
            found.insert(category.id);
    }
    return found;
}

QSet<qint64> ProductCategoryTree::descendantIds(qint64 id) const
{
    QSet<qint64> found;
    const auto it = m_indexById.constFind(id);
    if (it == m_indexById.cend())
        return found;
    std::vector<bool> met(m_categories.size(), false);
    // The start is marked but not added, so the result leaves out the id itself even when a loop
    // leads back to it.
    met[size_t(*it)] = true;
    std::vector<int> pending{*it};
    while (!pending.empty()) {
        const int index = pending.back();
        pending.pop_back();
        for (const int child : m_children[size_t(index)]) {
            if (met[size_t(child)])
                continue;
            met[size_t(child)] = true;
            found.insert(m_categories[size_t(child)].id);
            pending.push_back(child);
        }
    }
    return found;
}

qint64 ProductCategoryTree::totalProductsCount(qint64 id) const
{
    const auto it = m_indexById.constFind(id);
    if (it == m_indexById.cend())
        return 0;
    qint64 total = m_categories[size_t(*it)].productsCount;
    // Each call walks the subtree again. It starts at the id and not at the roots, so it also
    // answers for categories in a loop, which totalProductCounts leaves out.
    for (const qint64 descendant : descendantIds(id))
        total += m_categories[size_t(m_indexById.value(descendant))].productsCount;
    return total;
}

QHash<qint64, qint64> ProductCategoryTree::totalProductCounts() const
{
    // Pre-order puts every category after its parent, so walking it backwards hands each
    // finished subtree total to the parent before the parent itself is handed on.
    std::vector<int> order;
    std::vector<int> parentInWalk(m_categories.size(), -1);
    std::vector<bool> seen(m_categories.size(), false);
    order.reserve(m_categories.size());
    std::vector<int> pending(m_roots.rbegin(), m_roots.rend());
    while (!pending.empty()) {
        const int index = pending.back();
        pending.pop_back();
        if (seen[size_t(index)])
            continue;
        seen[size_t(index)] = true;
        order.push_back(index);
        const std::vector<int>& children = m_children[size_t(index)];
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (seen[size_t(*child)])
                continue;
            parentInWalk[size_t(*child)] = index;
            pending.push_back(*child);
        }
    }

    std::vector<qint64> totals(m_categories.size(), 0);
    QHash<qint64, qint64> byId;
    byId.reserve(qsizetype(order.size()));
    // For A with 2 products, B under it with 3 and C under B with 4, the backward walk sets C to
    // 4, B to 3 + 4 = 7 and A to 2 + 7 = 9.
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
        const size_t index = size_t(*at);
        totals[index] += m_categories[index].productsCount;
        // An entry is made just for categories reached from a root, so readers need a default for
        // the others.
        byId.insert(m_categories[index].id, totals[index]);
        if (const int parent = parentInWalk[index]; parent >= 0)
            totals[size_t(parent)] += totals[index];
    }
    return byId;
}

QString ProductCategoryTree::pathLabel(qint64 id) const
{
    const auto it = m_indexById.constFind(id);
    if (it == m_indexById.cend())
        return {};
    const std::vector<int> above = ancestorIndexes(*it);
    QStringList names;
    names.reserve(qsizetype(above.size() + 1));
    // The ancestors come nearest first, so they are read backwards to begin the label with the
    // root.
    for (auto at = above.rbegin(); at != above.rend(); ++at)
        names.append(m_categories[size_t(*at)].name);
    names.append(m_categories[size_t(*it)].name);
    return names.join(QStringLiteral(" \u203A "));
}

// Query and names must go through the same steps to compare. The Arabic forms of yeh and kaf
// become the Persian ones, and zero-width non-joiners and plain spaces vanish, so "Tea Cup"
// becomes "teacup" and a match may run across a word boundary.
QString ProductCategoryTree::normalizeForSearch(const QString& text)
{
    QString normal = toLatinDigits(text);
    normal.replace(QChar(0x064A), QChar(0x06CC));
    normal.replace(QChar(0x0643), QChar(0x06A9));
    normal.remove(QChar(0x200C));
    normal.remove(QChar(u' '));
    return normal.toLower();
}

std::optional<qint64> rememberedCategoryIn(const ProductCategoryTree& tree,
                                           const std::optional<QString>& remembered)
{
    if (!remembered)
        return std::nullopt;
    bool ok = false;
    // Text that is not a whole number in range clears ok and gives none. A number that parses
    // still has to be an id of this tree, so a category deleted since is forgotten as well.
    const qint64 id = remembered->toLongLong(&ok);
    return ok ? tree.knownIdOrNone(id) : std::nullopt;
}

} // namespace orvane
